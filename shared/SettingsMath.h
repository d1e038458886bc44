#pragma once

#include <juce_core/juce_core.h>

namespace zdk
{
/** Rounds a non-negative y to the nearest integer, halves upward: int (y + 0.5).
    Discrete choices of every setting are derived this way. */
inline int roundHalfUp (double y) noexcept { return (int) (y + 0.5); }

/** The hold-time dial is stepped in quarters from 0 to 20; a few steps are nudged
    so the times the dial prints land on round values. b is compared for exact
    equality in single precision; the first match replaces it and ends the lookup. */
float applyHoldCorrection (float b) noexcept;

/** 100 ms .. 10 s over b = 0 .. 20 on a logarithmic scale: 100 * 100^(b / 20). */
double holdMsForStep (float b) noexcept;

/** Quantises a normalised hold-type value to 80 steps, rounding (VU) or
    truncating (PPM), and returns the stepped normalised value (step × 0.0125). */
float quantiseToEightySteps (float x, bool roundToNearest) noexcept;

/** Texts shown on the settings face. */
juce::String referenceText (double referenceGain);   // "-12.0dBFS"
juce::String secondsText (double milliseconds);      // "1.00s"
juce::String millisecondsText (double milliseconds); // "300ms": the integer part of ms + 0.5
} // namespace zdk
