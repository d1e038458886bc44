#include "MeterBlocks.h"

#include <type_traits>

namespace zdk
{
namespace
{
template <typename Lanes, typename Kernel, typename Settings, typename Front>
void runLanes (InputHighPass& highPass, Kernel* const* kernels, const float* const* inputs, int numInputs,
               int numSamples, const Settings& settings, const Front& front) noexcept
{
    Lanes lanes (kernels, settings);

    // Fronts that take a single channel only (the single PPM) never filter two.
    if constexpr (std::is_invocable_v<Front, lanes::Lanes2>)
    {
        if (numInputs >= 2)
        {
            meterFrames<2> (highPass, inputs, numSamples, front, lanes);
            lanes.store (kernels);
            return;
        }
    }

    meterFrames<1> (highPass, inputs, numSamples, front, lanes);

    lanes.store (kernels);
}
} // namespace

void meterStereoVu (InputHighPass& highPass, VuMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
                    int numSamples, const VuBlockSettings& settings, bool midSide, double midScale) noexcept
{

    if (midSide)
        runLanes<VuLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoVuFront<true> { midScale });
    else
        runLanes<VuLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoVuFront<false> { midScale });
}

void meterSingleVu (InputHighPass& highPass, VuMeterKernel& needle, const float* const* inputs, int numInputs,
                    int numSamples, const VuBlockSettings& settings) noexcept
{
    VuMeterKernel* const kernels[1] = { &needle };
    runLanes<VuLanes<double>> (highPass, kernels, inputs, numInputs, numSamples, settings, SingleVuFront {});
}

void meterStereoPpm (InputHighPass& highPass, PpmMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
                     int numSamples, const PpmBlockSettings& settings, double inputGain, bool midSide, double midScale) noexcept
{

    if (midSide)
        runLanes<PpmLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoPpmFront<true> { midScale, inputGain });
    else
        runLanes<PpmLanes<lanes::Lanes2>> (highPass, needles, inputs, numInputs, numSamples, settings, StereoPpmFront<false> { midScale, inputGain });
}

void meterSinglePpm (InputHighPass& highPass, PpmMeterKernel& needle, const float* input0, int numSamples,
                     const PpmBlockSettings& settings, double inputGain) noexcept
{
    PpmMeterKernel* const kernels[1] = { &needle };
    const float* const inputs[1] = { input0 };
    runLanes<PpmLanes<double>> (highPass, kernels, inputs, 1, numSamples, settings, SinglePpmFront { inputGain });
}
} // namespace zdk
