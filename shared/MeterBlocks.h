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

//==============================================================================
/** The instruction-set levels the block functions are compiled for. Every level
    gives the same bits; the wider ones are faster. The best level the processor
    offers is chosen when the library loads. */
enum class KernelLevel
{
    baseline = 0,  // x86-64 (SSE2), or whatever the target compiles to
    x86_64_v3 = 1, // AVX2
    x86_64_v4 = 2  // AVX-512
};

bool isKernelLevelAvailable (KernelLevel) noexcept;
KernelLevel bestKernelLevel() noexcept;
KernelLevel kernelLevelInUse() noexcept;

/** For tests and benchmarks, which compare the levels: switches every block
    function of this library to a level the processor offers (false, and no
    change, for one it does not). */
bool useKernelLevel (KernelLevel) noexcept;
} // namespace zdk
