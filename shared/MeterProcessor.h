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
    Each edition adds its metering and its parameters. */
class MeterProcessor : public juce::AudioProcessor
{
public:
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
