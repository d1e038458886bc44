#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <mutex>
#include <vector>

namespace zdk
{
/** What every meter edition's processor answers alike: stereo buses offered as
    2 in / 2 out, 1 in / 2 out or 1 in / 1 out; channels named "1", "2" and paired
    as stereo; no MIDI, no tail, no programs; an editor; and the plug-in state: one
    XML element named after the edition whose attributes carry host parameters.
    Each edition adds its metering and its parameters.

    The host's calls reach the edition in one shape: prepareToPlay screens the rate
    and prepares the metering under the callback lock (so never while a block
    runs), releaseResources likewise, and processBlock passes the audio through
    (outputs without an input cleared, a single input copied to the second output)
    before the edition meters its inputs. */
class MeterProcessor : public juce::AudioProcessor
{
public:
    /** A rate that is not a positive finite number is ignored: the instance keeps
        metering with the rate it had. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) final;
    void releaseResources() final;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) final;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    bool silenceInProducesSilenceOut() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** The state: the edition's element with each attribute's parameter value as a
        "%.9g" text, wrapped in JUCE's binary XML format. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Data that does not unwrap, or carries another tag (compared ignoring case),
        changes nothing. Each attribute present (names ignoring case) is applied as
        the host sets the parameter, so a reopened project runs the modes it was
        saved with; a missing one keeps its parameter. */
    void setStateInformation (const void* data, int sizeInBytes) override;

protected:
    /** One attribute of the state and the host parameter it carries. */
    struct StateAttribute
    {
        const char* name;
        int parameterIndex;
    };

    MeterProcessor (const char* stateTag, std::initializer_list<StateAttribute> stateAttributes);

    /** Under the callback lock: the filters take hostRate, the rate the host has
        just set (sampleRate where that is not usable); rate-dependent lengths and
        coefficients follow sampleRate, the rate prepareToPlay was given. */
    virtual void prepareMetering (double hostRate, double sampleRate) = 0;

    /** Under the callback lock: the needles and the input filters back to rest. */
    virtual void releaseMetering() = 0;

    /** One block, after the audio has passed through, on the audio thread under the
        callback lock. inputs holds channel 0 and channel 1 (channel 0 again when
        there is a single input, so channel 1 is read only when it exists);
        numInputs is 0, 1 or 2. Every block starts the display's block, also one
        without inputs or samples, which meters nothing. */
    virtual void meterBlock (const float* const (&inputs)[2], int numInputs, int numSamples) noexcept = 0;

private:
    const char* const stateTag;
    const std::vector<StateAttribute> stateAttributes;
};

/** Runs a job once per loaded library, however many instances are constructed
    at the same time: a constructor that comes while another runs the job waits
    for it, and then finds its results. For message-thread and host-thread work
    only, never the audio thread. */
class OncePerProcess
{
public:
    template <typename Job>
    void run (Job&& job)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! done)
        {
            done = true; // set first: a job that fails half-way is not retried
            job();
        }
    }

private:
    std::mutex mutex;
    bool done = false;
};
} // namespace zdk
