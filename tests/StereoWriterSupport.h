#pragma once

// Runs stereo_settings_writer: a stereo edition in a process of its own that sets
// some of its settings and saves them, as the user does on its settings face. The
// tests of the single-meter editions read what it wrote.

#include "TestSupport.h"

#include <utility>
#include <vector>

namespace zdktest
{
/** The writer's exit code for edition "vu" or "ppm" setting the given settings
    (the stereo edition's own indices); -1 when it did not run to its end. */
inline int runStereoWriter (const juce::String& edition, const std::vector<std::pair<int, float>>& settings)
{
    juce::StringArray command { ZDK_STEREO_SETTINGS_WRITER, edition };

    for (const auto& [index, value] : settings)
        command.add (juce::String (index) + "=" + g9 (value));

    juce::ChildProcess writer;

    if (! writer.start (command) || ! writer.waitForProcessToFinish (60000))
        return -1;

    return (int) writer.getExitCode();
}
} // namespace zdktest
