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

/** The stored setting ready to apply: the stored number narrowed to float, then
    replaced by the row's replacement when it is below 0, above 1 or not finite. */
float loadRegistrySetting (const char* keyPath, const RegistrySettingRow& row);

/** Stores the setting as text with nine significant digits (0.5 -> "0.5",
    0.222f -> "0.222000003"), so it reads back into the same float. A failed write
    is ignored: the value stays in memory and the next save tries again. */
void writeRegistrySetting (const char* keyPath, const RegistrySettingRow& row, float value);

//==============================================================================
/** One stored setting of a meter type: its index in the type's whole set of
    settings and its registry row. */
struct StoredSettingRow
{
    int setting;
    RegistrySettingRow registry;
};

/** How one edition keeps the settings of its meter type: the key, the rows of the
    type's whole set in the order every load reads and every save writes them, and
    how the edition numbers the settings it has.

    The stereo edition has the whole set, its panel indices three above its setting
    indices. The single-meter edition meters no mid/side: it leaves the mid
    attenuation out, numbers the others without a gap and starts its panel indices
    two above its setting indices. It reads its stereo sibling's key. */
struct SettingsLayout
{
    const char* keyPath;
    const StoredSettingRow* rows;
    int numRows;
    int omittedSetting;   // the whole set's index of the setting this edition has not, -1 for none
    int panelIndexOffset; // panel index = setting index + offset

    constexpr int numSettings() const noexcept { return omittedSetting >= 0 ? numRows - 1 : numRows; }

    /** The whole set's index of this edition's setting index; -1 where it has none. */
    constexpr int wholeSetIndex (int settingIndex) const noexcept
    {
        if (settingIndex < 0 || settingIndex >= numSettings())
            return -1;

        return omittedSetting >= 0 && settingIndex >= omittedSetting ? settingIndex + 1 : settingIndex;
    }

    /** This edition's setting index of a setting of the whole set; -1 for one it has not. */
    constexpr int settingIndexOf (int wholeIndex) const noexcept
    {
        if (wholeIndex < 0 || wholeIndex >= numRows || wholeIndex == omittedSetting)
            return -1;

        return omittedSetting >= 0 && wholeIndex > omittedSetting ? wholeIndex - 1 : wholeIndex;
    }

    /** The row of this edition's panel index; nullptr where the edition keeps no setting. */
    const StoredSettingRow* rowForPanelIndex (int panelIndex) const noexcept;
};

/** The settings an edition read from its key, in load order, each ready to apply
    (as loadRegistrySetting gives it), by the edition's own setting index. */
struct LoadedSettings
{
    struct Value
    {
        int setting;
        float value;
    };

    static constexpr int capacity = 8;
    Value values[capacity] {};
    int count = 0;

    const Value* begin() const noexcept { return values; }
    const Value* end() const noexcept { return values + count; }
};

/** Reads every setting the edition has from its key, in load order. Nothing is
    applied: the caller applies the values once all reading is done, so the store
    (file access) is never read under a lock that the caller takes to apply them. */
LoadedSettings loadRegistrySettings (const SettingsLayout&);

/** The setting at the edition's panel index as stored, without a range test
    (readRegistrySetting); 0 for a panel index that holds no setting. */
float readRegistrySetting (const SettingsLayout&, int panelIndex);

/** Writes the setting at the edition's panel index; nothing for a panel index that
    holds no setting. */
void writeRegistrySetting (const SettingsLayout&, int panelIndex, float value);

/** Writes every setting the edition has, in save order, changed or not, each with
    the value storedValue (whole-set index) gives. */
void saveRegistrySettings (const SettingsLayout&, const std::function<float (int wholeSetIndex)>& storedValue);

//==============================================================================
/** Called with the full value path and the text of every setting written (tests
    use it to see which values a save writes, and in which order); an empty
    function removes it. */
void setRegistryWriteObserver (std::function<void (const juce::String& path, const juce::String& text)>);

/** The path of the user manual kept in the family key, or an empty text. */
juce::String getManualPath();
} // namespace zdk
