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
        return juce::String (keyPath) + row.valueName;
    }

    std::function<void (const juce::String&, const juce::String&)>& writeObserver()
    {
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
    const auto value = readStoredNumber (keyPath, row);

    if (! std::isfinite (value) || value < 0.0 || value > 1.0)
        return row.replacement;

    return (float) value;
}

void writeRegistrySetting (const char* keyPath, const RegistrySettingRow& row, float value)
{
    const auto path = valuePath (keyPath, row);
    const auto text = formatG9 ((double) value);

    if (auto& observer = writeObserver())
        observer (path, text);

    registry::setValue (path, text);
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
