#pragma once

#include "BiquadFilter.h"
#include "MeterProcessor.h"
#include "RelaxedAtomic.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The stereo VU meter: passes its audio through, meters left/right or mid/side
    with VU ballistics, keeps a peak-hold value and counts overs per meter. The
    results stay in plain fields that the editor reads from its timer while it
    holds the callback lock; processBlock runs under the same lock.

    The ballistics settings are process-wide (orlo::SharedSettings); the hold mode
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

    /** The values the editor turns into needle positions. Written by the audio
        thread (the prev values at the start of each block), read and partly
        written by the editor under the callback lock. */
    struct Meter
    {
        float level = 0.0f;        // ballistics output
        float prevLevel = 0.0f;    // level at the start of the last block
        float displayLevel = 0.0f; // last result of getDisplayLevel
        float holdLevel = 0.0f;    // peak-hold value
        float holdCounter = 0.0f;  // samples since holdLevel was last raised
        float prevHold = 0.0f;     // holdLevel at the start of the last block
        float displayHold = 0.0f;  // last result of getDisplayHold
        /** Running maximum shown in hold mode Infinity; restartedHoldMax marks a
            maximum that starts again. The host's thread restarts it through the
            Hold parameter without the callback lock, hence atomic. */
        zdk::RelaxedAtomic<double> holdMax { 0.0 };
        /** Consecutive samples at or above the over threshold; a run that reached
            the over count stays until the editor takes it. */
        double overCounter = 0.0;
    };

    static constexpr double restartedHoldMax = -0.05;

    ZdkOrloAudioProcessor();
    ~ZdkOrloAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;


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


    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The process-wide settings, addressed as the settings face does.
    /** Stores a normalised setting (index 0..7) and derives its working values;
        setting the integration retunes this instance's ballistics at once. */
    void setSharedSetting (float value, int settingIndex);
    /** The stored value of panel index 3..10. */
    float getSharedSetting (int panelIndex) const;
    /** The settings face's texts of panel indices 5, 6 and 8. */
    juce::String getSettingText (int panelIndex) const;
    /** Reads all eight settings from the registry in load order and applies them
        here; values outside 0..1 take their replacements. The first instance of a
        process does this while it is constructed. */
    void loadSharedSettings();

    //==============================================================================
    // Display operations: the editor's timer calls them while it holds the
    // callback lock. c is the elapsed fraction of the last block (>= 0).
    float getDisplayLevel (int meterIndex, float c);
    float getDisplayHold (int meterIndex, float c);
    void resetHoldDisplays (float c);

    /** Retunes the four ballistics filters for the current meter type and
        integration time. A retune never runs while processBlock runs the filters,
        and the caller never waits for the audio thread: while a block is running,
        the next block retunes before it meters. */
    void updateBallistics();

    float getHoldMode() const noexcept { return holdMode; }
    float getLrmsParam() const noexcept { return lrmsParam; }
    float getHoldParam() const noexcept { return holdParam; }

    //==============================================================================
    Meter meters[2]; // meter A (left or mid), meter B (right or side)
    double holdDecay = 0.0;
    double blockDuration = 0.0;  // seconds; 0 for an empty block or before a rate is known
    double blockStartTime = 0.0; // millisecond counter x 0.001 at the start of the last block
    float holdSamples = 0.0f;
    /** The meter type the ballistics filters are tuned for (0 type A, 1 type B),
        recorded by every retune, so the editor can tell when a stored type change
        still needs one. */
    zdk::RelaxedAtomic<float> lastMeterType { 1.0f };

private:
    void setHoldParameter (float x) noexcept;
    void retuneBallistics() noexcept; // with the callback lock held
    void meterSample (float a, float b) noexcept;

    zdk::RelaxedAtomic<float> holdParam { 0.0f };
    zdk::RelaxedAtomic<float> holdMode { 0.0f };
    zdk::RelaxedAtomic<float> lrmsParam { 0.0f };
    /** A retune asked for while a block was running; the next block does it. */
    std::atomic<bool> retunePending { false };

    zdk::BiquadFilter attackFilterA, attackFilterB, releaseFilterA, releaseFilterB;
    zdk::BiquadFilter inputFilterA, inputFilterB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloAudioProcessor)
};
