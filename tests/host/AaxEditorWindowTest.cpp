// Opens the window of each built PPM plug-in (the stereo KettaAax and the single
// KettaMAax) the way an AAX-style host does: through the module's entry points and
// its instance's editor call, as the child of a window of the host's own on the X
// display named by $DISPLAY. The host plays a steady tone through the plug-in from
// an audio thread, runs the plug-in's message loop through its class factory, and
// reads the needles back from the X server's own pixels. The host side uses
// nothing of the plug-in but its C interface.
//
// Writes <edition>_editor_window_rest.png (before the tone) and
// <edition>_editor_window.png (with the tone) into build/screenshots: ketta_ for
// the stereo edition, kettam_ for the single one.

#include "AaxTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if JUCE_LINUX

#include "XWindowSupport.h"

namespace
{
using namespace zdk::aax::testing;
using namespace zdktest::xwindow;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tonePeakDbfs = -12.0;
constexpr double toneSeconds = 1.5;
constexpr int deadlineMs = 60000;

/** The PPM editions and their windows: a light needle on a dark dial. On the
    stereo face meter B turns about a point one pixel further right in its own
    component than meter A; the single face's one meter is laid out as meter A. */
struct PpmWindowEdition
{
    const char* label;
    const char* modulePath;
    int width;
    std::vector<DialView> dials;
    const char* screenshotName; // <name>_rest.png and <name>.png
};

const DialView meterA { { 12, 16 }, 250, 115, 126.0, 149.8, 121.0, true };
const DialView meterB { { 277, 16 }, 250, 115, 127.0, 149.8, 121.0, true };

const PpmWindowEdition editions[] = {
    { "KettaAax", ZDK_KETTA_AAX_PATH, 540, { meterA, meterB }, "ketta_editor_window" },
    { "KettaMAax", ZDK_KETTAM_AAX_PATH, 274, { meterA }, "kettam_editor_window" },
};

class PpmEditorWindow : public ::testing::TestWithParam<int>
{
protected:
    const PpmWindowEdition& edition() const { return editions[GetParam()]; }
};

/** The PPM law: 3.75 degrees per dB about the reference (1.0), between the stops
    at 150 and 30 degrees; values below 0.16 rest at 0.16. */
double ppmAngle (double v)
{
    v = std::max (v, 0.16);
    const auto a = juce::MathConstants<double>::pi * (1.0 - 20.0 * std::log10 (16.0 * v) / 48.0);
    return juce::jlimit (juce::MathConstants<double>::pi / 6.0, 5.0 * juce::MathConstants<double>::pi / 6.0, a);
}

double ppmValueAt (double angle)
{
    return std::pow (10.0, (1.0 - angle / juce::MathConstants<double>::pi) * 48.0 / 20.0) / 16.0;
}

/** Where a PPM at the default settings settles on the tone, computed here from
    its definition: the rectified input lifted by the reference gain (reference
    -12 dBFS, so 24 dB x 0.5 of lift), a one-pole rise that takes 99 % of a step
    in the integration time (10.1496 ms at the default 0.52) and a one-pole fall
    of 24 dB in the return time (1 s). The 4 Hz input high-pass changes a 1 kHz
    tone by far less than the test's tolerance and is left out. */
double steadyReading (const std::vector<float>& cycle)
{
    const auto inputGain = 1.0 / std::pow (10.0, (24.0 * 0.5 - 24.0) * (double) 0.05f);
    const auto integrationMs = std::pow (101.0, (double) (float) (10.45f * 0.05f)) - 1.0;
    const auto returnMs = 1000.0;
    const auto attack = 1.0 - std::pow (0.01, 1.0 / (integrationMs * sampleRate * 0.001));
    const auto release = 1.0 - std::pow (0.0625, 1.0 / (returnMs * sampleRate * 0.001));

    double level = 0.0;

    for (int i = 0; i < (int) (3.0 * sampleRate); ++i)
    {
        const auto in = (double) (float) (std::abs (cycle[(size_t) i % cycle.size()]) * inputGain);
        level += (in - level) * (in > level ? attack : release);
    }

    return level;
}

/** The PPM needle on the screen: the scale and two degrees beyond, its rest on
    the floor of the scale. */
NeedleLawView ppmLawView()
{
    return { ppmAngle, ppmValueAt,
             ppmAngle (32.0) - juce::degreesToRadians (2.0), ppmAngle (0.16) + juce::degreesToRadians (2.0),
             ppmAngle (0.16), ppmAngle (0.16), juce::degreesToRadians (0.5),
             juce::degreesToRadians (0.75), // 0.2 dB at 3.75 degrees a dB
             [] (double v) { return juce::String (20.0 * std::log10 (v), 2) + " dB re the reference"; } };
}

TEST_P (PpmEditorWindow, NeedlesFollowAToneOnScreen)
{
    const auto& which = edition();

    const auto display = openTestDisplay();

    if (display.skipReason.isNotEmpty())
        GTEST_SKIP() << display.skipReason;

    ASSERT_TRUE (display.failure.isEmpty()) << display.failure;
    auto& x = *display.connection;

    // A settings store of the test's own: the PPM's defaults, reference -12 dBFS.
    zdktest::TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    AaxModule module (which.modulePath);
    ASSERT_TRUE (module.isComplete()) << dlerror();
    ASSERT_EQ (module.startup(), ZDK_AAX_OK);
    const auto* factory = module.factory();
    ASSERT_NE (factory, nullptr);

    {
        auto instance = createInstance (module);
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (call (instance).prepare (instance.get(), sampleRate, blockSize, 0), ZDK_AAX_OK);

        // The host's own window, which the editor becomes a child of.
        const auto screen = DefaultScreen (x.display);
        const auto parent = XCreateSimpleWindow (x.display, RootWindow (x.display, screen), 64, 64, (unsigned int) which.width, 167, 0,
                                                 BlackPixel (x.display, screen), BlackPixel (x.display, screen));
        XMapWindow (x.display, parent);
        XSync (x.display, False);

        ZdkAaxEditorInfo info {};
        ASSERT_EQ (call (instance).createEditor (instance.get(), (void*) (uintptr_t) parent, &info), ZDK_AAX_OK);
        EXPECT_NE (info.nativeWindow, nullptr);
        EXPECT_EQ (info.width, which.width);
        EXPECT_EQ (info.height, 167);

        const auto pump = [&]
        {
            while (XPending (x.display) > 0)
            {
                XEvent e;
                XNextEvent (x.display, &e);
            }

            return factory->dispatchMessages (factory, 100) > 0;
        };

        std::vector<float> outLeft (blockSize), outRight (blockSize);
        const auto playThroughInstance = [&] (float* left, float* right, int n)
        {
            const float* inputs[] = { left, right };
            float* outputs[] = { outLeft.data(), outRight.data() };
            call (instance).process (instance.get(), inputs, outputs, n);
        };

        expectNeedlesFollowATone ({ x.display, parent, which.width, 167, which.dials, which.screenshotName }, ppmLawView(), pump,
                                  playThroughInstance, { sampleRate, blockSize, tonePeakDbfs, toneSeconds, deadlineMs },
                                  steadyReading);

        // Closing: the editor before the instance, then the host's window.
        EXPECT_EQ (call (instance).destroyEditor (instance.get()), ZDK_AAX_OK);
        instance.reset();
        XDestroyWindow (x.display, parent);
        XSync (x.display, False);
    }

    EXPECT_EQ (module.shutdown(), ZDK_AAX_OK);
}

INSTANTIATE_TEST_SUITE_P (Editions, PpmEditorWindow, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& testInfo) { return std::string (editions[testInfo.param].label); });
} // namespace

#else

TEST (PpmEditorWindow, NeedlesFollowAToneOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

#endif
