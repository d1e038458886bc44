/*
 * Keeps an edition's settings as text values under its registry key and maps the edition's panel
 * and setting indices onto the rows of its meter type's whole set. Loads gather the values into a
 * fixed buffer for the caller to apply later. Every write, single or from a save, passes through
 * one writer that first reports the path and text to an optional process-wide observer.
 */
#include "SettingsRegistry.h"

#include "NumberText.h"
#include "Registry.h"

#include <cmath>

namespace zdk
{
namespace
{
    juce::String valuePath (const char* keyPath, const RegistrySettingRow& row)
    {
        // The value name carries its leading backslash, so plain concatenation forms the path.
        return juce::String (keyPath) + row.valueName;
    }

    std::function<void (const juce::String&, const juce::String&)>& writeObserver()
    {
        // Function-local static, so it is created on first use and shared by every write.
        static std::function<void (const juce::String&, const juce::String&)> observer;
        return observer;
    }

    double readStoredNumber (const char* keyPath, const RegistrySettingRow& row)
    {
        return registry::getValue (valuePath (keyPath, row), row.defaultText).getDoubleValue();
    }
} // namespace

float readRegistrySetting (const char* keyPath, const RegistrySettingRow& row)
{
    return (float) readStoredNumber (keyPath, row);
}

float loadRegistrySetting (const char* keyPath, const RegistrySettingRow& row)
{
    // The range test is made on the value as the settings keep it, narrowed to
    // float: "1.00000001" is 1 and "-1e-50" is 0, both in range. A number beyond
    // the float range narrows to an infinity and, like a NaN, takes the row's
    // replacement.
    const auto value = readRegistrySetting (keyPath, row);

    if (! std::isfinite (value) || (double) value < 0.0 || (double) value > 1.0)
        return row.replacement;

    return value;
}

void writeRegistrySetting (const char* keyPath, const RegistrySettingRow& row, float value)
{
    const auto path = valuePath (keyPath, row);
    const auto text = formatG9 ((double) value);

    // The observer hears each write before the store is touched, so it sees the write even when
    // the store then fails.
    if (auto& observer = writeObserver())
        observer (path, text);

    registry::setValue (path, text);
}

const StoredSettingRow* SettingsLayout::rowForPanelIndex (int panelIndex) const noexcept
{
    // The panel index becomes the edition's setting index and then the whole-set index. With
    // offset 2 and omitted setting 1, panel 4 gives setting 2 and then whole index 3. An index
    // outside the edition gives -1, and the loop below never runs.
    const auto wholeIndex = wholeSetIndex (panelIndex - panelIndexOffset);

    for (int i = 0; i < numRows && wholeIndex >= 0; ++i)
        if (rows[i].setting == wholeIndex)
            return &rows[i];

    return nullptr;
}

LoadedSettings loadRegistrySettings (const SettingsLayout& layout)
{
    LoadedSettings loaded;

    // Rows past the buffer's eight entries are not read.
    for (int i = 0; i < layout.numRows && loaded.count < LoadedSettings::capacity; ++i)
    {
        const auto& row = layout.rows[i];
        const auto setting = layout.settingIndexOf (row.setting);

        // The omitted setting maps to -1 and is skipped; each loaded value carries the edition's
        // own index.
        if (setting >= 0)
            loaded.values[loaded.count++] = { setting, loadRegistrySetting (layout.keyPath, row.registry) };
    }

    return loaded;
}

float readRegistrySetting (const SettingsLayout& layout, int panelIndex)
{
    if (auto* row = layout.rowForPanelIndex (panelIndex))
        return readRegistrySetting (layout.keyPath, row->registry);

    return 0.0f;
}

void writeRegistrySetting (const SettingsLayout& layout, int panelIndex, float value)
{
    if (auto* row = layout.rowForPanelIndex (panelIndex))
        writeRegistrySetting (layout.keyPath, row->registry, value);
}

void saveRegistrySettings (const SettingsLayout& layout, const std::function<float (int)>& storedValue)
{
    for (int i = 0; i < layout.numRows; ++i)
    {
        const auto& row = layout.rows[i];

        // storedValue gets the whole-set index, not the edition's.
        if (layout.settingIndexOf (row.setting) >= 0)
            writeRegistrySetting (layout.keyPath, row.registry, storedValue (row.setting));
    }
}

void setRegistryWriteObserver (std::function<void (const juce::String&, const juce::String&)> observer)
{
    writeObserver() = std::move (observer);
}

juce::String getManualPath()
{
    return registry::getValue (juce::String (registryKeys::suite) + "\\manualpath", {});
}
} // namespace zdk
