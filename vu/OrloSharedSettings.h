#pragma once

#include "RelaxedAtomic.h"
#include "SettingsRegistry.h"

#include <juce_core/juce_core.h>

namespace orlo
{
/** The VU ballistics settings: one set per loaded plug-in library, shared by every
    instance in the host process. Each setting keeps its normalised value (0..1, what
    controls, registry and accessors exchange) and beside it the working values the
    metering code reads. Written on the message thread, read by every instance's
    audio thread: all values are relaxed atomics. */
struct SharedSettings
{
    // Stored, normalised values (setting index order).
    zdk::RelaxedAtomic<float> meterType;      // below 0.5 type A, otherwise type B
    zdk::RelaxedAtomic<float> midAttenuation; // mid scale 1, 0.708 or 0.5
    zdk::RelaxedAtomic<double> reference;
    zdk::RelaxedAtomic<double> integration;
    zdk::RelaxedAtomic<double> backlight;
    zdk::RelaxedAtomic<float> holdTime; // stored quantised to 80 steps
    zdk::RelaxedAtomic<float> overCount;
    zdk::RelaxedAtomic<float> overReference;

    // Working values.
    zdk::RelaxedAtomic<double> referenceGain;
    zdk::RelaxedAtomic<double> inputGain;
    zdk::RelaxedAtomic<double> integrationMs;
    zdk::RelaxedAtomic<double> holdMs;
    zdk::RelaxedAtomic<double> overCountThreshold;
    zdk::RelaxedAtomic<double> overReferenceMode;
};

/** The process-wide set of this library. */
SharedSettings& sharedSettings() noexcept;

enum SettingIndex
{
    meterTypeSetting = 0,
    midAttenuationSetting,
    referenceSetting,
    integrationSetting,
    backlightSetting,
    holdTimeSetting,
    overCountSetting,
    overReferenceSetting,
    numSettings
};

/** Panel indices 3..10 address the same settings as setting indices 0..7. */
constexpr int panelIndexOffset = 3;

/** Stores a normalised value and derives that setting's working values. Values
    that are not finite and indices outside 0..7 change nothing. Returns true
    when the integration time was set (the caller retunes its ballistics). */
bool storeSetting (SharedSettings&, int settingIndex, float value) noexcept;

/** The stored value of panel index 3..10 (double values narrowed); 0 otherwise. */
float storedSetting (const SharedSettings&, int panelIndex) noexcept;

/** The texts of panel indices 5 (reference), 6 (integration) and 8 (hold time);
    an empty text for any other index. */
juce::String settingText (const SharedSettings&, int panelIndex);

/** The registry row of panel index 3..10, nullptr otherwise. */
const zdk::RegistrySettingRow* registryRow (int panelIndex) noexcept;

/** Registry access of one VU setting by panel index (no range test on reading). */
float readRegistrySetting (int panelIndex);
void writeRegistrySetting (int panelIndex, float value);

/** The order in which the settings are loaded and saved (panel indices):
    integration, reference, type, backlight, mid scale, hold, over count, over
    reference. Integration comes first so that the loading processor's
    ballistics are tuned while it loads. */
inline constexpr int storageOrder[numSettings] = { 6, 5, 3, 7, 4, 8, 9, 10 };

/** Writes all eight settings in the storage order, changed or not. */
void saveSharedSettings();
} // namespace orlo
