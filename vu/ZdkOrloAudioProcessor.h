#pragma once

#include "InputConditioning.h"
#include "MeterDisplay.h"
#include "MeterProcessor.h"
#include "OrloSharedSettings.h"
#include "ProcessorSupport.h"
#include "RelaxedAtomic.h"
#include "VuMeterKernel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The stereo VU meter: passes its audio through, meters left/right or mid/side
    with VU ballistics, keeps a peak-hold value and counts overs per meter. The
    results stay in plain fields that the editor reads from its timer while it
    holds the callback lock; processBlock runs under the same lock.

    The ballistics settings are process-wide (orlo::SharedSettings). Each instance
    derives its filter tuning, hold length and hold fall from them with its own
    rate, and derives them again at the start of its next block when the meter
    type, integration or hold time changes anywhere in the process. The hold mode
    and the left/right or mid/side choice are the two host parameters. */
class ZdkOrloAudioProcessor : public zdk::MeterProcessor
{
public:
    enum ParameterIndex
    {
        lrmsParameter = 0,
        holdParameter = 1,
        numParameters = 2
    };

    static constexpr double restartedHoldMax = zdk::restartedHoldMax;

    ZdkOrloAudioProcessor();
    ~ZdkOrloAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // The two host parameters.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    /** Values that are not finite are ignored, others limited to 0..1. Setting Hold
        derives the hold mode and restarts both held maxima. */
    void setParameter (int index, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE


    //==============================================================================
    // The process-wide settings, addressed as the settings face does.
    /** Stores a normalised setting (index 0..7) and derives its working values. A
        changed meter type, integration or hold time reaches this instance at once
        (or at its next block, when one is running) and every other instance at
        its next block. */
    void setSharedSetting (float value, int settingIndex);
    /** The stored value of panel index 3..10. */
    float getSharedSetting (int panelIndex) const;
    /** The settings face's texts of panel indices 5, 6 and 8. */
    juce::String getSettingText (int panelIndex) const;
    /** Reads all eight settings from the registry in load order, then applies
        them here; values outside 0..1 take their replacements. The first instance
        of a process does this while it is constructed. It reads the store: call it
        without the callback lock. */
    void loadSharedSettings();

    //==============================================================================
    // Display operations: the editor's timer calls them while it holds the
    // callback lock. c is the elapsed fraction of the last block (>= 0).
    float getDisplayLevel (int meterIndex, float c)  { return display.getDisplayLevel (meterIndex, c); }
    float getDisplayHold (int meterIndex, float c)   { return display.getDisplayHold (meterIndex, c); }
    void resetHoldDisplays (float c)                 { display.resetHoldDisplays (c); }
    zdk::MeterDisplay& getMeterDisplay() noexcept    { return display; }

    float getHoldMode() const noexcept { return display.getHoldMode(); }
    float getLrmsParam() const noexcept { return lrmsParam; }
    float getHoldParam() const noexcept { return holdParam; }

    //==============================================================================
    /** Meter A (left or mid) and meter B (right or side). */
    using Meter = zdk::Meter<zdk::VuMeterKernel>;
    Meter meters[2];
    /** What the editor shows of them: the display fields of both meters and the
        last block's start time and length. */
    zdk::DisplayFollower<zdk::VuMeterKernel, 2> display;

    /** What this instance derived from the settings: filter tuning and its type,
        hold length (samples) and hold fall (per sample, double precision). Read
        it where processBlock cannot run, or under the callback lock. */
    using Ballistics = orlo::InstanceBallistics<double>;
    const Ballistics& getBallistics() const noexcept { return ballistics; }

private:
    void prepareMetering (double hostRate, double sampleRate) override;
    void releaseMetering() override;
    void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept override;

    void setHoldParameter (float x) noexcept;

    zdk::RelaxedAtomic<float> holdParam { 0.0f };
    zdk::RelaxedAtomic<float> lrmsParam { 0.0f };
    Ballistics ballistics;

    zdk::InputHighPass inputFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloAudioProcessor)
};
