#pragma once

#include "RelaxedAtomic.h"
#include "SettingsRegistry.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace ketta
{
/** The PPM ballistics settings: one set per loaded plug-in library, shared by every
    instance in the host process. Each setting keeps its normalised value (0..1, what
    controls, registry and accessors exchange) and beside it the working values the
    metering code reads. Written on the message thread, read by every instance's
    audio thread: all values are atomics.

    The times are kept here in milliseconds only. The coefficients that depend on
    the sample rate (attack, release, hold length in samples) belong to each
    processor, derived with its own rate, so instances that run at different rates
    in one process each keep their own ballistics. */
struct SharedSettings
{
    // Stored, normalised values (setting index order).
    zdk::RelaxedAtomic<double> reference;
    zdk::RelaxedAtomic<double> integration; // stored quantised to 80 steps
    zdk::RelaxedAtomic<double> holdTime;    // stored quantised to 80 steps
    zdk::RelaxedAtomic<double> returnTime;  // stored quantised to 80 steps
    zdk::RelaxedAtomic<float> overCount;
    zdk::RelaxedAtomic<float> overReference;
    zdk::RelaxedAtomic<double> midAttenuation; // mid scale 0.5 from 0.6 on, 0.708 from 0.3 on, else 1

    // Working values.
    zdk::RelaxedAtomic<double> referenceGain;
    zdk::RelaxedAtomic<double> inputGain;
    zdk::RelaxedAtomic<double> integrationMs;
    zdk::RelaxedAtomic<double> holdMs;
    zdk::RelaxedAtomic<double> returnMs;
    zdk::RelaxedAtomic<double> overCountThreshold;
    zdk::RelaxedAtomic<double> overReferenceMode;

    /** Counts the changes of the three times. It is raised (release) after the new
        time is stored, so a processor that reads it (acquire) and then the times
        derives its coefficients from times at least that new, and compares it at
        the start of every block to notice a change made anywhere in the process. */
    std::atomic<std::uint32_t> timesGeneration { 0 };
};

/** The process-wide set of this library. */
SharedSettings& sharedSettings() noexcept;

enum SettingIndex
{
    referenceSetting = 0,
    integrationSetting,
    holdTimeSetting,
    returnTimeSetting,
    overCountSetting,
    overReferenceSetting,
    midAttenuationSetting,
    numSettings
};

/** Panel indices 3..9 address the same settings as setting indices 0..6. */
constexpr int panelIndexOffset = 3;

/** Stores a normalised value and derives that setting's working values; the three
    times are stored on their 80-step dial (truncated) and raise timesGeneration.
    Values that are not finite and indices outside 0..6 change nothing; other
    values are limited to 0..1. */
void storeSetting (SharedSettings&, int settingIndex, float value) noexcept;

/** The stored value of setting index 0..6 narrowed to float; 0 otherwise. */
float storedSetting (const SharedSettings&, int settingIndex) noexcept;

/** The texts of panel indices 3 (reference), 4 (integration), 5 (hold time) and
    6 (return time); an empty text for any other index. */
juce::String settingText (const SharedSettings&, int panelIndex);

//==============================================================================
/** The integration dial is stepped in quarters e = 0 .. 20; a few steps are nudged
    so the times the dial prints land on round values. e is compared for exact
    equality in single precision; the first match replaces it and ends the lookup. */
float applyIntegrationCorrection (float e) noexcept;

/** 0 .. 100 ms over e = 0 .. 20: 101^(e / 20) - 1. */
double integrationMsForStep (float e) noexcept;

/** Per-sample rise of the reading: a step reaches 99 % of its height in
    integrationMs. 1 (the reading follows the input at once) for 0.05 ms and less. */
double attackCoefficient (double integrationMs, double sampleRate) noexcept;

/** Per-sample fall of the reading: it drops by the factor 16 (24.1 dB) in returnMs. */
double releaseCoefficient (double returnMs, double sampleRate) noexcept;

/** The hold time in samples. */
double holdLengthInSamples (double holdMs, double sampleRate) noexcept;

//==============================================================================
/** One stored setting: which setting it is, and its registry row. */
struct StoredSettingRow
{
    SettingIndex setting;
    zdk::RegistrySettingRow registry;
};

/** The seven rows in the order every load reads them and every save writes them
    (panel indices 3 to 9). */
extern const StoredSettingRow storedSettingRows[numSettings];

/** The row of the value with this name (leading backslash included, letter case
    ignored as the registry does), nullptr when there is none. */
const StoredSettingRow* rowForValueName (const char* valueName) noexcept;

/** The row of panel index 3..9, nullptr otherwise. */
const StoredSettingRow* rowForPanelIndex (int panelIndex) noexcept;

/** Registry access of one PPM setting by panel index, without a range test on
    reading; other panel indices read 0 and write nothing. */
float readRegistrySetting (int panelIndex);
void writeRegistrySetting (int panelIndex, float value);

/** Writes all seven settings in the save order, changed or not. */
bool saveSharedSettings();
} // namespace ketta
