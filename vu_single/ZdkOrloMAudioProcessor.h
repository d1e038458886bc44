#pragma once

#include "InputConditioning.h"
#include "OrloSharedSettings.h"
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
    constructor and by loadSharedSettings, and never written. Each instance derives
    its filter tuning, hold length and hold fall from them with its own rate, and
    derives them again at the start of its next block when the meter type,
    integration or hold time changes anywhere in the process. The hold mode is the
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
        its working values. A changed meter type, integration or hold time reaches
        this instance at once (or at its next block, when one is running) and
        every other instance at its next block. */
    void setSharedSetting (float value, int settingIndex);
    /** Reads all seven settings from the stereo VU's registry key, then applies
        them, values outside 0..1 replaced. Every instance of the process meters
        with the new values from its next block, this one from now when no block
        runs. It reads the store: call it without the callback lock. Returns true. */
    bool loadSharedSettings();

    //==============================================================================
    /** What this instance derived from the settings: filter tuning and its type,
        hold length (samples) and hold fall (per sample, kept in single precision
        in this edition). Read it where processBlock cannot run, or under the
        callback lock. */
    using Ballistics = orlo::InstanceBallistics<float>;
    const Ballistics& getBallistics() const noexcept { return ballistics; }

private:
    void prepareMetering (double hostRate, double sampleRate) override;
    void releaseMetering() override;
    void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept override;

    void applySharedSettings (const zdk::LoadedSettings&);

    Ballistics ballistics;
    zdk::InputHighPass inputFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloMAudioProcessor)
};
