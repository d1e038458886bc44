/*
 * Edits the buffer's channels in place before metering, and converts between the parameter state
 * and JUCE's binary XML. routeChannels runs on each block. writeParameterState and
 * readParameterState are the two directions of the same state format.
 */
#include "ProcessorSupport.h"

#include <cmath>

#include "NumberText.h"

namespace zdk
{
void routeChannels (juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept
{
    const auto n = buffer.getNumSamples();

    if (numIn >= 2)
    {
        // With two or more inputs, only outputs beyond the inputs are cleared. For example, 2 in
        // and 4 out clears channels 2 and 3. With no inputs the buffer is left as it is.
        for (int ch = numIn; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);
    }
    else if (numIn == 1)
    {
        // copyFrom is skipped for an empty block.
        if (numOut >= 2 && n > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        // Clearing starts at channel 2 because channel 1 now holds the copied input.
        for (int ch = 2; ch < numOut; ++ch)
            buffer.clear (ch, 0, n);
    }
}

void writeParameterState (juce::MemoryBlock& destination, const char* tag,
                          const std::vector<std::pair<const char*, double>>& attributes)
{
    juce::XmlElement xml (tag);

    for (const auto& [name, value] : attributes)
        xml.setAttribute (name, formatG9 (value));

    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

void readParameterState (const void* data, int sizeInBytes, const char* tag,
                         const std::vector<std::pair<const char*, int>>& attributes,
                         const std::function<void (int, float)>& apply)
{
    // Empty or null data returns before any XML parsing.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tag))
        return;

    // Attributes are applied in list order. Names match ignoring case, and only the first matching
    // XML attribute counts because of the break.
    for (const auto& [name, parameterIndex] : attributes)
    {
        for (int i = 0; i < xml->getNumAttributes(); ++i)
        {
            if (xml->getAttributeName (i).equalsIgnoreCase (name))
            {
                // Limited while still in double precision: a value beyond the
                // float range would otherwise become infinite and be lost.
                const auto value = xml->getAttributeValue (i).getDoubleValue();

                // Text that parses to an infinite value is skipped. A finite value is limited
                // instead: "2.5" applies 1.0 and "-3" applies 0.0.
                if (std::isfinite (value))
                    apply (parameterIndex, (float) juce::jlimit (0.0, 1.0, value));

                break;
            }
        }
    }
}
} // namespace zdk
