/*
 * Gives the host a new stereo VU processor for each plugin instance it creates.
 */
#include "ZdkOrloAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZdkOrloAudioProcessor();
}
