#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace zdk
{
/** What every meter edition's processor answers alike: stereo buses offered as
    2 in / 2 out, 1 in / 2 out or 1 in / 1 out; channels named "1", "2" and paired
    as stereo; no MIDI, no tail, no programs; an editor. Each edition adds its
    metering, its parameters and its state. */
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

protected:
    MeterProcessor();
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
