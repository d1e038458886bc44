// Writer process for the single-meter editions' settings tests: a stereo edition
// in a process of its own, setting its settings as its settings face does and
// saving them as it does when the user leaves that face (and again when the
// instance goes).
//
//   stereo_settings_writer <vu|ppm> <setting index>=<value>...
//
// The setting indices are the stereo edition's. Exit code 0 when everything was
// set and saved, 2 for arguments it does not understand.

#include "KettaSharedSettings.h"
#include "OrloSharedSettings.h"
#include "ZdkKettaAudioProcessor.h"
#include "ZdkOrloAudioProcessor.h"

#include <utility>
#include <vector>

namespace
{
template <typename Processor>
void setAndSave (const std::vector<std::pair<int, float>>& settings, void (*save)())
{
    Processor stereo;

    for (const auto& [index, value] : settings)
        stereo.setSharedSetting (value, index);

    save();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const juce::String edition (argv[1]);
    std::vector<std::pair<int, float>> settings;

    for (int i = 2; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (! argument.containsChar ('='))
            return 2;

        settings.emplace_back (argument.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                               argument.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    }

    if (edition == "vu")
        setAndSave<ZdkOrloAudioProcessor> (settings, orlo::saveSharedSettings);
    else if (edition == "ppm")
        setAndSave<ZdkKettaAudioProcessor> (settings, [] { ketta::saveSharedSettings(); });
    else
        return 2;

    return 0;
}
