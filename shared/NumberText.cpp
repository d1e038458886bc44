/*
 * Formats a double as locale-independent text of nine significant digits using std::to_chars.
 */
#include "NumberText.h"

#include <charconv>

namespace zdk
{
juce::String formatG9 (double value)
{
    char text[64];
    // to_chars writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 9);
    return juce::String (text, (size_t) (result.ptr - text));
}
} // namespace zdk
