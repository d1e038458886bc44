#pragma once

#include "BiquadFilter.h"
#include "MeterLanes.h"

namespace zdk
{
/** What one block of VU metering runs with: the process-wide settings read once
    at the block's start, and the instance's hold length and fall. */
struct VuBlockSettings
{
    double calibration = 1.096;     // needle calibration of the meter type: 1.114 type A, 1.096 type B
    double inputGain = 1.0;         // lifts the reference level to 0 VU
    double overThreshold = 1.0;     // on the gained input
    double overCountThreshold = 1.0; // consecutive over samples that make an over run
    double holdSamples = 0.0;       // hold time in samples (a float value); see atLeastOneSample
    double holdDecay = 0.0;         // per-sample fall of the hold value after the hold time
};

/** The needle calibration of a meter type. */
inline double vuCalibration (bool typeA) noexcept { return typeA ? 1.114 : 1.096; }

/** The ballistics tuning of a meter type for an integration time T in ms: the
    attack and release low-passes of the needle. */
struct VuTuning
{
    double attackHz, attackQ, releaseHz, releaseQ;

    static VuTuning forType (bool typeA, double integrationMs) noexcept
    {
        return typeA ? VuTuning { 857.6 / integrationMs, 0.57, 536.0 / integrationMs, 0.68 }
                     : VuTuning { 804.0 / integrationMs, 0.5, 469.0 / integrationMs, 0.8972 };
    }
};

/** The metering of one VU needle: its ballistics, its over counter and its peak
    hold, advanced sample by sample over rectified input.

    The ballistics are two second-order low-passes, a faster one that runs while
    the input is above the reading and a slower one that runs otherwise. They share
    ONE history, so the needle never jumps when they take turns; each keeps its own
    anti-denormal offset, whose sign flips only when that filter runs. The two
    BiquadFilters hold the designs (and their tuning rules: frequency limits, the
    offset a design sets); the kernel runs their recursion itself.

    The readings are the plain fields below. The audio thread writes them while it
    holds the processor's callback lock; the editor reads them (and takes complete
    over runs) under the same lock. Retune only where no block can run. */
class VuMeterKernel
{
public:
    VuMeterKernel() noexcept;

    /** The rate the low-passes are designed for (BiquadFilter's rules apply). */
    void setSampleRate (double rate) noexcept;

    /** Retunes both low-passes: attack, then release, each setQ, setFrequency and
        one more design. The shared history stays. */
    void tune (const VuTuning&) noexcept;

    /** Clears the history and the readings and designs both low-passes again. */
    void reset() noexcept;

    /** The hold needle starts again from value (the editor's hold reset). */
    void restartHoldAt (float value) noexcept
    {
        holdCounter = 0.0f;
        holdLevel = value;
    }

    /** Advances the needle over n rectified samples (one-needle form; the stereo
        processors run two needles side by side through VuLanes). */
    void advance (const float* rectified, int n, const VuBlockSettings&) noexcept;

    /** The two designs. Out of line, like every accessor the lanes use (see
        MeterLanes.h). */
    BiquadFilter& attackFilter() noexcept;
    BiquadFilter& releaseFilter() noexcept;
    const BiquadFilter& getAttackFilter() const noexcept  { return attack; }
    const BiquadFilter& getReleaseFilter() const noexcept { return release; }

    //==============================================================================
    float level = 0.0f;        // ballistics output, the needle value (1.0 = 0 VU)
    float holdLevel = 0.0f;    // peak-hold value
    float holdCounter = 0.0f;  // samples since holdLevel was last raised, counted in single precision
    /** Consecutive samples at or above the over threshold; a run that reached the
        over count stays until the editor takes it. */
    double overCounter = 0.0;

    /** The one history both low-passes continue from. */
    BiquadFilter::State history;

private:
    BiquadFilter attack, release;
};
} // namespace zdk

//==============================================================================
ZDK_KERNEL_BEGIN

/** The VU metering of one needle per lane: the kernel's sample step, written once
    for one needle (V = double) and for two needles side by side (V = Lanes2). */
template <typename V>
struct VuLanes
{
    using T = lanes::Traits<V>;
    using Mask = typename T::Mask;
    static constexpr int size = T::size;

    // Two coefficient sets on one history.
    V attackB0, attackB1, attackB2, attackA1, attackA2;
    V releaseB0, releaseB1, releaseB2, releaseA1, releaseA2;
    V x1, x2, y1, y1Offset, y2;
    V attackOffset, releaseOffset;

    V level, holdLevel, holdCounter;
    OverRunLanes<V> overs;

    V calibration, inputGain, holdSamples, holdDecay;

    /** Set per chunk: some needle's hold may fall (or its count reach its end)
        within the chunk, so the hold runs its full step. */
    bool holdMayFall = true;

    static constexpr double largestHoldCount = 16777216.0; // 2^24: adding 1 in single precision stops there

    /** overValues: room for a chunk's over values (maxChunkLength). */
    VuLanes (VuMeterKernel* const* kernels, const VuBlockSettings& s, V* overValues) noexcept
        : overs (lanes::gather<V> (kernels, &VuMeterKernel::overCounter), s.overThreshold, s.overCountThreshold, overValues)
    {
        double v[20][size];

        for (int i = 0; i < size; ++i)
        {
            auto& k = *kernels[i];
            const auto a = k.attackFilter().getRecursion();
            const auto r = k.releaseFilter().getRecursion();
            const double fields[] = { a.b0, a.b1, a.b2, a.a1, a.a2,
                                      r.b0, r.b1, r.b2, r.a1, r.a2,
                                      k.history.x1, k.history.x2, k.history.y1, k.history.y1Offset, k.history.y2,
                                      a.offset, r.offset,
                                      k.level, k.holdLevel, k.holdCounter };

            for (int f = 0; f < 20; ++f)
                v[f][i] = fields[f];
        }

        V* const targets[] = { &attackB0, &attackB1, &attackB2, &attackA1, &attackA2,
                               &releaseB0, &releaseB1, &releaseB2, &releaseA1, &releaseA2,
                               &x1, &x2, &y1, &y1Offset, &y2, &attackOffset, &releaseOffset,
                               &level, &holdLevel, &holdCounter };

        for (int f = 0; f < 20; ++f)
            *targets[f] = T::make (v[f]);

        calibration = T::broadcast (s.calibration);
        inputGain = T::broadcast (s.inputGain);
        holdSamples = T::broadcast (atLeastOneSample (s.holdSamples));
        holdDecay = T::broadcast (s.holdDecay);
    }

    /** Hands history, offsets and readings back to the kernels. */
    void store (VuMeterKernel* const* kernels) const noexcept
    {
        for (int i = 0; i < size; ++i)
        {
            auto& k = *kernels[i];
            k.history = { T::lane (x1, i), T::lane (x2, i), T::lane (y1, i), T::lane (y1Offset, i), T::lane (y2, i) };
            k.attackFilter().setDenormalOffset (T::lane (attackOffset, i));
            k.releaseFilter().setDenormalOffset (T::lane (releaseOffset, i));
            k.level = (float) T::lane (level, i);
            k.holdLevel = (float) T::lane (holdLevel, i);
            k.holdCounter = (float) T::lane (holdCounter, i);
            k.overCounter = T::lane (overs.counter, i);
        }
    }

    /** Before a chunk of count samples. */
    void beginChunk (int count) noexcept
    {
        using namespace lanes;
        overs.beginChunk();
        holdMayFall = anyLane (logicalOr (greaterOrEqual (holdCounter + T::broadcast (count - 1), holdSamples),
                                          greater (holdCounter + T::broadcast (count), T::broadcast (largestHoldCount))));
    }

    void endChunk() noexcept { overs.endChunk(); }

    /** One rectified sample r (a float value) per needle. */
    void step (V r) noexcept
    {
        using namespace lanes;

        // Ballistics. The factors scale a sine's rectified mean to its RMS, calibrate
        // the meter type, lift the reference level and place 0 VU; they are
        // multiplied in this order.
        const V in = r * T::broadcast (1.4142136) * calibration * inputGain * T::broadcast (0.8) * T::broadcast (1.033);

        // The release filter runs where the input is not above the reading, the
        // attack filter elsewhere; each flips its own offset when it runs.
        const Mask attackRuns = greater (in, level);
        V out;

        if (! anyLane (attackRuns))
        {
            // Most samples fall in every needle: only the release filter runs, and
            // no pick sits on the recursion while the branch is foreseen.
            releaseOffset = negate (releaseOffset);
            const V releaseIn = in + releaseOffset;
            out = releaseB0 * releaseIn + releaseB1 * x1 + releaseB2 * x2 - releaseA1 * y1Offset - releaseA2 * y2;
            x2 = x1;
            x1 = releaseIn;
            y2 = y1Offset;
            y1 = out;
            y1Offset = out + releaseOffset;
        }
        else
        {
            // Both filters' next outputs come from the one history; the comparison
            // with the reading only picks one, off the recursion's critical path.
            const V attackFlipped = negate (attackOffset);
            const V releaseFlipped = negate (releaseOffset);
            const V attackIn = in + attackFlipped;
            const V releaseIn = in + releaseFlipped;
            const V attackOut = attackB0 * attackIn + attackB1 * x1 + attackB2 * x2 - attackA1 * y1Offset - attackA2 * y2;
            const V releaseOut = releaseB0 * releaseIn + releaseB1 * x1 + releaseB2 * x2 - releaseA1 * y1Offset - releaseA2 * y2;

            out = select (attackRuns, attackOut, releaseOut);
            const V offset = select (attackRuns, attackFlipped, releaseFlipped);
            attackOffset = select (attackRuns, attackFlipped, attackOffset);
            releaseOffset = select (attackRuns, releaseOffset, releaseFlipped);
            x2 = x1;
            x1 = select (attackRuns, attackIn, releaseIn);
            y2 = y1Offset;
            y1 = out;
            y1Offset = out + offset;
        }

        level = roundedToFloat (out);

        // Overs on the gained input, in single precision.
        overs.add (roundedToFloat (r * inputGain));
        const V zero = T::broadcast (0.0);

        // Peak hold: the held value follows every new peak, waits for the hold time,
        // then falls towards zero.
        const Mask raised = greaterOrEqual (level, holdLevel);

        if (! holdMayFall)
        {
            // Mostly no needle rises to its hold: then the hold waits on nothing.
            if (anyLane (raised))
            {
                holdLevel = select (raised, level, holdLevel);
                holdCounter = select (raised, zero, holdCounter);
            }
            holdCounter = holdCounter + T::broadcast (1.0);
            return;
        }

        // A raised value restarts the count, so it never falls in the same sample:
        // the fall is worked out from the value before, and only while a needle is
        // falling at all.
        const Mask falling = greaterOrEqual (holdCounter, holdSamples);
        V held = holdLevel;

        if (anyLane (falling))
            held = select (falling, roundedToFloat (holdLevel + (zero - holdLevel) * holdDecay), holdLevel);

        holdLevel = select (raised, level, held);
        holdCounter = select (raised, zero, holdCounter);
        // Counted in single precision, where adding 1 stops changing the count at 2^24.
        holdCounter = minimum (holdCounter + T::broadcast (1.0), T::broadcast (largestHoldCount));
    }
};

ZDK_KERNEL_END
