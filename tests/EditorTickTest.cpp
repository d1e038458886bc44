// The small pieces every window shares, seen on their own: what a window derives
// from stored values, and the desktop opener's child processes, which must not
// stay behind as zombies in the host.

#include "EditorTestSupport.h"
#include "EditorTick.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

namespace
{
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

TEST (StoredValues, ChooseOneOfTheWindowsChoicesWhateverTheyHold)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float value;
        int holdSwitch; // 0 Off, 1 Infinity, 2 On: the nearest of three positions
        int holdMode;   // the same rounding, from 2x in single precision
        int litDial;    // the nearest of five faces
    };

    const Case cases[] = {
        { 0.0f, 0, 0, 0 },
        { 0.2f, 0, 0, 1 },     // 0.9 rounds down; 1.3 chooses face 1
        { 0.25f, 1, 1, 1 },    // exactly half way: up
        { 0.5f, 1, 1, 2 },
        { 0.74f, 1, 1, 3 },
        { 0.75f, 2, 2, 3 },
        { 1.0f, 2, 2, 4 },
        { 1.3f, 2, 2, 4 },     // beyond the range: the last choice
        { -0.3f, 0, 0, 0 },
        { 1.0e30f, 2, 2, 4 },  // far beyond what an int holds
        { -1.0e30f, 0, 0, 0 },
        { inf, 2, 2, 4 },
        { -inf, 0, 0, 0 },
        { nan, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (zdk::holdSwitchPosition (c.value), c.holdSwitch);
        EXPECT_EQ (zdk::holdModeOfParameter (c.value), c.holdMode);
        EXPECT_EQ (zdk::backlightFaceFor (c.value, 5), c.litDial);
    }

    // A block fraction that is not a number or not finite shows the newest values.
    EXPECT_EQ (zdk::blockFraction (1.0, 0.0, 0.0), 1.0f);
    EXPECT_EQ (zdk::blockFraction (1.0, std::numeric_limits<double>::quiet_NaN(), 0.01), 1.0f);
    EXPECT_EQ (zdk::blockFraction (0.5, 1.0, 0.01), 0.0f);
}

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
