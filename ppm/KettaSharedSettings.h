#pragma once

#include "PpmMeterKernel.h"
#include "RelaxedAtomic.h"
#include "SettingsFollower.h"
#include "SettingsRegistry.h"

#include <juce_core/juce_core.h>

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

    /** Counts the changes of the three times, from which every instance derives
        its coefficients with its own rate. */
    zdk::SettingsGeneration timesGeneration;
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
    times are stored on their 80-step dial (truncated), and a time that changed
    raises timesGeneration. Values that are not finite and indices outside 0..6
    change nothing; other values are limited to 0..1. Returns true when a time
    changed. */
bool storeSetting (SharedSettings&, int settingIndex, float value) noexcept;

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
/** The rate-dependent coefficients one instance meters with. They are derived from
    the process-wide times with the instance's own rate, so instances that run at
    different rates in one process each keep their own ballistics, and derived
    again at the instance's next block when a time changes anywhere in the process. */
class InstanceBallistics
{
public:
    struct Coefficients
    {
        double attackCoef = 1.0;  // per-sample rise towards a higher input
        double releaseCoef = 0.0; // per-sample fall towards a lower input, and of the hold value
        double holdSamples = 0.0; // hold time in samples
    };

    /** The rate the instance was prepared with (until then the construction
        rate). */
    double getRate() const noexcept { return follower.getRate(); }

    /** Derives the coefficients from the current times at the instance's rate. */
    void derive (const SharedSettings& s) noexcept
    {
        follower.derive (s.timesGeneration, [&] { deriveFrom (s); });
    }

    /** Derives them now at the rate the instance is prepared with. */
    void prepare (double sampleRate, const SharedSettings& s) noexcept
    {
        follower.deriveAt (sampleRate, s.timesGeneration, [&] { deriveFrom (s); });
    }

    /** Derives them again when a time changed since they were last derived (the
        start of every block). */
    void follow (const SharedSettings& s) noexcept
    {
        follower.follow (s.timesGeneration, [&] { deriveFrom (s); });
    }

    /** A time was changed through this instance: follow at once when no block
        runs, otherwise the next block does it. Never waits for the audio thread. */
    void followNowIfIdle (const SharedSettings& s, const juce::CriticalSection& callbackLock) noexcept
    {
        follower.followNowIfIdle (s.timesGeneration, callbackLock, [&] { deriveFrom (s); });
    }

    const Coefficients& get() const noexcept { return coefficients; }

    /** What one block meters with: the coefficients, and the over settings read
        once, now, for the input gain the block uses. */
    zdk::PpmBlockSettings blockSettings (const SharedSettings&, double inputGain) const noexcept;

private:
    void deriveFrom (const SharedSettings&) noexcept;

    Coefficients coefficients;
    zdk::SettingsFollower follower;
};

//==============================================================================
using StoredSettingRow = zdk::StoredSettingRow;

/** The seven rows in the order every load reads them and every save writes them
    (panel indices 3 to 9 of the stereo edition). */
extern const StoredSettingRow storedSettingRows[numSettings];

/** The stereo edition's view of them: all seven, panel indices 3..9. */
inline constexpr zdk::SettingsLayout stereoLayout { zdk::registryKeys::ppmSettings, storedSettingRows, numSettings, -1,
                                                    panelIndexOffset };

/** The row of the value with this name (leading backslash included, letter case
    ignored as the registry does), nullptr when there is none. */
const StoredSettingRow* rowForValueName (const char* valueName) noexcept;

/** The row of the stereo edition's panel index 3..9, nullptr otherwise. */
const StoredSettingRow* rowForPanelIndex (int panelIndex) noexcept;

/** Registry access of one PPM setting by the stereo edition's panel index, without
    a range test on reading; other panel indices read 0 and write nothing. */
float readRegistrySetting (int panelIndex);
void writeRegistrySetting (int panelIndex, float value);

/** Writes all seven settings in the save order, changed or not. */
bool saveSharedSettings();
} // namespace ketta
