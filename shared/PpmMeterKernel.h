#pragma once

#include "MeterLanes.h"

#include <cstdint>

namespace zdk
{
/** What one block of PPM metering runs with: the over settings read once at the
    block's start and the instance's per-sample coefficients. */
struct PpmBlockSettings
{
    double overThreshold = 1.0;      // on the gained input
    double overCountThreshold = 1.0; // consecutive over samples that make an over run
    double attackCoef = 1.0;         // per-sample rise towards a higher input
    double releaseCoef = 0.0;        // per-sample fall towards a lower input, and of the hold value
    double holdSamples = 0.0;        // hold time in samples
};

/** The metering of one peak programme needle: a one-pole rise towards a higher
    input, a one-pole fall towards a lower one, a peak hold that holds for the hold
    time and then falls at the return rate, and the over counter, advanced sample
    by sample over the gained input (|signal| x input gain, rounded to single
    precision once and used for both the ballistics and the overs).

    Level and hold value get 1e-14 added and taken away after every update: a
    decaying value becomes exactly 0 once it falls below that offset's resolution
    instead of sinking into the slow denormal range.

    The readings are plain fields, written by the audio thread under the callback
    lock and read (over runs taken) by the editor under the same lock. */
class PpmMeterKernel
{
public:
    /** The hold starts again from the current level (hold mode Off or On chosen,
        or a click on the meter). */
    void restartHold() noexcept
    {
        holdCounter = 0;
        holdLevel = level;
    }

    /** Level, hold value and over run back to rest. The hold counter stays. */
    void clear() noexcept
    {
        level = 0.0;
        holdLevel = 0.0;
        overCounter = 0.0;
    }

    /** Advances the needle over n gained input values (one-needle form; the stereo
        processor runs two needles side by side through PpmLanes). */
    void advance (const double* gained, int n, const PpmBlockSettings&) noexcept;

    //==============================================================================
    double level = 0.0;            // ballistics output, linear; 1.0 reads the reference level
    double holdLevel = 0.0;        // peak-hold value
    std::int32_t holdCounter = 0;  // samples since holdLevel was last raised; stops at the largest int
    /** Consecutive samples at or above the over threshold; a run that reached the
        over count stays until the editor takes it. */
    double overCounter = 0.0;
};
} // namespace zdk

//==============================================================================
ZDK_KERNEL_BEGIN

/** The PPM metering of one needle per lane: the kernel's sample step, written once
    for one needle (V = double) and for two needles side by side (V = Lanes2). */
template <typename V>
struct PpmLanes
{
    using T = lanes::Traits<V>;
    using Mask = typename T::Mask;
    static constexpr int size = T::size;

    V level, holdLevel, holdCounter;
    OverRunLanes<V> overs;
    V attackCoef, releaseCoef, holdSamples;

    /** Set per chunk: some needle's hold may fall (or its count reach its end)
        within the chunk, so the hold runs its full step. */
    bool holdMayFall = true;

    static constexpr double largestHoldCount = 2147483647.0; // the count stops at the largest int

    /** overValues: room for a chunk's over values (maxChunkLength). */
    PpmLanes (PpmMeterKernel* const* kernels, const PpmBlockSettings& s, V* overValues) noexcept
        : overs (lanes::gather<V> (kernels, &PpmMeterKernel::overCounter), s.overThreshold, s.overCountThreshold, overValues)
    {
        level = lanes::gather<V> (kernels, &PpmMeterKernel::level);
        holdLevel = lanes::gather<V> (kernels, &PpmMeterKernel::holdLevel);
        holdCounter = lanes::gather<V> (kernels, &PpmMeterKernel::holdCounter);
        attackCoef = T::broadcast (s.attackCoef);
        releaseCoef = T::broadcast (s.releaseCoef);
        holdSamples = T::broadcast (atLeastOneSample (s.holdSamples));
    }

    void store (PpmMeterKernel* const* kernels) const noexcept
    {
        lanes::scatter (level, kernels, &PpmMeterKernel::level);
        lanes::scatter (holdLevel, kernels, &PpmMeterKernel::holdLevel);
        lanes::scatter (holdCounter, kernels, &PpmMeterKernel::holdCounter);
        lanes::scatter (overs.counter, kernels, &PpmMeterKernel::overCounter);
    }

    static V flushed (V v) noexcept
    {
        const V offset = T::broadcast (1.0e-14);
        return (v + offset) - offset;
    }

    /** Before a chunk of count samples. */
    void beginChunk (int count) noexcept
    {
        using namespace lanes;
        overs.beginChunk();
        holdPending = false;
        holdMayFall = anyLane (logicalOr (greaterOrEqual (holdCounter + T::broadcast (count - 1), holdSamples),
                                          greater (holdCounter + T::broadcast (count), T::broadcast (largestHoldCount))));
    }

    void endChunk() noexcept
    {
        overs.endChunk();

    }

    /** One gained input value (a float value) per needle. */
    void step (V in) noexcept
    {
        using namespace lanes;

        // Overs on the gained input.
        overs.add (in);

        // Ballistics: a one-pole rise towards a higher input, a one-pole fall
        // towards a lower one. Both steps are formed and the difference's sign picks
        // one, which keeps any comparison off the recursion's critical path: the
        // input is above the level exactly where the difference is positive, and
        // where it is zero both steps are zero. (Neither is ever -0: both are sums
        // of non-negative values.)
        // Most samples fall in every needle: that case skips the pick altogether,
        // which takes the blend off the recursion while the branch is foreseen.
        const V difference = in - level;

        if (allLanesNegative (difference))
            level = flushed (level + difference * releaseCoef);
        else
            level = flushed (level + selectWhereNegative (difference, difference * releaseCoef, difference * attackCoef));
        followPeak();
    }

private:
    bool holdPending = false;

    /** Peak hold for the sample whose level was just formed: the held value follows
        every new peak, waits for the hold time, then falls at the return rate. */
    void followPeak() noexcept
    {
        using namespace lanes;
        const V zero = T::broadcast (0.0);
        const Mask raised = greater (level, holdLevel);

        if (! holdMayFall)
        {
            // Mostly no needle rises above its hold: then the hold waits on nothing.
            if (anyLane (raised))
            {
                holdLevel = flushed (select (raised, level, holdLevel));
                holdCounter = select (raised, zero, holdCounter) + T::broadcast (1.0);
            }
            else
            {
                holdLevel = flushed (holdLevel);
                holdCounter = holdCounter + T::broadcast (1.0);
            }
            return;
        }

        // A raised value restarts the count, so it never falls in the same sample:
        // the fall is worked out from the value before, and only while a needle is
        // falling at all.
        const Mask falling = greaterOrEqual (holdCounter, holdSamples);
        V held = holdLevel;

        if (anyLane (falling))
            held = select (falling, holdLevel + (zero - holdLevel) * releaseCoef, holdLevel);

        holdLevel = flushed (select (raised, level, held));
        holdCounter = select (raised, zero, holdCounter);
        holdCounter = minimum (holdCounter + T::broadcast (1.0), T::broadcast (largestHoldCount));
    }
};

ZDK_KERNEL_END
