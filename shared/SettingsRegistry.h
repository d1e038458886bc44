#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zdk
{
/** Where the family keeps its per-user values. */
namespace registryKeys
{
    inline constexpr const char* vuSettings = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO";
    inline constexpr const char* ppmSettings = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA";
    inline constexpr const char* suite = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKSUITE21";
} // namespace registryKeys

/** One stored setting: its value name (with the leading backslash that joins it
    to the key path), the text read when the value is missing, and the value that
    replaces a stored one outside 0..1. */
struct RegistrySettingRow
{
    const char* valueName;
    const char* defaultText;
    float replacement;
};

/** The stored setting as written, without a range test: the leading number of
    the stored text (0 when there is none), or of the default text when the value
    is missing or of another type. */
float readRegistrySetting (const char* keyPath, const RegistrySettingRow& row);

/** The stored setting ready to apply: values below 0, above 1 or not finite
    (tested in double precision, before narrowing) take the row's replacement. */
float loadRegistrySetting (const char* keyPath, const RegistrySettingRow& row);

/** Stores the setting as text with nine significant digits (0.5 -> "0.5",
    0.222f -> "0.222000003"), so it reads back into the same float. A failed write
    is ignored: the value stays in memory and the next save tries again. */
void writeRegistrySetting (const char* keyPath, const RegistrySettingRow& row, float value);

/** Called with the full value path and the text of every setting written (tests
    use it to see which values a save writes, and in which order); an empty
    function removes it. */
void setRegistryWriteObserver (std::function<void (const juce::String& path, const juce::String& text)>);

/** The path of the user manual kept in the family key, or an empty text. */
juce::String getManualPath();
} // namespace zdk
