#pragma once

#include "BiquadFilter.h"
#include "BiquadLanes.h"
#include "MeterLanes.h"

#include <cmath>
#include <type_traits>

namespace zdk
{
/** The 4 Hz high-pass of input channels 0 and 1 (inputFilterA and inputFilterB). */
class InputHighPass
{
public:
    InputHighPass() noexcept;

    void setSampleRate (double rate) noexcept;

    /** Clears both histories and designs both filters again. */
    void reset() noexcept;

    /** Input channel 0's or 1's filter. Out of line, like every accessor the
        kernels use (see MeterLanes.h). */
    BiquadFilter& operator[] (int channel) noexcept;
    const BiquadFilter& operator[] (int channel) const noexcept;

private:
    BiquadFilter filters[2];
};

} // namespace zdk

ZDK_KERNEL_BEGIN

/** What every edition does to its input before a needle sees it: a 4 Hz high-pass
    per input, the left/right or mid/side matrix, rectification and (on the PPM)
    the gain. Each edition's front (below) keeps the order of operations and the
    roundings of its meter type. */

/** The scale of the mid signal in mid/side metering, from the mid attenuation
    setting: 0.5 from 0.6 on, 0.708 from 0.3 on, else 1. */
inline float midScale (double midAttenuation) noexcept
{
    return midAttenuation >= 0.6 ? 0.5f : (midAttenuation >= 0.3 ? 0.708f : 1.0f);
}

/** The fixed over level of each meter type, relative to the reference level. */
inline constexpr double vuReferenceOverLevel = 2.51188643150958;   // 10^(8/20): 8 dB above the reference
inline constexpr double ppmReferenceOverLevel = 2.5556419010641385; // 10^(8.15/20): 8.15 dB above the reference

/** The over threshold on the gained input for an over reference mode (0, 1/3, 2/3
    or 1): the meter type's fixed level above the reference, or an input at -3, -1
    or 0 dBFS. */
inline double overThreshold (double overReferenceMode, double inputGain, double referenceOverLevel) noexcept
{
    if (overReferenceMode < 0.25)
        return referenceOverLevel;
    if (overReferenceMode < 0.5)
        return inputGain * 0.7071;             // an input at -3 dBFS
    if (overReferenceMode < 0.75)
        return inputGain * 0.8912509381337456; // an input at -1 dBFS
    return inputGain;                          // an input at 0 dBFS
}

/** What reaches a meter from one input sample: silence for a sample that is not
    finite, and no more than +120 dBFS, so no meter value can ever become infinite
    and every meter recovers once the signal is sane again. The audio itself passes
    through untouched. */
inline float meterableSample (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;

    return x < -1.0e6f ? -1.0e6f : (x > 1.0e6f ? 1.0e6f : x);
}

#if ZDK_METER_LANES_FLOATS4
/** meterableSample, four samples at a time. */
inline lanes::Floats4 meterableSamples (lanes::Floats4 x) noexcept
{
    using namespace lanes;
    const Floats4 lowest = { -1.0e6f, -1.0e6f, -1.0e6f, -1.0e6f };
    const Floats4 highest = { 1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f };
    const Floats4 largestFinite = { 3.40282347e38f, 3.40282347e38f, 3.40282347e38f, 3.40282347e38f };
    const Ints4 magnitudeBits = { INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX };
    const Floats4 zero = {};

    const Ints4 finite = (Floats4) ((Ints4) x & magnitudeBits) <= largestFinite;
    Floats4 limited = x < lowest ? lowest : x;
    limited = limited > highest ? highest : limited;
    return finite ? limited : zero;
}
#endif

/** Screens count samples of numChannels (1 or 2) input channels from start on
    into frames, interleaved: sample i of channel c lands at i * numChannels + c. */
template <int numChannels>
void screenFrames (const float* const* inputs, int start, int count, float* frames) noexcept
{
    int i = 0;

   #if ZDK_METER_LANES_FLOATS4
    for (; i + 4 <= count; i += 4)
    {
        const auto a = meterableSamples (lanes::loadFloats4 (inputs[0] + start + i));

        if constexpr (numChannels == 1)
        {
            lanes::storeFloats4 (frames + i, a);
        }
        else
        {
            const auto b = meterableSamples (lanes::loadFloats4 (inputs[1] + start + i));
            lanes::storeFloats4 (frames + 2 * i, lanes::interleaveLow (a, b));
            lanes::storeFloats4 (frames + 2 * i + 4, lanes::interleaveHigh (a, b));
        }
    }
   #endif

    for (; i < count; ++i)
        for (int c = 0; c < numChannels; ++c)
            frames[i * numChannels + c] = meterableSample (inputs[c][start + i]);
}

//==============================================================================
/** The fronts: what each edition makes of the high-passed inputs a and b, both
    already rounded to single precision. With one input channel only a is filtered,
    and the two-input fronts see b = a. */

/** Left/right or mid/side in single precision, as both stereo editions form it:
    A = (a + b) x scale and B = a - b. Each operation is formed in double and
    rounded, which gives exactly the single-precision result. */
template <bool midSide>
inline lanes::Lanes2 stereoMatrix (lanes::Lanes2 ab, double scale) noexcept
{
    if constexpr (! midSide)
    {
        (void) scale;
        return ab;
    }
    else
    {
        const auto ba = lanes::swapped (ab);
        const auto sumAndDifference = lanes::roundedToFloat (lanes::firstOfEach (ab + ba, ab - ba));
        const double scales[2] = { scale, 1.0 };
        return lanes::roundedToFloat (sumAndDifference * lanes::Traits<lanes::Lanes2>::make (scales));
    }
}

/** Stereo VU: the two rectified signals; the gain is applied inside the kernel. */
template <bool midSide>
struct StereoVuFront
{
    double scale;

    lanes::Lanes2 operator() (lanes::Lanes2 ab) const noexcept { return lanes::absolute (stereoMatrix<midSide> (ab, scale)); }
    lanes::Lanes2 operator() (double a) const noexcept { return (*this) (lanes::broadcast<lanes::Lanes2> (a)); }
};

/** Stereo PPM: each rectified signal times the input gain, rounded once to single
    precision; that one value feeds both the ballistics and the overs. */
template <bool midSide>
struct StereoPpmFront
{
    double scale;
    double inputGain;

    lanes::Lanes2 operator() (lanes::Lanes2 ab) const noexcept
    {
        return lanes::roundedToFloat (lanes::absolute (stereoMatrix<midSide> (ab, scale)) * lanes::broadcast<lanes::Lanes2> (inputGain));
    }

    lanes::Lanes2 operator() (double a) const noexcept { return (*this) (lanes::broadcast<lanes::Lanes2> (a)); }
};

/** Single VU: one needle for both inputs, the average of the rectified signals
    (the sum formed in single precision), so opposite polarities do not cancel. */
struct SingleVuFront
{
    double operator() (lanes::Lanes2 ab) const noexcept
    {
        const double sum = (double) (float) (std::fabs (ab[0]) + std::fabs (ab[1]));
        return (double) (float) (sum * 0.5);
    }

    double operator() (double a) const noexcept { return std::fabs (a); }
};

/** Single PPM: input channel 0 alone, rectified, times the input gain, rounded once. */
struct SinglePpmFront
{
    double inputGain;

    double operator() (double a) const noexcept { return (double) (float) (std::fabs (a) * inputGain); }
};

//==============================================================================
/** Runs n frames through the input high-pass of the first numFiltered channels,
    the front and the kernel lanes, so the filters' and the needles' recursions run
    side by side. inputs holds numFiltered channel pointers.

    The filters and the front work a few samples ahead of the needles (software
    pipelining): a needle's next input is then ready long before its recursion
    needs it, and the processor overlaps the two chains without having to look
    far ahead itself. */
template <int numFiltered, typename KernelLanes, typename Kernel, typename Settings, typename Front>
void meterFrames (InputHighPass& highPass, Kernel* const* kernels, const Settings& settings, const float* const* inputs,
                  int n, const Front& front) noexcept
{
    static_assert (numFiltered == 1 || numFiltered == 2);
    using H = std::conditional_t<numFiltered == 2, lanes::Lanes2, double>;
    using V = decltype (front (H {}));

    // Filters and kernels are taken into locals for the block, so their state
    // lives in registers, and handed back at its end.
    V overValues[maxChunkLength];
    KernelLanes kernel (kernels, settings, overValues);
    BiquadFilter* const filters[2] = { &highPass[0], &highPass[1] };
    BiquadLanes<H> filter;
    filter.load (filters);

    constexpr int chunk = maxChunkLength;
    alignas (16) float frames[chunk * numFiltered];

    const auto conditioned = [&] (int i) noexcept
    {
        H x;
        if constexpr (numFiltered == 2)
            x = lanes::widenPair (frames + 2 * i);
        else
            x = (double) frames[i];

        return front (lanes::roundedToFloat (filter.step (x)));
    };

    for (int start = 0; start < n; start += chunk)
    {
        const int count = n - start < chunk ? n - start : chunk;

        // Outside input is screened here, a chunk at a time, away from the recursions.
        screenFrames<numFiltered> (inputs, start, count, frames);
        kernel.beginChunk (count);

        int i = 0;

        if (count > 3)
        {
            V ahead0 = conditioned (0), ahead1 = conditioned (1), ahead2 = conditioned (2);

            // Three samples a turn, so the three values ahead keep their registers.
            for (; i + 5 < count; i += 3)
            {
                kernel.step (ahead0);
                ahead0 = conditioned (i + 3);
                kernel.step (ahead1);
                ahead1 = conditioned (i + 4);
                kernel.step (ahead2);
                ahead2 = conditioned (i + 5);
            }

            kernel.step (ahead0);
            kernel.step (ahead1);
            kernel.step (ahead2);
            i += 3;
        }

        for (; i < count; ++i)
            kernel.step (conditioned (i));

        kernel.endChunk();
    }

    filter.store (filters);
    kernel.store (kernels);
}
ZDK_KERNEL_END
