// A second, tiny edition behind the AAX layer, for the layer's own tests. Its
// processor makes the layer's work visible in its output and its editor
// changes parameters the way an edition's editor does, so the test host can
// see everything through the entry points alone.

#include <ZdkAaxEdition.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <stdexcept>

namespace
{

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

enum ProbeParameter
{
    gainParameter = 0, // the outputs are scaled by twice its value
    modeParameter = 1,
    numProbeParameters
};

class ProbeEditor final : public juce::AudioProcessorEditor,
                          private juce::AsyncUpdater
{
public:
    explicit ProbeEditor (juce::AudioProcessor& p)
        : AudioProcessorEditor (p)
    {
        setSize (320, 180);

        // Opening applies the controls: one change at once, one from the
        // message loop.
        processor.setParameterNotifyingHost (modeParameter, 0.25f);
        triggerAsyncUpdate();
    }

    ~ProbeEditor() override
    {
        cancelPendingUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        processor.setParameterNotifyingHost (gainParameter, 0.75f);
    }
};

class ProbeProcessor final : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "ZDK PROBE"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Inputs that have no output of their own are folded into output 0,
        // then every output is scaled by the gain.
        const auto numOutputs = getTotalNumOutputChannels();

        for (int ch = numOutputs; ch < buffer.getNumChannels(); ++ch)
            buffer.addFrom (0, 0, buffer, ch, 0, buffer.getNumSamples());

        for (int ch = 0; ch < numOutputs; ++ch)
            buffer.applyGain (ch, 0, buffer.getNumSamples(), 2.0f * values[gainParameter]);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new ProbeEditor (*this); }
    bool hasEditor() const override { return true; }

    int getNumParameters() override { return numProbeParameters; }

    const juce::String getParameterName (int index) override
    {
        return index == gainParameter ? "Gain" : index == modeParameter ? "Mode" : " ";
    }

    float getParameter (int index) override
    {
        return juce::isPositiveAndBelow (index, numProbeParameters) ? values[index] : 0.0f;
    }

    const juce::String getParameterText (int index) override
    {
        return juce::String (getParameter (index), 2);
    }

    void setParameter (int index, float value) override
    {
        if (juce::isPositiveAndBelow (index, numProbeParameters))
            values[index] = value;
    }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::XmlElement xml ("PROBE");
        xml.setAttribute ("gain", values[gainParameter]);
        xml.setAttribute ("mode", values[modeParameter]);
        copyXmlToBinary (xml, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        // A plug-in that throws must not take the host down with it.
        if (size >= 5 && std::memcmp (data, "throw", 5) == 0)
            throw std::runtime_error ("probe state");

        if (auto xml = getXmlFromBinary (data, size); xml != nullptr && xml->hasTagName ("PROBE"))
        {
            values[gainParameter] = (float) xml->getDoubleAttribute ("gain", values[gainParameter]);
            values[modeParameter] = (float) xml->getDoubleAttribute ("mode", values[modeParameter]);
        }
    }

private:
    float values[numProbeParameters] { 0.5f, 0.0f };
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ProbeProcessor();
}

const zdk::aax::EditionDescription& zdk::aax::editionDescription()
{
    static const EditionDescription description {
        "ZDK PROBE description",
        "ZDK PROBE",
        "ZDK PROBE package description",
        "ZDK PROBE package",
        "Zendrik",
        0x005A444B,
        fourCharCode ("ZkPr"),
        "com.zendrik.zdkprobe",
        0x10203,
        0,
        false,
        fourCharCode ("prbe"),
        { { 2, 2 }, { 9, 2 }, { 1, 1 }, { 2, 1 }, { 1, 2 }, { 3, 8 } }
    };

    return description;
}
