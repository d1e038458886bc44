#pragma once

#include "BiquadFilter.h"
#include "MeterProcessor.h"
#include "RelaxedAtomic.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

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

    /** The values of one meter. level and holdLevel are written by the audio thread
        every sample; the prev values at the start of every block; the editor reads
        them and writes the display and held values under the callback lock. */
    struct Meter
    {
        double level = 0.0;        // ballistics output, linear; 1.0 reads the reference level
        double holdLevel = 0.0;    // peak-hold value
        std::int32_t holdCounter = 0; // samples since holdLevel was last raised; stops at the largest int
        /** Consecutive samples at or above the over threshold; a run that reached
            the over count stays until the editor takes it. */
        double overCounter = 0.0;
        double holdMax = restartedHoldMax; // running maximum shown in hold mode Infinity
        float prevLevel = 0.0f;    // level at the start of the last block
        float prevHold = 0.0f;     // holdLevel at the start of the last block
        float displayLevel = 0.0f; // last result of getDisplayLevel
        float displayHold = 0.0f;  // last result of getDisplayHold
    };

    /** The rate-dependent coefficients of this instance. */
    struct Ballistics
    {
        double attackCoef = 1.0;  // per-sample rise towards a higher input
        double releaseCoef = 0.0; // per-sample fall towards a lower input, and of the hold value
        double holdSamples = 0.0; // hold time in samples
    };

    static constexpr double restartedHoldMax = -0.05;
    static constexpr double constructionRate = 44100.0;

    ZdkKettaAudioProcessor();
    ~ZdkKettaAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    /** A rate that is not a positive finite number is ignored: the instance keeps
        metering with the rate it had. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;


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


    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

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
    /** Reads all seven settings from the registry in load order and applies them
        here; values outside 0..1 or not finite take their replacements. The first
        instance of a process does this while it is constructed. */
    void loadSharedSettings();

    //==============================================================================
    // Display operations: the editor's timer calls them while it holds the
    // callback lock. c is the elapsed fraction of the last block (>= 0).
    float getDisplayLevel (int meterIndex, float c);
    float getDisplayHold (int meterIndex, float c);
    void resetHoldDisplays();

    float getHoldMode() const noexcept { return holdMode; }
    double getLrmsParam() const noexcept { return lrmsParam; }
    float getHoldParam() const noexcept { return holdParam; }
    double getPreparedRate() const noexcept { return preparedRate; }
    /** The coefficients this instance meters with (read them where processBlock
        cannot run, or under the callback lock). */
    const Ballistics& getBallistics() const noexcept { return ballistics; }

    //==============================================================================
    Meter meters[2];             // meter A (left or mid), meter B (right or side)
    double blockStartTime = 0.0; // millisecond counter x 0.001 at the start of the last block
    double blockDuration = 0.0;  // seconds; 0 for an empty block or before a rate is known

private:
    void deriveBallistics() noexcept;
    void restartHolds() noexcept;
    void setHoldParameter (float x) noexcept;

    zdk::RelaxedAtomic<double> lrmsParam { 0.0 };
    zdk::RelaxedAtomic<double> lrmsMode { 0.0 };
    zdk::RelaxedAtomic<float> holdParam { 0.0f };
    zdk::RelaxedAtomic<float> holdMode { 0.0f };

    /** Set when the hold parameter asked for a restart of the holds while the
        callback lock was busy; the next block carries it out. */
    std::atomic<bool> holdRestartPending { false };

    double preparedRate = constructionRate;
    Ballistics ballistics;
    std::uint32_t ballisticsGeneration = 0; // the settings' timesGeneration they were derived from

    zdk::BiquadFilter inputFilterA, inputFilterB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkKettaAudioProcessor)
};
