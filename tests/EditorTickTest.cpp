// The small pieces every window shares, seen on their own: the desktop opener's
// child processes, which must not stay behind as zombies in the host.

#include "EditorTestSupport.h"
#include "EditorTick.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

#if JUCE_LINUX
/** The state letter of a process ('Z' for a zombie), 0 once it is gone. */
char processState (int pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;

    if (! std::getline (in, line))
        return 0;

    const auto close = line.rfind (')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

TEST (StartDetached, AFinishedChildIsReapedOnTheMessageThread)
{
    const auto child = zdk::startDetached ({ "/bin/sh", "-c", "exit 0" });
    ASSERT_GT (child, 0);

    // It finishes at once and waits as a zombie until someone reaps it: without
    // the message thread running, nobody does.
    for (int i = 0; i < 200 && processState (child) != 'Z'; ++i)
        juce::Thread::sleep (10);

    ASSERT_EQ (processState (child), 'Z');

    // The message thread reaps it.
    for (int i = 0; i < 300 && processState (child) != 0; ++i)
    {
        zdktest::editor::deliverPendingMessages();
        juce::Thread::sleep (10);
    }

    EXPECT_EQ (processState (child), 0) << "the finished child is gone, not left as a zombie";
}

TEST (StartDetached, AProgramThatIsNotThereStartsNothing)
{
    EXPECT_EQ (zdk::startDetached ({ "/nonexistent/zdk-opener" }), 0);
    EXPECT_EQ (zdk::startDetached ({}), 0);
}
#endif
} // namespace
