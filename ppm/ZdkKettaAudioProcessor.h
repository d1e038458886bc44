#pragma once

#include "InputConditioning.h"
#include "KettaSharedSettings.h"
#include "MeterDisplay.h"
#include "MeterProcessor.h"
#include "PpmMeterKernel.h"
#include "RelaxedAtomic.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The stereo peak programme meter: passes its audio through, meters left/right or
    mid/side with PPM ballistics (a one-pole rise set by the integration time, a
    one-pole fall set by the return time), keeps a peak-hold value that holds for the
    hold time and then falls at the return rate, and counts overs per meter. The
    results stay in plain fields that the editor reads from its timer while it holds
    the callback lock; processBlock runs under the same lock.

    The ballistics settings are process-wide (ketta::SharedSettings), kept in
    milliseconds; each instance derives its own per-sample coefficients from them
    with its own sample rate, and derives them again at the start of the next block
    when a time changes anywhere in the process. The hold mode and the left/right or
    mid/side choice are the two host parameters. */
class ZdkKettaAudioProcessor : public zdk::MeterProcessor
{
public:
    enum ParameterIndex
    {
        holdParameter = 0,
        lrmsParameter = 1,
        numParameters = 2
    };

    /** The rate-dependent coefficients of this instance. */
    using Ballistics = ketta::InstanceBallistics::Coefficients;

    static constexpr double restartedHoldMax = zdk::restartedHoldMax;

    ZdkKettaAudioProcessor();
    ~ZdkKettaAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // The two host parameters: 0 Hold, 1 LR/MS.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    /** Values that are not finite are ignored, others limited to 0..1. Setting Hold
        to Off or On restarts both holds from the current levels. */
    void setParameter (int index, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE


    //==============================================================================
    // The process-wide settings.
    /** Stores a normalised setting (setting index 0..6) and derives its working
        values; a changed time takes effect in this instance at once and in every
        other instance at its next block, each with its own rate. */
    void setSharedSetting (float value, int settingIndex);
    /** The stored value of setting index 0..6. */
    float getSharedSetting (int settingIndex) const;
    /** The settings face's texts of panel indices 3 to 6. */
    juce::String getSettingText (int panelIndex) const;
    /** Reads all seven settings from the registry in load order, then applies them
        here; values outside 0..1 or not finite take their replacements. The first
        instance of a process does this while it is constructed. It reads the store:
        call it without the callback lock. */
    void loadSharedSettings();

    //==============================================================================
    // Display operations: the editor's timer calls them while it holds the
    // callback lock. c is the elapsed fraction of the last block (>= 0).
    float getDisplayLevel (int meterIndex, float c)  { return display.getDisplayLevel (meterIndex, c); }
    float getDisplayHold (int meterIndex, float c)   { return display.getDisplayHold (meterIndex, c); }
    void resetHoldDisplays()                         { display.resetHoldDisplays (0.0f); }
    zdk::MeterDisplay& getMeterDisplay() noexcept    { return display; }

    float getHoldMode() const noexcept { return display.getHoldMode(); }
    double getLrmsParam() const noexcept { return lrmsParam; }
    float getHoldParam() const noexcept { return holdParam; }
    double getPreparedRate() const noexcept { return ballistics.getRate(); }
    /** The coefficients this instance meters with (read them where processBlock
        cannot run, or under the callback lock). */
    const Ballistics& getBallistics() const noexcept { return ballistics.get(); }

    //==============================================================================
    /** Meter A (left or mid) and meter B (right or side). */
    using Meter = zdk::Meter<zdk::PpmMeterKernel>;
    Meter meters[2];
    /** What the editor shows of them: the display fields of both meters and the
        last block's start time and length. */
    zdk::DisplayFollower<zdk::PpmMeterKernel, 2> display;

private:
    void prepareMetering (double hostRate, double sampleRate) override;
    void releaseMetering() override;
    void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept override;

    zdk::RelaxedAtomic<double> lrmsParam { 0.0 };
    zdk::RelaxedAtomic<double> lrmsMode { 0.0 };
    zdk::RelaxedAtomic<float> holdParam { 0.0f };

    ketta::InstanceBallistics ballistics;

    zdk::InputHighPass inputFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkKettaAudioProcessor)
};
