/*
 * Gives the host a new single-meter VU processor for each plugin instance it creates.
 */
#include "ZdkOrloMAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZdkOrloMAudioProcessor();
}
