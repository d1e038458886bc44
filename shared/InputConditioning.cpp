/*
 * Holds one 4 Hz, Q 0.5 high-pass biquad per input channel. The filters are built at the
 * construction rate, their rate is changed through setSampleRate, and reset clears both histories
 * and redesigns both filters.
 */
#include "InputConditioning.h"

namespace zdk
{
namespace
{
// Removes DC and rumble below the meters' range before rectification.
constexpr double highPassHz = 4.0;
constexpr double highPassQ = 0.5;
} // namespace

InputHighPass::InputHighPass() noexcept
    : filters { { constructionRate, FilterType::HighPass, highPassHz, highPassQ, 0.0 },
                { constructionRate, FilterType::HighPass, highPassHz, highPassQ, 0.0 } }
{
}

// Masking with 1 keeps any index on one of the two filters: channel 2 uses filter 0 and channel 3
// uses filter 1.
BiquadFilter& InputHighPass::operator[] (int channel) noexcept { return filters[channel & 1]; }
const BiquadFilter& InputHighPass::operator[] (int channel) const noexcept { return filters[channel & 1]; }

void InputHighPass::setSampleRate (double rate) noexcept
{
    for (auto& f : filters)
        f.setSampleRate (rate);
}

void InputHighPass::reset() noexcept
{
    for (auto& f : filters)
    {
        f.reset();
        f.design();
    }
}
} // namespace zdk
