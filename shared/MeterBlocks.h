#pragma once

#include "InputConditioning.h"
#include "PpmMeterKernel.h"
#include "VuMeterKernel.h"

namespace zdk
{
/** One block of metering for each edition: the input high-pass, the edition's front
    and its needles, run together in one loop so that the filters' and the needles'
    recursions overlap. inputs holds numInputs channel pointers (1 or 2); with one
    input channel only the first high-pass runs and both stereo signals start from
    it. The block's settings were read once, before the block. */

/** Stereo VU: two needles, left/right or mid/side (mid scaled by midScale). */
void meterStereoVu (InputHighPass&, VuMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs, int numSamples,
                    const VuBlockSettings&, bool midSide, double midScale) noexcept;

/** Single VU: one needle fed by the average of both rectified inputs. */
void meterSingleVu (InputHighPass&, VuMeterKernel& needle, const float* const* inputs, int numInputs, int numSamples,
                    const VuBlockSettings&) noexcept;

/** Stereo PPM: two needles, left/right or mid/side, on the gained input. */
void meterStereoPpm (InputHighPass&, PpmMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs, int numSamples,
                     const PpmBlockSettings&, double inputGain, bool midSide, double midScale) noexcept;

/** Single PPM: one needle fed by input channel 0 alone. */
void meterSinglePpm (InputHighPass&, PpmMeterKernel& needle, const float* input0, int numSamples,
                     const PpmBlockSettings&, double inputGain) noexcept;
} // namespace zdk
