/*
 * Holds the two low-pass designs of one VU needle: the constructor, setSampleRate and tune shape
 * them, reset clears the shared history and readings, and advance runs a block through the VuLanes
 * step in its one-needle form.
 */
#include "VuMeterKernel.h"

#include <initializer_list>

namespace zdk
{
namespace
{
// Until the settings tune them, the low-passes sit at the default integration time.
constexpr double initialHz = 1.5003750937734435; // 1 / 0.6665 s
constexpr double initialQ = 0.53;
} // namespace

VuMeterKernel::VuMeterKernel() noexcept
    : attack (constructionRate, FilterType::LowPass, initialHz, initialQ, 0.0),
      release (constructionRate, FilterType::LowPass, initialHz, initialQ, 0.0)
{
}

BiquadFilter& VuMeterKernel::attackFilter() noexcept { return attack; }
BiquadFilter& VuMeterKernel::releaseFilter() noexcept { return release; }

void VuMeterKernel::advance (const float* rectified, int n, const VuBlockSettings& settings) noexcept
{
    advanceAlone<VuLanes> (*this, rectified, n, settings);
}

void VuMeterKernel::setSampleRate (double rate) noexcept
{
    attack.setSampleRate (rate);
    release.setSampleRate (rate);
}

void VuMeterKernel::tune (const VuTuning& t) noexcept
{
    attack.setQ (t.attackQ);
    attack.setFrequency (t.attackHz);
    attack.design();
    release.setQ (t.releaseQ);
    release.setFrequency (t.releaseHz);
    release.design();
}

void VuMeterKernel::reset() noexcept
{
    for (auto* f : { &attack, &release })
    {
        f->reset();
        // Designing again after the reset sets each filter's denormal offset afresh.
        f->design();
    }

    // The history and readings go back to zero, so the next block starts from a silent needle.
    history = {};
    level = 0.0f;
    holdLevel = 0.0f;
    holdCounter = 0.0f;
    overCounter = 0.0;
}
} // namespace zdk
