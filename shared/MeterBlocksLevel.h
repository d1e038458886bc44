/*
 * Defines the four block functions for one instruction-set level; the same text is compiled once
 * per level. Each function picks a lane type and a front, then hands the block to runLanes, which
 * chooses between the two-channel and the one-channel filter path from the input count. The stereo
 * editions run both needles through lanes::Lanes2 lanes. The single editions run one needle on
 * double lanes, through a one-element kernel array. The mid/side choice becomes a template
 * argument of the front, so it is decided once per block and not inside the sample loop.
 */
#pragma once

// The four editions' block functions for one instruction-set level. This header
// is compiled once per level, each time in a translation unit of its own with
// ZDK_KERNEL_LEVEL naming the level (see MeterLanes.h); MeterBlocks.cpp calls the
// best level the processor offers.

#include "InputConditioning.h"
#include "PpmMeterKernel.h"
#include "VuMeterKernel.h"

#include <type_traits>

/** The block functions every level defines, in namespace zdk::<level>::blocks. */
#define ZDK_METER_BLOCK_DECLARATIONS                                                                                     \
    void stereoVu (InputHighPass&, VuMeterKernel* const (&)[2], const float* const*, int, int, const VuBlockSettings&, \
                   bool, double) noexcept;                                                                                \
    void singleVu (InputHighPass&, VuMeterKernel&, const float* const*, int, int, const VuBlockSettings&) noexcept;     \
    void stereoPpm (InputHighPass&, PpmMeterKernel* const (&)[2], const float* const*, int, int,                         \
                    const PpmBlockSettings&, double, bool, double) noexcept;                                              \
    void singlePpm (InputHighPass&, PpmMeterKernel&, const float*, int, const PpmBlockSettings&, double) noexcept;

ZDK_KERNEL_BEGIN
namespace blocks
{
// Repeating the shared declarations here makes each definition below match the signature
// MeterBlocks.cpp stores in its pointer table.
ZDK_METER_BLOCK_DECLARATIONS

namespace
{
// Lanes must be named explicitly; Kernel, Settings and Front are deduced from the arguments.
template <typename Lanes, typename Kernel, typename Settings, typename Front>
void runLanes (InputHighPass& highPass, Kernel* const* kernels, const float* const* inputs, int numInputs,
               int numSamples, const Settings& settings, const Front& front) noexcept
{
    // Fronts that take a single channel only (the single PPM) never filter two.
    if constexpr (std::is_invocable_v<Front, lanes::Lanes2>)
    {
        // Two or more input channels take the two-channel path. For example, a mono input
        // (numInputs 1) fed to stereoVu falls through to meterFrames<1>, so only the first
        // high-pass runs.
        if (numInputs >= 2)
        {
            meterFrames<2, Lanes> (highPass, kernels, settings, inputs, numSamples, front);
            return;
        }
    }

    // Also reached for every block of a front that cannot take Lanes2, whatever numInputs is.
    meterFrames<1, Lanes> (highPass, kernels, settings, inputs, numSamples, front);
}
} // namespace

void stereoVu (InputHighPass& highPass, VuMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
               int numSamples, const VuBlockSettings& settings, bool midSide, double midScale) noexcept
{
    // Branching outside runLanes gives a separate instantiation for each mode.
    if (midSide)
        runLanes<VuLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoVuFront<true> { midScale });
    else
        runLanes<VuLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoVuFront<false> { midScale });
}

void singleVu (InputHighPass& highPass, VuMeterKernel& needle, const float* const* inputs, int numInputs,
               int numSamples, const VuBlockSettings& settings) noexcept
{
    // The single needle is wrapped in a one-element array so it fits runLanes' array-of-kernels
    // form. The array lives only for this call.
    VuMeterKernel* const kernels[1] = { &needle };
    runLanes<VuLanes<double>> (highPass, kernels, inputs, numInputs, numSamples, settings, SingleVuFront {});
}

void stereoPpm (InputHighPass& highPass, PpmMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
                int numSamples, const PpmBlockSettings& settings, double inputGain, bool midSide, double midScale) noexcept
{
    if (midSide)
        runLanes<PpmLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoPpmFront<true> { midScale, inputGain });
    else
        runLanes<PpmLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoPpmFront<false> { midScale, inputGain });
}

void singlePpm (InputHighPass& highPass, PpmMeterKernel& needle, const float* input0, int numSamples,
                const PpmBlockSettings& settings, double inputGain) noexcept
{
    PpmMeterKernel* const kernels[1] = { &needle };
    // A single channel pointer and a count of 1 are always passed, so only input channel 0 is
    // metered and filtered.
    const float* const inputs[1] = { input0 };
    runLanes<PpmLanes<double>> (highPass, kernels, inputs, 1, numSamples, settings, SinglePpmFront { inputGain });
}
} // namespace blocks
ZDK_KERNEL_END
