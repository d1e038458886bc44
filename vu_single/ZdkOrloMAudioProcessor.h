#pragma once

#include "InputConditioning.h"
#include "ProcessorSupport.h"
#include "SettingsRegistry.h"
#include "SingleMeterProcessor.h"
#include "VuMeterKernel.h"

/** The single-meter VU: passes its audio through and drives one VU needle from
    both inputs, high-passed, rectified and averaged (so opposite polarities do not
    cancel), with the stereo VU's ballistics, peak hold and over counting. The
    results stay in plain fields that the editor reads from its timer while it
    holds the callback lock; processBlock runs under the same lock.

    The ballistics settings are this library's own process-wide set
    (orlom::sharedSettings), read from the stereo VU's registry key by every
    constructor and by loadSharedSettings, and never written. The hold mode is the
    one host parameter; choosing Infinity again keeps the maximum shown. */
class ZdkOrloMAudioProcessor : public zdk::SingleMeterProcessor<zdk::VuMeterKernel>
{
public:
    static constexpr double restartedHoldMax = zdk::restartedHoldMax;

    ZdkOrloMAudioProcessor();
    ~ZdkOrloMAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // The process-wide settings (orlom::sharedSettings).
    /** Stores a normalised setting (this edition's setting index 0..6) and derives
        its working values; setting the integration retunes this instance's
        ballistics. */
    void setSharedSetting (float value, int settingIndex);
    /** Reads all seven settings from the stereo VU's registry key, then applies
        them, values outside 0..1 replaced, and retunes this instance's ballistics.
        The other instances of the process meter with the new values from their
        next block; their filters keep their tuning until they retune themselves.
        It reads the store: call it without the callback lock. Returns true. */
    bool loadSharedSettings();

    /** Retunes the ballistics filters for the current meter type and integration
        time: at once when no block is running, otherwise before the next block
        meters. The caller never waits for the audio thread. */
    void updateBallistics();

    //==============================================================================
    /** Per-sample fall of the hold value after the hold time, kept in single
        precision in this edition. */
    float holdDecay = 0.0f;
    float holdSamples = 0.0f; // hold time in samples

private:
    void prepareMetering (double hostRate, double sampleRate) override;
    void releaseMetering() override;
    void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept override;

    void applySharedSettings (const zdk::LoadedSettings&);
    void retuneBallistics() noexcept; // with the callback lock held

    zdk::DeferredRetune retune;
    zdk::InputHighPass inputFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloMAudioProcessor)
};
