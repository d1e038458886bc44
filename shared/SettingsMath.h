#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace zdk
{
/** Rounds a non-negative y to the nearest integer, halves upward: int (y + 0.5).
    Discrete choices of every setting are derived this way. */
inline int roundHalfUp (double y) noexcept { return (int) (y + 0.5); }

/** Looks b up in a correction table of (step, replacement) rows: the first row
    whose step equals b exactly (single precision) gives the replacement, which is
    not looked up again; without a match b stays. */
template <size_t numRows>
constexpr float correctedStep (const float (&table)[numRows][2], float b) noexcept
{
    for (const auto& row : table)
        if (b == row[0])
            return row[1];

    return b;
}

/** The hold-time dial is stepped in quarters from 0 to 20; a few steps are nudged
    so the times the dial prints land on round values. b is compared for exact
    equality in single precision; the first match replaces it and ends the lookup. */
float applyHoldCorrection (float b) noexcept;

/** 100 ms .. 10 s over b = 0 .. 20 on a logarithmic scale: 100 * 100^(b / 20). */
double holdMsForStep (float b) noexcept;

/** The step 0..80 of a normalised time setting on its 80-step dial: x * 80 formed
    in single precision, then rounded half up (VU) or truncated (PPM). */
int eightyStepIndex (float x, bool roundToNearest) noexcept;

/** The normalised value of a step: step × 0.0125, in double precision. */
inline double eightyStepValue (int step) noexcept { return step * 0.0125; }

/** Quantises a normalised hold-type value to 80 steps, rounding (VU) or
    truncating (PPM), and returns the stepped normalised value (step × 0.0125)
    narrowed to float. */
float quantiseToEightySteps (float x, bool roundToNearest) noexcept;

/** The gain of the reference level 24x - 24 dB (-24 .. 0 dB) of a normalised
    reference setting x; the meters multiply their input by its inverse. */
double referenceGainForSetting (double x) noexcept;

/** 1 .. 10 consecutive samples for a normalised over count x. */
double overCountThresholdForSetting (float x) noexcept;

/** 0, 1/3, 2/3 or 1 for a normalised over reference x. */
double overReferenceModeForSetting (float x) noexcept;

/** Texts shown on the settings face. */
juce::String referenceText (double referenceGain);        // "-12.0dBFS"
juce::String referenceTextForDecibels (double decibels);  // the same text from the level in dB
juce::String secondsText (double milliseconds);           // "1.00s"
juce::String millisecondsText (double milliseconds);      // "300ms": the integer part of ms + 0.5
juce::String tenthMillisecondsText (double milliseconds); // "10.1ms": one decimal
} // namespace zdk
