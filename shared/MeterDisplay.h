#pragma once

#include "HoldMode.h"
#include "PpmMeterKernel.h"
#include "RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace zdk
{
/** The editor's view of a processor's needles: what its timer reads, under the
    processor's callback lock, to move the needles between two audio blocks.

    Each processor holds a DisplayFollower configured for its edition; editors of
    every edition talk to this interface only. */
class MeterDisplay
{
public:
    virtual ~MeterDisplay() = default;

    virtual int getNumNeedles() const noexcept = 0;

    /** The needle value at the elapsed fraction c (>= 0) of the last block: a
        rising reading is shown at once, a falling one glides from the value at the
        block's start towards the newest one. */
    virtual float getDisplayLevel (int needle, float c) noexcept = 0;

    /** The hold needle's value by the same rule; in hold mode Infinity the running
        maximum of the values shown. */
    virtual float getDisplayHold (int needle, float c) noexcept = 0;

    /** A click on a meter: the hold needles start again. */
    virtual void resetHoldDisplays (float c) noexcept = 0;

    /** The needle's over run, which the editor takes (zeroes) once it is complete. */
    virtual double& overCounter (int needle) noexcept = 0;

    /** The hold mode the display works in (0 Off, 1 Infinity, 2 On). */
    float getHoldMode() const noexcept { return holdMode; }

    /** Seconds on the millisecond counter when the last block started, and its
        length (0 for an empty block or before a rate is known). Written by the
        audio thread at the start of every block. */
    double blockStartTime = 0.0;
    double blockDuration = 0.0;

protected:
    RelaxedAtomic<float> holdMode { 0.0f };
};

/** Where the editions' displays differ beyond their meter type. */
struct DisplayRules
{
    /** The running maximum before anything restarts it. */
    double initialHoldMax = 0.0;

    /** The needle whose Infinity maximum is dropped to restartedHoldMax when it does
        not lie strictly between that and 3 (the stereo VU's meter B); -1 for none. */
    int rangeCheckedNeedle = -1;

    /** Setting the hold mode restarts the maximum even when Infinity is chosen (the
        stereo VU); otherwise a repeated Infinity keeps the maximum shown. */
    bool holdModeRestartsInfinity = false;
};

/** The maximum in hold mode Infinity that starts again with the next value shown. */
inline constexpr double restartedHoldMax = -0.05;

/** What the editor's display keeps of one needle beside its kernel's readings. */
struct NeedleDisplayFields
{
    float prevLevel = 0.0f;    // level at the start of the last block
    float displayLevel = 0.0f; // last result of getDisplayLevel
    float prevHold = 0.0f;     // holdLevel at the start of the last block
    float displayHold = 0.0f;  // last result of getDisplayHold
    /** Running maximum shown in hold mode Infinity. The host's thread may restart
        it through the Hold parameter without the callback lock, hence atomic. */
    RelaxedAtomic<double> holdMax { 0.0 };
};

/** One meter of a processor: its kernel (ballistics, readings) and its display
    fields, side by side as the editor and the tests see them. */
template <typename Kernel>
struct Meter : Kernel, NeedleDisplayFields
{
};

//==============================================================================
/** The display side of numNeedles meter kernels of one type.

    VU kernels (float readings): a click restarts the holds only in mode Infinity,
    from the needle value shown; choosing a hold mode restarts the maximum.
    PPM kernels (double readings): a click restarts the holds in every mode from the
    level; choosing Off or On restarts them too, at once when no block runs and
    otherwise at the start of the next block, and the block length is divided in
    single precision. */
template <typename Kernel, int numNeedles>
class DisplayFollower final : public MeterDisplay
{
public:
    static constexpr bool ppmRules = std::is_same_v<Kernel, PpmMeterKernel>;
    using Level = decltype (Kernel::level);

    DisplayFollower (Meter<Kernel> (&processorMeters)[numNeedles], const juce::CriticalSection& processorCallbackLock,
                     const DisplayRules& displayRules) noexcept
        : meters (processorMeters), callbackLock (processorCallbackLock), rules (displayRules)
    {
        for (auto& m : meters)
            m.holdMax = rules.initialHoldMax;
    }

    /** At the start of every block, on the audio thread under the callback lock:
        a hold restart still waiting is done, the readings are kept as the block's
        start values, and the block is stamped. */
    void beginBlock (int numSamples, double sampleRate) noexcept
    {
        if constexpr (ppmRules)
            if (holdRestartPending.load (std::memory_order_relaxed) && holdRestartPending.exchange (false))
                restartHolds();

        for (auto& m : meters)
        {
            m.prevLevel = (float) m.level;
            m.prevHold = (float) m.holdLevel;
        }

        const bool usable = std::isfinite (sampleRate) && sampleRate > 0.0;

        if constexpr (ppmRules)
            blockDuration = usable ? (double) ((float) numSamples / (float) sampleRate) : 0.0;
        else
            blockDuration = usable ? numSamples / sampleRate : 0.0;

        blockStartTime = juce::Time::getMillisecondCounter() * 0.001;
    }

    /** The Hold parameter chose a mode (any thread). */
    void setHoldMode (float mode) noexcept
    {
        const bool infinity = mode == (float) HoldMode::infinity;

        if constexpr (ppmRules)
        {
            holdMode = mode;

            // The hold values belong to the audio thread: change them here only
            // when no block runs, otherwise let the next block do it.
            if (infinity)
                return;

            const juce::ScopedTryLock lock (callbackLock);

            if (lock.isLocked())
            {
                holdRestartPending = false;
                restartHolds();
            }
            else
            {
                holdRestartPending = true;
            }
        }
        else
        {
            if (rules.holdModeRestartsInfinity || ! infinity)
                for (auto& m : meters)
                    m.holdMax = restartedHoldMax;

            holdMode = mode;
        }
    }

    //==============================================================================
    int getNumNeedles() const noexcept override { return numNeedles; }

    float getDisplayLevel (int needle, float c) noexcept override
    {
        auto& m = meters[index (needle)];
        m.displayLevel = follow (m.level, m.prevLevel, c);
        return m.displayLevel;
    }

    float getDisplayHold (int needle, float c) noexcept override
    {
        auto& m = meters[index (needle)];
        const auto v = follow (m.holdLevel, m.prevHold, c);
        m.displayHold = v;

        if (holdMode.get() != (float) HoldMode::infinity)
            return v;

        if (index (needle) == rules.rangeCheckedNeedle)
        {
            const auto held = m.holdMax.get();
            if (! (held > restartedHoldMax && held < 3.0))
                m.holdMax = restartedHoldMax;
        }

        if (m.holdMax.get() < v)
        {
            m.holdMax = (double) v;
            return v;
        }

        m.displayHold = (float) m.holdMax.get();
        return m.displayHold;
    }

    void resetHoldDisplays (float c) noexcept override
    {
        if constexpr (ppmRules)
        {
            (void) c;
            restartHolds();
        }
        else
        {
            if (holdMode.get() != (float) HoldMode::infinity)
                return;

            for (int i = numNeedles; --i >= 0;)
                if (meters[i].holdMax.get() != restartedHoldMax)
                    meters[i].holdMax = (double) getDisplayLevel (i, c);

            for (auto& m : meters)
                m.restartHoldAt ((float) m.holdMax.get());
        }
    }

    double& overCounter (int needle) noexcept override { return meters[index (needle)].overCounter; }

private:
    static int index (int needle) noexcept { return needle >= 0 && needle < numNeedles ? needle : 0; }

    /** A rising value is shown at once; a falling one is drawn along the line from
        the block's start value, in the precision of the readings. */
    static float follow (Level value, float startValue, float c) noexcept
    {
        if (value > startValue)
            return (float) value;

        return (float) ((Level) ((1.0f - c) * startValue) + (Level) c * value);
    }

    void restartHolds() noexcept
    {
        for (auto& m : meters)
        {
            m.restartHold();
            m.holdMax = m.level;
        }
    }

    Meter<Kernel> (&meters)[numNeedles];
    const juce::CriticalSection& callbackLock;
    const DisplayRules rules;
    std::atomic<bool> holdRestartPending { false };
};
} // namespace zdk
