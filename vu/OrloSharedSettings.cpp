/*
 * Keeps the process-wide VU settings and turns each normalised value into the working values the
 * meters read. storeSetting is the write path: it stores the value, derives that setting's working
 * values and reports whether ballisticsGeneration was raised, which instances follow to retune.
 * storedSetting and settingText read the values back. The registry functions load and save through
 * stereoLayout, whose rows set the storage order. The last two helpers turn the hold and
 * integration times into per-sample terms at an instance's rate.
 */
#include "OrloSharedSettings.h"

#include "InputConditioning.h"
#include "SettingsMath.h"

#include <cmath>

namespace orlo
{
SharedSettings& sharedSettings() noexcept
{
    // A function-local static, so it is created once on first use, and that initialisation is
    // thread-safe.
    static SharedSettings settings;
    return settings;
}

bool storeSetting (SharedSettings& s, int settingIndex, float value) noexcept
{
    // Non-finite values are refused before anything is stored, so a NaN never reaches the working
    // values.
    if (! std::isfinite (value))
        return false;

    switch (settingIndex)
    {
        case meterTypeSetting:
        {
            // The instances follow the type the meter runs (A below 0.5), not every
            // move of the stored value.
            const auto wasTypeA = isTypeA (s.meterType.exchange (value));

            // Only a crossing of 0.5 counts: a move from 0.2 to 0.4 stays type A and raises
            // nothing, though the new value is still kept.
            if (wasTypeA == isTypeA (value))
                return false;

            s.ballisticsGeneration.raise();
            return true;
        }

        case midAttenuationSetting:
            s.midAttenuation = value;
            return false;

        case referenceSetting:
        {
            const double x = value;
            s.reference = x;
            const auto gain = zdk::referenceGainForSetting (x);
            s.referenceGain = gain;
            s.inputGain = 1.0 / gain;
            return false;
        }

        // Worked: x = 0.5 gives round(100) / 200 = 0.5, and 32^0.5 × 53.033 = 300 ms, × 1.167 =
        // 350.1 ms. x = 0 gives about 61.9 ms and x = 1 about 1980 ms.
        case integrationSetting:
        {
            const double x = value;
            s.integration = x;
            // 200 steps over a factor of 32 around 300 ms (350.1 ms with the meter constant).
            return s.ballisticsGeneration.store (s.integrationMs,
                                                 std::pow (32.0, zdk::roundHalfUp (200.0 * x) / 200.0) * 53.0330086 * 1.167);
        }

        case backlightSetting:
            s.backlight = (double) value;
            return false;

        case holdTimeSetting:
        {
            const auto stored = zdk::quantiseToEightySteps (value, true);
            s.holdTime = stored;
            const auto b = (float) (stored * 20.0f);
            return s.ballisticsGeneration.store (s.holdMs, zdk::holdMsForStep (zdk::applyHoldCorrection (b)));
        }

        case overCountSetting:
            s.overCount = value;
            s.overCountThreshold = zdk::overCountThresholdForSetting (value);
            return false;

        case overReferenceSetting:
            s.overReference = value;
            s.overReferenceMode = zdk::overReferenceModeForSetting (value);
            return false;

        default:
            return false;
    }
}

float storedSetting (const SharedSettings& s, int settingIndex) noexcept
{
    switch (settingIndex)
    {
        case meterTypeSetting:      return s.meterType;
        case midAttenuationSetting: return s.midAttenuation;
        case referenceSetting:      return (float) s.reference.get();
        case integrationSetting:    return (float) s.integration.get();
        case backlightSetting:      return (float) s.backlight.get();
        case holdTimeSetting:       return s.holdTime;
        case overCountSetting:      return s.overCount;
        case overReferenceSetting:  return s.overReference;
        default:                    return 0.0f;
    }
}

// Panel indices are turned back into setting indices, so panel 6 reads integration (3) and panel 8
// reads hold time (5).
juce::String settingText (const SharedSettings& s, int panelIndex)
{
    switch (panelIndex - panelIndexOffset)
    {
        case referenceSetting:   return zdk::referenceText (s.referenceGain);
        // 0.85689802913 = 1 / 1.167: the text shows the time without the meter constant.
        case integrationSetting: return zdk::millisecondsText (s.integrationMs * 0.85689802913);
        case holdTimeSetting:    return zdk::secondsText (s.holdMs);
        default:                 return {};
    }
}

// The array order, not the enum order, is the storage order used by every load and save.
const zdk::StoredSettingRow storedSettingRows[numSettings] = {
    { integrationSetting,    { "\\vuIntegration", "0.5", 0.5f } },
    { referenceSetting,      { "\\vuReference", "0.5", 0.5f } },
    { meterTypeSetting,      { "\\vuType", "0.5", 0.0f } },
    { backlightSetting,      { "\\vuBacklit", "0.5", 0.5f } },
    { midAttenuationSetting, { "\\vuM", "0.5", 0.5f } },
    { holdTimeSetting,       { "\\vuHold", "0.5", 0.5f } },
    { overCountSetting,      { "\\vuOver", "0.222", 0.222f } },
    { overReferenceSetting,  { "\\vuOverRef", "1.0", 1.0f } },
};

float readRegistrySetting (int panelIndex)
{
    return zdk::readRegistrySetting (stereoLayout, panelIndex);
}

void writeRegistrySetting (int panelIndex, float value)
{
    zdk::writeRegistrySetting (stereoLayout, panelIndex, value);
}

void saveSharedSettings()
{
    const auto& s = sharedSettings();
    // The lambda reads the live stored values at the moment of saving.
    zdk::saveRegistrySettings (stereoLayout, [&s] (int settingIndex) { return storedSetting (s, settingIndex); });
}

//==============================================================================
double holdSamplesAt (double holdMs, double sampleRate) noexcept
{
    // Worked: 1500 ms at 48000 Hz gives 72000 samples.
    return holdMs * 0.001 * sampleRate;
}

double holdDecayAt (double integrationMs, double sampleRate) noexcept
{
    const auto limitedRate = juce::jlimit (22050.0, 192000.0, sampleRate);
    // 0.0625 is 1/16 of the level. With N samples per integration time, (1 − d)^N = 0.0625, so
    // 350.1 ms at 48 kHz gives N ≈ 16805 and d ≈ 0.000165. A rate of 8000 Hz is treated as 22050
    // Hz.
    return 1.0 - std::pow (0.0625, 1.0 / (integrationMs * limitedRate * 0.001));
}
} // namespace orlo
