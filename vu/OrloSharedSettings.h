#pragma once

#include "InputConditioning.h"
#include "RelaxedAtomic.h"
#include "SettingsFollower.h"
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

    /** Counts the changes of the meter type (A or B), the integration time and
        the hold time, from which every instance derives its filter tuning, hold
        length and hold fall. */
    zdk::SettingsGeneration ballisticsGeneration;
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

/** Stores a normalised value and derives that setting's working values. A change
    of the meter type (A or B), the integration time or the hold time raises
    ballisticsGeneration. Values that are not finite and indices outside 0..7
    change nothing. Returns true when the generation was raised (the instance it
    was set through then follows at once). */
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
inline bool isTypeA (float meterType) noexcept { return meterType < 0.5f; }

/** The hold time in samples at the rate the instance was prepared with. */
double holdSamplesAt (double holdMs, double sampleRate) noexcept;

/** The per-sample fall of the hold value after the hold time: 24 dB in one
    integration time, at the rate limited to 22050 .. 192000 Hz. */
double holdDecayAt (double integrationMs, double sampleRate) noexcept;

/** What one VU instance derives from the process-wide settings with its own rate:
    the tuning of its ballistics filters and the meter type they are tuned for,
    whose calibration its blocks apply, so filters and calibration always belong
    to one type; its hold length; and its hold fall, kept as Decay (double in the
    stereo edition, single precision in the single-meter one).

    Derived when the instance is constructed and prepared, at once by the instance
    through which the meter type, integration or hold time was changed (when no
    block runs), and by every instance at the start of its next block after such
    a change anywhere in the process. Never otherwise: a filter design restarts
    the filters' anti-denormal offsets, so a needless retune would move the
    readings' last bits. */
template <typename Decay>
class InstanceBallistics
{
public:
    /** The rate the instance was prepared with (until then the construction
        rate), not limited. */
    double getRate() const noexcept { return follower.getRate(); }

    /** Derives now, retuning every needle of meters (each has tune (VuTuning)). */
    template <typename Meters>
    void derive (const SharedSettings& s, Meters& meters) noexcept
    {
        follower.derive (s.ballisticsGeneration, [&] { deriveFrom (s, meters); });
    }

    /** Derives now at the rate the instance is prepared with. */
    template <typename Meters>
    void prepare (double sampleRate, const SharedSettings& s, Meters& meters) noexcept
    {
        follower.deriveAt (sampleRate, s.ballisticsGeneration, [&] { deriveFrom (s, meters); });
    }

    /** Derives again when the settings changed since the last derive (the start of
        every block). */
    template <typename Meters>
    void follow (const SharedSettings& s, Meters& meters) noexcept
    {
        follower.follow (s.ballisticsGeneration, [&] { deriveFrom (s, meters); });
    }

    /** A change was made through this instance: follow at once when no block
        runs, otherwise its next block does. Never waits for the audio thread. */
    template <typename Meters>
    void followNowIfIdle (const SharedSettings& s, Meters& meters, const juce::CriticalSection& callbackLock) noexcept
    {
        follower.followNowIfIdle (s.ballisticsGeneration, callbackLock, [&] { deriveFrom (s, meters); });
    }

    bool isTunedForTypeA() const noexcept { return tunedForTypeA; }
    float getHoldSamples() const noexcept { return holdSamples; }
    Decay getHoldDecay() const noexcept   { return holdDecay; }

    /** What one block meters with: the calibration of the type the filters are
        tuned for, this instance's hold length and fall, and the other settings
        read once, now. */
    zdk::VuBlockSettings blockSettings (const SharedSettings& s) const noexcept
    {
        const auto inputGain = s.inputGain.get();
        return { zdk::vuCalibration (tunedForTypeA), inputGain,
                 zdk::overThreshold (s.overReferenceMode, inputGain, zdk::vuReferenceOverLevel),
                 s.overCountThreshold, holdSamples, (double) holdDecay };
    }

private:
    template <typename Meters>
    void deriveFrom (const SharedSettings& s, Meters& meters) noexcept
    {
        // One read of each setting: the tuning and the calibration come from the
        // same meter type, the tuning and the hold fall from the same time.
        const auto typeA = isTypeA (s.meterType.get());
        const auto integrationMs = s.integrationMs.get();
        const auto tuning = zdk::VuTuning::forType (typeA, integrationMs);

        for (auto& m : meters)
            m.tune (tuning);

        tunedForTypeA = typeA;
        holdSamples = (float) holdSamplesAt (s.holdMs, getRate());
        holdDecay = (Decay) holdDecayAt (integrationMs, getRate());
    }

    bool tunedForTypeA = false;
    float holdSamples = 0.0f;
    Decay holdDecay = 0;
    zdk::SettingsFollower follower;
};
} // namespace orlo
