/*
 * Keeps the process-wide PPM settings and turns each normalised value into the working values the
 * meters read: reference gains, the three times in milliseconds and the over thresholds.
 * storeSetting writes a setting, and storedSetting and settingText read it back. When storeSetting
 * reports a changed time, InstanceBallistics derives its attack, release and hold coefficients
 * again at its own rate. The row table and stereoLayout tie setting indices to registry value
 * names for loading and saving.
 */
#include "KettaSharedSettings.h"

#include "InputConditioning.h"
#include "SettingsMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ketta
{
SharedSettings& sharedSettings() noexcept
{
    // A function-local static, built on the first call, that every instance in the process shares.
    static SharedSettings settings;
    return settings;
}

namespace
{
    /** The stored step of a time setting and the quarter step 0 .. 20 it stands for. */
    struct TimeStep
    {
        double stored;
        float quarter;
    };

    // The quarter step is the stored value times 20, so a stored 0.5 stands for quarter 10.
    TimeStep timeStep (float x) noexcept
    {
        const auto stored = zdk::eightyStepValue (zdk::eightyStepIndex (x, false));
        return { stored, (float) (stored * 20.0) };
    }
} // namespace

bool storeSetting (SharedSettings& s, int settingIndex, float value) noexcept
{
    // Rejected before the clamp, because jlimit would pass a NaN through unchanged.
    if (! std::isfinite (value))
        return false;

    const auto x = juce::jlimit (0.0f, 1.0f, value);

    switch (settingIndex)
    {
        case referenceSetting:
        {
            s.reference = (double) x;
            // Both gains come from one call, so they stay reciprocals: a reference gain of 2
            // stores an input gain of 0.5.
            const auto gain = zdk::referenceGainForSetting (x);
            s.referenceGain = gain;
            s.inputGain = 1.0 / gain;
            break;
        }

        case integrationSetting:
        {
            const auto step = timeStep (x);
            s.integration = step.stored;
            // The result of timesGeneration.store is returned so the caller learns whether a time
            // changed; the other settings fall through to false.
            return s.timesGeneration.store (s.integrationMs, integrationMsForStep (applyIntegrationCorrection (step.quarter)));
        }

        case holdTimeSetting:
        {
            const auto step = timeStep (x);
            s.holdTime = step.stored;
            return s.timesGeneration.store (s.holdMs, zdk::holdMsForStep (zdk::applyHoldCorrection (step.quarter)));
        }

        case returnTimeSetting:
        {
            // The return dial shares the hold dial's scale and its corrections.
            const auto step = timeStep (x);
            s.returnTime = step.stored;
            return s.timesGeneration.store (s.returnMs, zdk::holdMsForStep (zdk::applyHoldCorrection (step.quarter)));
        }

        case overCountSetting:
            s.overCount = x;
            s.overCountThreshold = zdk::overCountThresholdForSetting (x);
            break;

        case overReferenceSetting:
            s.overReference = x;
            s.overReferenceMode = zdk::overReferenceModeForSetting (x);
            break;

        case midAttenuationSetting:
            s.midAttenuation = (double) x;
            break;

        default:
            break;
    }

    return false;
}

float storedSetting (const SharedSettings& s, int settingIndex) noexcept
{
    switch (settingIndex)
    {
        case referenceSetting:      return (float) s.reference.get();
        case integrationSetting:    return (float) s.integration.get();
        case holdTimeSetting:       return (float) s.holdTime.get();
        case returnTimeSetting:     return (float) s.returnTime.get();
        case overCountSetting:      return s.overCount;
        case overReferenceSetting:  return s.overReference;
        case midAttenuationSetting: return (float) s.midAttenuation.get();
        default:                    return 0.0f;
    }
}

juce::String settingText (const SharedSettings& s, int panelIndex)
{
    // Shifted back by panelIndexOffset, so panel 3 becomes setting 0 (reference) and panel 6
    // becomes setting 3 (return time).
    switch (panelIndex - panelIndexOffset)
    {
        case referenceSetting:
            // The level is rounded to single precision before it is printed.
            return zdk::referenceTextForDecibels ((float) juce::Decibels::gainToDecibels (s.referenceGain.get(), -100.0));

        case integrationSetting: return zdk::tenthMillisecondsText (s.integrationMs);
        case holdTimeSetting:    return zdk::secondsText (s.holdMs);
        case returnTimeSetting:  return zdk::secondsText (s.returnMs);
        default:                 return {};
    }
}

//==============================================================================
float applyIntegrationCorrection (float e) noexcept
{
    // Each row pairs an exact quarter step with its replacement; quarter 12, for instance, becomes
    // 11.73.
    static constexpr float table[][2] = {
        { 1.75f, 1.6f },    { 2.0f, 1.7f },    { 6.0f, 6.25f },   { 6.25f, 6.4f },   { 8.0f, 8.095f },
        { 10.0f, 10.4f },   { 10.25f, 10.45f }, { 10.5f, 10.6f },  { 11.75f, 11.6f }, { 12.0f, 11.73f },
        { 14.0f, 14.12f },  { 16.0f, 16.09f }, { 18.0f, 18.47f }, { 18.25f, 18.5f }, { 18.5f, 18.65f },
    };

    return zdk::correctedStep (table, e);
}

double integrationMsForStep (float e) noexcept
{
    // The exponent is rounded to float before the power: e = 0 gives 0 ms, e = 10 gives about 9.05
    // ms and e = 20 gives 100 ms.
    const auto exponent = (float) (e * 0.05);
    return std::pow (101.0, (double) exponent) - 1.0;
}

double attackCoefficient (double integrationMs, double sampleRate) noexcept
{
    // The negated test also sends a NaN time to the instant coefficient and keeps the division
    // below away from zero.
    if (! (integrationMs > 0.05))
        return 1.0;

    // At 48 kHz and 10 ms the rise spans 480 samples, so the coefficient is 1 - 0.01^(1/480),
    // about 0.0095.
    return 1.0 - std::pow (0.01, 1.0 / (integrationMs * sampleRate * 0.001));
}

double releaseCoefficient (double returnMs, double sampleRate) noexcept
{
    // At 48 kHz and 1000 ms the coefficient is 1 - 0.0625^(1/48000), about 5.8e-5 per sample.
    return 1.0 - std::pow (0.0625, 1.0 / (returnMs * sampleRate * 0.001));
}

double holdLengthInSamples (double holdMs, double sampleRate) noexcept
{
    return holdMs * 0.001 * sampleRate;
}

//==============================================================================
void InstanceBallistics::deriveFrom (const SharedSettings& s) noexcept
{
    // The follower's rate is used, so the coefficients fit this instance's sample rate rather than
    // that of the instance that changed the time.
    const auto rate = getRate();
    coefficients.attackCoef = attackCoefficient (s.integrationMs, rate);
    coefficients.releaseCoef = releaseCoefficient (s.returnMs, rate);
    coefficients.holdSamples = holdLengthInSamples (s.holdMs, rate);
}

zdk::PpmBlockSettings InstanceBallistics::blockSettings (const SharedSettings& s, double inputGain) const noexcept
{
    // The over threshold is worked out per block from the current mode and the block's input gain.
    return { zdk::overThreshold (s.overReferenceMode, inputGain, zdk::ppmReferenceOverLevel),
             s.overCountThreshold, coefficients.attackCoef, coefficients.releaseCoef, coefficients.holdSamples };
}

//==============================================================================
const StoredSettingRow storedSettingRows[numSettings] = {
    { referenceSetting,      { "\\kettaReference", "0.5", 0.5f } },
    { integrationSetting,    { "\\kettaIntegration", "0.52", 0.52f } },
    { holdTimeSetting,       { "\\kettaHold", "0.5", 0.5f } },
    { returnTimeSetting,     { "\\kettaReturn", "0.5", 0.5f } },
    { overCountSetting,      { "\\kettaOver", "0.222", 0.222f } },
    { overReferenceSetting,  { "\\kettaOverReference", "0.0", 0.0f } },
    { midAttenuationSetting, { "\\kettaMS", "0.5", 0.5f } },
};

// A linear scan over the seven rows that compares names as ASCII, ignoring case.
const StoredSettingRow* rowForValueName (const char* valueName) noexcept
{
    if (valueName == nullptr)
        return nullptr;

    for (const auto& row : storedSettingRows)
        if (juce::CharacterFunctions::compareIgnoreCase (juce::CharPointer_ASCII (row.registry.valueName),
                                                         juce::CharPointer_ASCII (valueName)) == 0)
            return &row;

    return nullptr;
}

const StoredSettingRow* rowForPanelIndex (int panelIndex) noexcept
{
    return stereoLayout.rowForPanelIndex (panelIndex);
}

float readRegistrySetting (int panelIndex)
{
    return zdk::readRegistrySetting (stereoLayout, panelIndex);
}

void writeRegistrySetting (int panelIndex, float value)
{
    zdk::writeRegistrySetting (stereoLayout, panelIndex, value);
}

bool saveSharedSettings()
{
    const auto& s = sharedSettings();
    // Each value is read through storedSetting at the moment it is written.
    zdk::saveRegistrySettings (stereoLayout, [&s] (int settingIndex) { return storedSetting (s, settingIndex); });
    return true;
}
} // namespace ketta
