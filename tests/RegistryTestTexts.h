#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the registry writer helper stores, shared with the tests that check it.
namespace zdk::registry::testing
{
/** Two long texts of different lengths and contents, written in turn to one value:
    any mix of the two, or a cut-off one, matches neither. */
inline juce::String longText (bool second)
{
    const juce::String line = second ? juce::String (juce::CharPointer_UTF8 ("Ketta peak B \xe2\x80\x94 \xe2\x9c\x93 abcdefghij\n"))
                                     : juce::String (juce::CharPointer_UTF8 ("Orlo needle A 0123456789 \xc3\xa4\xc3\xb6\xc3\xbc\n"));
    const int lines = second ? 3000 : 2000;
    juce::String text;
    text.preallocateBytes ((size_t) (line.getNumBytesAsUTF8() * (size_t) lines));

    for (int i = 0; i < lines; ++i)
        text << line;

    return text;
}

/** Even indices of a writer's own values are strings, odd ones numbers. */
inline juce::String distinctText (const juce::String& prefix, int index)
{
    return prefix + "-" + juce::String (index) + "-value";
}

inline std::uint32_t distinctNumber (int index)
{
    // Spreads over the whole 32-bit range, so half of them read back negative.
    return (std::uint32_t) index * 2654435761u;
}
} // namespace zdk::registry::testing
