#include "MeterProcessor.h"

namespace zdk
{
MeterProcessor::MeterProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool MeterProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto ins = layouts.getMainInputChannels();
    const auto outs = layouts.getMainOutputChannels();
    return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
}

const juce::String MeterProcessor::getInputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
const juce::String MeterProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }
bool MeterProcessor::isInputChannelStereoPair (int) const  { return true; }
bool MeterProcessor::isOutputChannelStereoPair (int) const { return true; }
bool MeterProcessor::silenceInProducesSilenceOut() const   { return false; }
double MeterProcessor::getTailLengthSeconds() const        { return 0.0; }
bool MeterProcessor::acceptsMidi() const                   { return false; }
bool MeterProcessor::producesMidi() const                  { return false; }
bool MeterProcessor::hasEditor() const                     { return true; }

int MeterProcessor::getNumPrograms()                                  { return 0; }
int MeterProcessor::getCurrentProgram()                               { return 0; }
void MeterProcessor::setCurrentProgram (int)                          {}
const juce::String MeterProcessor::getProgramName (int)               { return {}; }
void MeterProcessor::changeProgramName (int, const juce::String&)     {}
} // namespace zdk
