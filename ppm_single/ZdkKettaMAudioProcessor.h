#pragma once

#include "InputConditioning.h"
#include "KettaSharedSettings.h"
#include "PpmMeterKernel.h"
#include "SettingsRegistry.h"
#include "SingleMeterProcessor.h"

/** The single-meter peak programme meter: passes its audio through and meters
    input channel 0 alone, high-passed, with the stereo PPM's ballistics (a
    one-pole rise set by the integration time, a one-pole fall set by the return
    time), a peak hold that holds for the hold time and then falls at the return
    rate, and over counting. Other channels pass unchanged and are never read. The
    results stay in plain fields that the editor reads from its timer while it
    holds the callback lock; processBlock runs under the same lock.

    The ballistics settings are this library's own process-wide set
    (kettam::sharedSettings), read from the stereo PPM's registry key by every
    constructor and by loadSharedSettings, and never written. Each instance derives
    its own per-sample coefficients from them with its own sample rate. The hold
    mode is the one host parameter; choosing Off or On restarts the hold from the
    current level. */
class ZdkKettaMAudioProcessor : public zdk::SingleMeterProcessor<zdk::PpmMeterKernel>
{
public:
    /** The rate-dependent coefficients of this instance. */
    using Ballistics = ketta::InstanceBallistics::Coefficients;

    ZdkKettaMAudioProcessor();
    ~ZdkKettaMAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // The process-wide settings (kettam::sharedSettings).
    /** Stores a normalised setting (setting index 0..5) and derives its working
        values; a changed time takes effect in this instance at once and in every
        other instance at its next block, each with its own rate. */
    void setSharedSetting (float value, int settingIndex);
    /** Reads all six settings from the stereo PPM's registry key, then applies
        them, values outside 0..1 or not finite replaced. It reads the store: call
        it without the callback lock. */
    void loadSharedSettings();

    double getPreparedRate() const noexcept { return ballistics.getRate(); }
    /** The coefficients this instance meters with (read them where processBlock
        cannot run, or under the callback lock). */
    const Ballistics& getBallistics() const noexcept { return ballistics.get(); }

private:
    void prepareMetering (double hostRate, double sampleRate) override;
    void releaseMetering() override;
    void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept override;

    void applySharedSettings (const zdk::LoadedSettings&);

    ketta::InstanceBallistics ballistics;
    zdk::InputHighPass inputFilters; // only the first one runs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkKettaMAudioProcessor)
};
