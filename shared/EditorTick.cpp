/*
 * Implements the helpers that each meter editor repeats: the fraction of an audio block that has
 * elapsed, which the needles use to interpolate, the clock, the over-LED latch, flipping between
 * faces, and opening the manual. openManual checks the path and then hands the file to the opener
 * installed by setManualOpener, if there is one. Otherwise, on Linux and BSD, it goes to xdg-open
 * through startDetached, which spawns without a shell and registers the child with a
 * message-thread reaper. Elsewhere it goes to openDocument.
 */
#include "EditorTick.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/wait.h>

extern char** environ;
#endif

namespace zdk
{
// For example, with now 10.005, start 10.0 and duration 0.01, c is 0.5. A zero duration gives
// infinity or NaN, and both of those yield 1.
float blockFraction (double nowSeconds, double blockStartTime, double blockDuration) noexcept
{
    const auto c = (nowSeconds - blockStartTime) / blockDuration;

    if (! std::isfinite (c))
        return 1.0f;

    return c < 0.0 ? 0.0f : (float) c;
}

double millisecondClockSeconds() noexcept
{
    return juce::Time::getMillisecondCounter() * 0.001;
}

float OverLedLatch::next (double& overCounter, double overCountThreshold, float shownState) noexcept
{
    // A finished over run takes priority over a click on the same tick, so a new over is never
    // lost.
    if (overCounter >= overCountThreshold)
    {
        overCounter = 0.0;
        latched = true;
        return 1.0f;
    }

    // A value of -1 means that a click turned the LED dark, so the latch is dropped until the next
    // run.
    if (shownState == -1.0f)
    {
        latched = false;
        return -1.0f;
    }

    return latched ? 0.0f : -1.0f;
}

void showSettingsFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace)
{
    // The meter face is hidden before the settings face takes focus, so that keyboard focus lands
    // on the visible face.
    meterFace.toBack();
    settingsFace.toFront (true);
    meterFace.setVisible (false);
    settingsFace.setVisible (true);
    editor.repaint();
}

void showMeterFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace)
{
    meterFace.setVisible (true);
    meterFace.repaint();
    settingsFace.setVisible (false);
    meterFace.toFront (true);
    settingsFace.toBack();
    editor.repaint();
}

namespace
{
   #if JUCE_LINUX || JUCE_BSD
    /** Children started by startDetached that have not finished yet; a timer on
        the message thread asks each whether it has, which reaps it. */
    class ChildReaper final : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        ~ChildReaper() override
        {
            stopTimer();
            // Clearing the instance stops a later getInstance from returning this deleted reaper.
            clearSingletonInstance();
        }

        void add (pid_t child)
        {
            children.push_back (child);
            // Each added child restarts the polling every 250 ms. The timer stops itself once no
            // children remain.
            startTimer (250);
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ChildReaper)

    private:
        void timerCallback() override
        {
            children.erase (std::remove_if (children.begin(), children.end(),
                                            [] (pid_t child)
                                            {
                                                int status = 0;
                                                const auto r = ::waitpid (child, &status, WNOHANG);
                                                // A child is dropped once waitpid reaps it, or once
                                                // ECHILD says it is no longer ours. A result of 0
                                                // means it is still running.
                                                return r == child || (r < 0 && errno == ECHILD);
                                            }),
                            children.end());

            if (children.empty())
                stopTimer();
        }

        std::vector<pid_t> children;
    };

    JUCE_IMPLEMENT_SINGLETON (ChildReaper)
   #endif

    bool openWithDesktop (const juce::File& file)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The path goes to xdg-open as one argument: no shell parses it, and an
        // executable file is opened like any document rather than run.
        return startDetached ({ "xdg-open", file.getFullPathName() }) != 0;
       #else
        return juce::Process::openDocument (file.getFullPathName(), {});
       #endif
    }

    std::function<bool (const juce::File&)>& manualOpener()
    {
        // The opener is a function-local static, built on first use and empty until
        // setManualOpener fills it.
        static std::function<bool (const juce::File&)> opener;
        return opener;
    }
} // namespace

bool openManual (const juce::File& manual)
{
    try
    {
        const auto& path = manual.getFullPathName();

        // Empty, relative or missing paths are refused before anything is launched.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! manual.exists())
            return false;

        // A non-empty opener replaces the desktop path completely.
        if (auto& opener = manualOpener())
            return opener (manual);

        return openWithDesktop (manual);
    }
    catch (...)
    {
        return false;
    }
}

int startDetached (const juce::StringArray& command)
{
   #if JUCE_LINUX || JUCE_BSD
    if (command.isEmpty())
        return 0;

    std::vector<std::string> arguments;

    for (const auto& a : command)
        arguments.push_back (a.toStdString());

    std::vector<char*> argv;

    // The pointers refer into the strings owned by arguments, which stay alive until the spawn
    // returns.
    for (auto& a : arguments)
        argv.push_back (a.data());

    // The argument vector handed to posix_spawnp must end with a null pointer.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;

    if (posix_spawn_file_actions_init (&actions) != 0)
        return 0;

    // Standard input is opened read-only and standard output and error write-only, all on
    // /dev/null.
    for (const int fd : { 0, 1, 2 })
        posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);

    pid_t child = 0;
    // posix_spawnp looks argv[0] up on PATH.
    const auto failed = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ) != 0;
    posix_spawn_file_actions_destroy (&actions);

    // A failed spawn registers nothing with the reaper and returns 0.
    if (failed || child <= 0)
        return 0;

    ChildReaper::getInstance()->add (child);
    return (int) child;
   #else
    juce::ignoreUnused (command);
    return 0;
   #endif
}

void setManualOpener (std::function<bool (const juce::File&)> opener)
{
    manualOpener() = std::move (opener);
}
} // namespace zdk
