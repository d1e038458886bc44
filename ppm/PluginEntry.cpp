/*
 * The host's entry point: it returns a new stereo PPM processor.
 */
#include "ZdkKettaAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZdkKettaAudioProcessor();
}
