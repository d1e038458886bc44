/*
 * The host's entry point: each call returns a newly allocated single PPM processor.
 */
#include "ZdkKettaMAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZdkKettaMAudioProcessor();
}
