#pragma once

#include "RelaxedAtomic.h"
#include "SettingsRegistry.h"
#include "VuMeterKernel.h"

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

/** The stored value of setting index 0..7 (double values narrowed); 0 otherwise. */
float storedSetting (const SharedSettings&, int settingIndex) noexcept;

/** The texts of panel indices 5 (reference), 6 (integration) and 8 (hold time);
    an empty text for any other index. */
juce::String settingText (const SharedSettings&, int panelIndex);

//==============================================================================
/** The VU settings in the order every load reads them and every save writes them:
    integration, reference, type, backlight, mid scale, hold, over count, over
    reference. Integration comes first so that the loading processor's ballistics
    are tuned while it loads. */
extern const zdk::StoredSettingRow storedSettingRows[numSettings];

/** The stereo edition's view of them: all eight, panel indices 3..10. */
inline constexpr zdk::SettingsLayout stereoLayout { zdk::registryKeys::vuSettings, storedSettingRows, numSettings, -1,
                                                    panelIndexOffset };

/** Registry access of one VU setting by the stereo edition's panel index (no range
    test on reading). */
float readRegistrySetting (int panelIndex);
void writeRegistrySetting (int panelIndex, float value);

/** Writes all eight settings in the storage order, changed or not. */
void saveSharedSettings();

//==============================================================================
// What an instance of either VU edition derives from the settings.

/** Below 0.5 the meter type is A, otherwise B. */
inline bool isTypeA (const SharedSettings& s) noexcept { return s.meterType.get() < 0.5f; }

/** The ballistics tuning of the stored meter type and integration time. */
inline zdk::VuTuning ballisticsTuning (const SharedSettings& s) noexcept
{
    return zdk::VuTuning::forType (isTypeA (s), s.integrationMs.get());
}

/** The hold time in samples at the host's rate. */
double holdSamplesAt (const SharedSettings&, double sampleRate) noexcept;

/** The per-sample fall of the hold value after the hold time: 24 dB in one
    integration time, at the rate limited to 22050 .. 192000 Hz. */
double holdDecayAt (const SharedSettings&, double sampleRate) noexcept;

/** What one block meters with: the settings read once, now, and the instance's
    hold length and fall. */
zdk::VuBlockSettings blockSettings (const SharedSettings&, double holdSamples, double holdDecay) noexcept;
} // namespace orlo
