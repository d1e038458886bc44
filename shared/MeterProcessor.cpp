/*
 * Carries out the host-facing side that every meter edition shares. The constructor fixes the
 * stereo buses and records the state tag and attribute list. The two state methods turn that list
 * into name/value or name/index pairs for the ProcessorSupport helpers. prepareToPlay and
 * releaseResources take the callback lock before handing over to the edition's virtual metering
 * hooks. processBlock routes the channels, then passes at most two read pointers to meterBlock.
 */
#include "MeterProcessor.h"

#include "ProcessorSupport.h"

namespace zdk
{
// Only the tag pointer is kept, so the tag text must outlive the processor. The attribute list is
// copied in the order given, and that order is the order in which state attributes are written and
// applied.
MeterProcessor::MeterProcessor (const char* tag, std::initializer_list<StateAttribute> attributes)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      stateTag (tag),
      stateAttributes (attributes)
{
}

void MeterProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // getParameter is deprecated in JUCE, so the warning is silenced around the read alone.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    std::vector<std::pair<const char*, double>> values;
    for (const auto& attribute : stateAttributes)
        values.emplace_back (attribute.name, (double) getParameter (attribute.parameterIndex));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    writeParameterState (destData, stateTag, values);
}

void MeterProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Only names and indices are needed here; readParameterState has already limited each value to
    // a finite 0..1 before the lambda sees it.
    std::vector<std::pair<const char*, int>> attributes;
    for (const auto& attribute : stateAttributes)
        attributes.emplace_back (attribute.name, attribute.parameterIndex);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    readParameterState (data, sizeInBytes, stateTag, attributes, [this] (int index, float value) { setParameter (index, value); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void MeterProcessor::prepareToPlay (double sampleRate, int)
{
    // An unusable rate returns before taking the lock, so the metering keeps the design it already
    // had.
    if (! isUsableRate (sampleRate))
        return;

    // For example, if getSampleRate() is still 0 and sampleRate is 48000, then hostRate is also
    // 48000.
    const auto hostRate = isUsableRate (getSampleRate()) ? getSampleRate() : sampleRate;

    // The lock keeps prepareMetering from running while a processBlock call holds the same lock.
    const juce::ScopedLock lock (getCallbackLock());
    prepareMetering (hostRate, sampleRate);
}

void MeterProcessor::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());
    releaseMetering();
}

void MeterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Both counts are limited to the buffer's channels, as routeChannels requires.
    const auto numIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    routeChannels (buffer, numIn, numOut);

    // With one input both entries point at channel 0. With none both are null and numInputs is 0.
    const auto* const channel0 = numIn >= 1 ? buffer.getReadPointer (0) : nullptr;
    const float* const inputs[2] = { channel0, numIn >= 2 ? buffer.getReadPointer (1) : channel0 };
    // A count above two still reports 2, because only the first two channels are metered.
    meterBlock (inputs, juce::jmin (numIn, 2), buffer.getNumSamples());
}

bool MeterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto ins = layouts.getMainInputChannels();
    const auto outs = layouts.getMainOutputChannels();
    // Two inputs into one output, and any other count, are refused.
    return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
}

// Names are 1-based: index 0 gives "1".
const juce::String MeterProcessor::getInputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
const juce::String MeterProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }
bool MeterProcessor::isInputChannelStereoPair (int) const  { return true; }
bool MeterProcessor::isOutputChannelStereoPair (int) const { return true; }
bool MeterProcessor::silenceInProducesSilenceOut() const   { return false; }
double MeterProcessor::getTailLengthSeconds() const        { return 0.0; }
bool MeterProcessor::acceptsMidi() const                   { return false; }
bool MeterProcessor::producesMidi() const                  { return false; }
bool MeterProcessor::hasEditor() const                     { return true; }

// No programs: the index is always 0, and setting or renaming a program does nothing.
int MeterProcessor::getNumPrograms()                                  { return 0; }
int MeterProcessor::getCurrentProgram()                               { return 0; }
void MeterProcessor::setCurrentProgram (int)                          {}
const juce::String MeterProcessor::getProgramName (int)               { return {}; }
void MeterProcessor::changeProgramName (int, const juce::String&)     {}
} // namespace zdk
