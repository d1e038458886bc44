#include "OrloSharedSettings.h"

#include "SettingsMath.h"

#include <cmath>

namespace orlo
{
SharedSettings& sharedSettings() noexcept
{
    static SharedSettings settings;
    return settings;
}

bool storeSetting (SharedSettings& s, int settingIndex, float value) noexcept
{
    if (! std::isfinite (value))
        return false;

    switch (settingIndex)
    {
        case meterTypeSetting:
            s.meterType = value;
            return false;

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

        case integrationSetting:
        {
            const double x = value;
            s.integration = x;
            // 200 steps over a factor of 32 around 300 ms (350.1 ms with the meter constant).
            s.integrationMs = std::pow (32.0, zdk::roundHalfUp (200.0 * x) / 200.0) * 53.0330086 * 1.167;
            return true;
        }

        case backlightSetting:
            s.backlight = (double) value;
            return false;

        case holdTimeSetting:
        {
            const auto stored = zdk::quantiseToEightySteps (value, true);
            s.holdTime = stored;
            const auto b = (float) (stored * 20.0f);
            s.holdMs = zdk::holdMsForStep (zdk::applyHoldCorrection (b));
            return false;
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

float storedSetting (const SharedSettings& s, int panelIndex) noexcept
{
    switch (panelIndex - panelIndexOffset)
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

const zdk::RegistrySettingRow* registryRow (int panelIndex) noexcept
{
    static constexpr zdk::RegistrySettingRow rows[numSettings] = {
        { "\\vuType", "0.5", 0.0f },
        { "\\vuM", "0.5", 0.5f },
        { "\\vuReference", "0.5", 0.5f },
        { "\\vuIntegration", "0.5", 0.5f },
        { "\\vuBacklit", "0.5", 0.5f },
        { "\\vuHold", "0.5", 0.5f },
        { "\\vuOver", "0.222", 0.222f },
        { "\\vuOverRef", "1.0", 1.0f },
    };

    const auto index = panelIndex - panelIndexOffset;
    return index >= 0 && index < numSettings ? &rows[index] : nullptr;
}

float readRegistrySetting (int panelIndex)
{
    if (auto* row = registryRow (panelIndex))
        return zdk::readRegistrySetting (zdk::registryKeys::vuSettings, *row);

    return 0.0f;
}

void writeRegistrySetting (int panelIndex, float value)
{
    if (auto* row = registryRow (panelIndex))
        zdk::writeRegistrySetting (zdk::registryKeys::vuSettings, *row, value);
}

void saveSharedSettings()
{
    const auto& s = sharedSettings();

    for (auto panelIndex : storageOrder)
        writeRegistrySetting (panelIndex, storedSetting (s, panelIndex));
}
} // namespace orlo
