#include "Registry.h"

namespace zdk::registry
{
juce::String getValue (const juce::String&, const juce::String& defaultValue) { return defaultValue; }
bool setValue (const juce::String&, const juce::String&) { return false; }
bool setValue (const juce::String&, juce::uint32) { return false; }
bool deleteValue (const juce::String&) { return true; }
juce::File storeRoot() { return {}; }
} // namespace zdk::registry
