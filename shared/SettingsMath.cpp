/*
 * Turns normalised 0..1 settings into what the meters use (hold times, 80-step dial positions,
 * reference gains, over thresholds) and formats the settings face's texts. Each function stands
 * alone; the texts use juce::Decibels::toString as a fixed-decimal formatter and strip its sign
 * and dB suffix.
 */
#include "SettingsMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zdk
{
float applyHoldCorrection (float b) noexcept
{
    static constexpr float table[][2] = {
        { 1.75f, 1.6f },   { 2.0f, 1.7f },    { 5.75f, 5.6f },   { 6.0f, 5.7f },    { 8.0f, 8.155f },
        { 11.75f, 11.6f }, { 12.0f, 11.76f }, { 14.0f, 14.47f }, { 14.25f, 14.52f }, { 14.5f, 14.6f },
        { 16.0f, 16.025f }, { 18.0f, 18.451f }, { 18.25f, 18.5f }, { 18.5f, 18.6f },
    };

    return correctedStep (table, b);
}

double holdMsForStep (float b) noexcept
{
    // The exponent is rounded to single precision before pow; b = 10 gives 0.5, so 100 * 100^0.5 =
    // 1000 ms.
    const auto exponent = (float) (b * 0.05);
    return 100.0 * std::pow (100.0, (double) exponent);
}

int eightyStepIndex (float x, bool roundToNearest) noexcept
{
    // Converting a float outside the range of int is undefined; no caller passes
    // one, but a damaged value must not become one.
    auto scaled = (float) (x * 80.0f);
    scaled = std::isnan (scaled) ? 0.0f : juce::jlimit (-1.0e9f, 1.0e9f, scaled);
    // Truncation drops the fraction: a scaled 40.6 gives 41 when rounded but 40 when truncated.
    return roundToNearest ? roundHalfUp (scaled) : (int) scaled;
}

float quantiseToEightySteps (float x, bool roundToNearest) noexcept
{
    return (float) eightyStepValue (eightyStepIndex (x, roundToNearest));
}

double referenceGainForSetting (double x) noexcept
{
    // The 0.05 is single precision on purpose: every edition's levels use it.
    return std::pow (10.0, (24.0 * x - 24.0) * (double) 0.05f);
}

double overCountThresholdForSetting (float x) noexcept
{
    // x = 0.5: 4.5 rounds up to 5, so 6 samples; x = 0 gives 1 and x = 1 gives 10.
    return (double) (roundHalfUp (9.0 * (double) x) + 1);
}

double overReferenceModeForSetting (float x) noexcept
{
    // x = 0.5: 1.5 rounds up to 2, giving 2/3.
    return roundHalfUp (3.0 * (double) x) / 3.0;
}

juce::String referenceText (double referenceGain)
{
    return referenceTextForDecibels (juce::Decibels::gainToDecibels (referenceGain, -100.0));
}

juce::String referenceTextForDecibels (double decibels)
{
    // -12 dB prints as "-12.0 dB" and becomes "-12.0dBFS"; a positive level loses its plus sign.
    return juce::Decibels::toString (decibels, 1, -100.0)
               .trimCharactersAtStart ("+")
               .trimCharactersAtEnd (" dB")
           + "dBFS";
}

juce::String secondsText (double milliseconds)
{
    // 1000 ms prints as "+1.00 dB", which becomes "1.00s".
    return juce::Decibels::toString (milliseconds * 0.001f, 2, -100.0)
               .trimCharactersAtEnd (" dB")
               .trimCharactersAtStart ("+")
           + "s";
}

juce::String millisecondsText (double milliseconds)
{
    return juce::String (roundHalfUp (milliseconds)) + "ms";
}

juce::String tenthMillisecondsText (double milliseconds)
{
    return juce::Decibels::toString (milliseconds, 1, -100.0)
               .trimCharactersAtEnd (" dB")
               .trimCharactersAtStart ("+")
           + "ms";
}
} // namespace zdk
