// Opens the window of each built PPM plug-in (the stereo KettaAax and the single
// KettaMAax) the way an AAX-style host does: through the module's entry points and
// its instance's editor call, as the child of a window of the host's own on the X
// display named by $DISPLAY. The host plays a steady tone through the plug-in from
// an audio thread, runs the plug-in's message loop through its class factory, and
// reads the needles back from the X server's own pixels. The host side uses
// nothing of the plug-in but its C interface.
//
// A second test opens the windows of two instances of an edition, each at a
// place of its own on the screen, one with Hold at Infinity and one with Hold
// off, plays a loud tone and then silence through both, and turns the first
// one's Hold off through the instance's parameter call, as a host's automation
// does: once the needles rest, no pixel of the red hold needle may be left on
// its dials where the other window has none.
//
// Writes <edition>_editor_window_rest.png (before the tone),
// <edition>_editor_window.png (with the tone) and
// <edition>_editor_window_hold_off.png (the first window once Hold is off) into
// build/screenshots: ketta_ for the stereo edition, kettam_ for the single one.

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

// The tone that sends the hold needle up: 6 dB above the reference, below the
// over level (8.15 dB above it), so the over LEDs stay dark.
constexpr double loudTonePeakDbfs = -6.0;
constexpr double loudToneSeconds = 1.0;

constexpr int windowHeight = 167;

/** The PPM hold needle's red. */
const juce::Colour ppmHoldColour (255, 0, 0);

/** The PPM editions and their windows: a light needle on a dark dial. On the
    stereo face meter B turns about a point one pixel further right in its own
    component than meter A; the single face's one meter is laid out as meter A. */
struct PpmWindowEdition
{
    const char* label;
    const char* modulePath;
    int width;
    std::vector<DialView> dials;
    const char* screenshotName; // <name>_rest.png, <name>.png and <name>_hold_off.png
    int holdParameter;          // the index of the parameter "Hold"
    /** Where the needle test opens its window, and the hold test its two (see screenPlaces). */
    juce::Point<int> toneAt, heldAt, plainAt;
};

const DialView meterA { { 12, 16 }, 250, 115, 126.0, 149.8, 121.0, true };
const DialView meterB { { 277, 16 }, 250, 115, 127.0, 149.8, 121.0, true };

const PpmWindowEdition editions[] = {
    { "KettaAax", ZDK_KETTA_AAX_PATH, 540, { meterA, meterB }, "ketta_editor_window", 0,
      screenPlaces[8], screenPlaces[5], screenPlaces[6] },
    { "KettaMAax", ZDK_KETTAM_AAX_PATH, 274, { meterA }, "kettam_editor_window", 0,
      screenPlaces[9], screenPlaces[4], screenPlaces[4] + juce::Point<int> (300, 0) },
};

/** An X display to open the windows on, a settings store of the test's own (the
    PPM's defaults, reference -12 dBFS) and the edition's module, started, for
    each test; skips the test without a display to run on. */
class PpmEditorWindow : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        display = openTestDisplay();

        if (display.skipReason.isNotEmpty())
            GTEST_SKIP() << display.skipReason;

        ASSERT_TRUE (display.failure.isEmpty()) << display.failure;
        ASSERT_TRUE (store.isReady());

        module = std::make_unique<AaxModule> (edition().modulePath);
        ASSERT_TRUE (module->isComplete()) << dlerror();
        ASSERT_EQ (module->startup(), ZDK_AAX_OK);
        started = true;
        factory = module->factory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (started)
        {
            EXPECT_EQ (module->shutdown(), ZDK_AAX_OK);
        }
    }

    const PpmWindowEdition& edition() const { return editions[GetParam()]; }
    ::Display* xDisplay() const { return display.connection->display; }

    /** Runs the plug-in's message loop one step, after taking the events of the
        test's own connection. */
    bool pump()
    {
        while (XPending (xDisplay()) > 0)
        {
            XEvent e;
            XNextEvent (xDisplay(), &e);
        }

        return factory->dispatchMessages (factory, 100) > 0;
    }

    // Closed in the reverse order: the module before the store and the display.
    TestDisplay display;
    zdktest::TemporaryStore store;
    std::unique_ptr<AaxModule> module;
    const ZdkAaxClassFactory* factory = nullptr;
    bool started = false;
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

/** How a PPM at the default settings reads the tone, computed here from its
    definition: the rectified input lifted by the reference gain (reference
    -12 dBFS, so 24 dB x 0.5 of lift), a one-pole rise that takes 99 % of a step
    in the integration time (10.1496 ms at the default 0.52) and a one-pole fall
    of 24 dB in the return time (1 s). The 4 Hz input high-pass changes a 1 kHz
    tone by far less than the test's tolerance and is left out. */
struct PpmReadings
{
    double last = 0.0, highest = 0.0;
};

PpmReadings ppmReadings (const std::vector<float>& cycle, double seconds)
{
    const auto inputGain = 1.0 / std::pow (10.0, (24.0 * 0.5 - 24.0) * (double) 0.05f);
    const auto integrationMs = std::pow (101.0, (double) (float) (10.45f * 0.05f)) - 1.0;
    const auto returnMs = 1000.0;
    const auto attack = 1.0 - std::pow (0.01, 1.0 / (integrationMs * sampleRate * 0.001));
    const auto release = 1.0 - std::pow (0.0625, 1.0 / (returnMs * sampleRate * 0.001));

    double level = 0.0;
    PpmReadings readings;

    for (int i = 0; i < (int) (seconds * sampleRate); ++i)
    {
        const auto in = (double) (float) (std::abs (cycle[(size_t) i % cycle.size()]) * inputGain);
        level += (in - level) * (in > level ? attack : release);
        readings.highest = std::max (readings.highest, level);
    }

    readings.last = level;
    return readings;
}

/** Where the needles come to rest on the tone: the reading after three seconds. */
double steadyReading (const std::vector<float>& cycle)
{
    return ppmReadings (cycle, 3.0).last;
}

/** Where the hold needle stands in hold mode Infinity after the tone played for
    the seconds given: the highest reading over them. */
double highestReading (const std::vector<float>& cycle, double seconds)
{
    return ppmReadings (cycle, seconds).highest;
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

/** An instance as the host runs it: prepared to play, and once opened, its
    editor in a window of the host's own. */
struct HostedInstance
{
    Instance instance;
    ::Display* display = nullptr;
    ::Window parent = 0;
    bool editorOpen = false;
    std::vector<float> outLeft = std::vector<float> (blockSize), outRight = std::vector<float> (blockSize);

    /** One block on the host's audio thread. */
    void play (const float* left, const float* right, int n)
    {
        const float* inputs[] = { left, right };
        float* outputs[] = { outLeft.data(), outRight.data() };
        call (instance).process (instance.get(), inputs, outputs, n);
    }

    WindowOnScreen onScreen (const PpmWindowEdition& e) const
    {
        return { display, parent, e.width, windowHeight, e.dials, e.screenshotName };
    }

    ~HostedInstance()
    {
        // Closing: the editor before the instance, then the host's window.
        if (editorOpen)
        {
            EXPECT_EQ (call (instance).destroyEditor (instance.get()), ZDK_AAX_OK);
        }

        instance.reset();

        if (parent != 0)
        {
            XDestroyWindow (display, parent);
            XSync (display, False);
        }
    }
};

/** Creates an instance of the module and prepares it to play. */
void createPrepared (const AaxModule& module, HostedInstance& h)
{
    h.instance = createInstance (module);
    ASSERT_NE (h.instance, nullptr);
    ASSERT_EQ (call (h.instance).prepare (h.instance.get(), sampleRate, blockSize, 0), ZDK_AAX_OK);
}

/** Opens the instance's editor as the child of a window of the host's own at the
    place given. */
void openWindow (const PpmWindowEdition& e, ::Display* display, HostedInstance& h, juce::Point<int> topLeft)
{
    const auto screen = DefaultScreen (display);
    h.display = display;
    h.parent = XCreateSimpleWindow (display, RootWindow (display, screen), topLeft.x, topLeft.y, (unsigned int) e.width,
                                    windowHeight, 0,
                                    BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, h.parent);
    XSync (display, False);

    ZdkAaxEditorInfo info {};
    ASSERT_EQ (call (h.instance).createEditor (h.instance.get(), (void*) (uintptr_t) h.parent, &info), ZDK_AAX_OK);
    h.editorOpen = true;
    EXPECT_NE (info.nativeWindow, nullptr);
    EXPECT_EQ (info.width, e.width);
    EXPECT_EQ (info.height, windowHeight);
}

TEST_P (PpmEditorWindow, NeedlesFollowAToneOnScreen)
{
    const auto& which = edition();

    HostedInstance hosted;
    ASSERT_NO_FATAL_FAILURE (createPrepared (*module, hosted));
    ASSERT_NO_FATAL_FAILURE (openWindow (which, xDisplay(), hosted, which.toneAt));

    expectNeedlesFollowATone (hosted.onScreen (which), ppmLawView(), [this] { return pump(); },
                              [&] (float* left, float* right, int n) { hosted.play (left, right, n); },
                              { sampleRate, blockSize, tonePeakDbfs, toneSeconds, deadlineMs }, steadyReading);
}

TEST_P (PpmEditorWindow, HoldNeedleTurnedOffByTheHostLeavesNothingOnScreen)
{
    const auto& which = edition();

    for (const auto place : { which.heldAt, which.plainAt })
        if (! liesOnScreen (xDisplay(), place, which.width, windowHeight))
            GTEST_SKIP() << "the X screen is too small for the windows; run Xvfb with -screen 0 1280x1024x24";

    HostedInstance held, plain;
    ASSERT_NO_FATAL_FAILURE (createPrepared (*module, held));
    ASSERT_NO_FATAL_FAILURE (createPrepared (*module, plain));

    // The parameter a host's automation lane shows as "Hold": Infinity (2 x 0.5
    // + 0.5 = 1.5, mode 1) in the window under test, off in the other, before
    // either window opens.
    EXPECT_EQ (parameterName (held.instance, which.holdParameter), "Hold");
    ASSERT_EQ (call (held.instance).setParameter (held.instance.get(), which.holdParameter, 0.5f), ZDK_AAX_OK);
    ASSERT_EQ (call (plain.instance).setParameter (plain.instance.get(), which.holdParameter, 0.0f), ZDK_AAX_OK);
    EXPECT_EQ (parameterText (held.instance, which.holdParameter), "Infinity");

    ASSERT_NO_FATAL_FAILURE (openWindow (which, xDisplay(), held, which.heldAt));
    ASSERT_NO_FATAL_FAILURE (openWindow (which, xDisplay(), plain, which.plainAt));

    const auto playThroughBoth = [&] (float* left, float* right, int n)
    {
        held.play (left, right, n);
        plain.play (left, right, n);
    };

    expectHoldNeedleGoneOnceHostTurnsHoldOff (
        held.onScreen (which), plain.onScreen (which), ppmLawView(), [this] { return pump(); }, playThroughBoth,
        { ppmHoldColour, { sampleRate, blockSize, loudTonePeakDbfs, loudToneSeconds, deadlineMs }, highestReading,
          [&] { EXPECT_EQ (call (held.instance).setParameter (held.instance.get(), which.holdParameter, 0.0f), ZDK_AAX_OK); } });
}

INSTANTIATE_TEST_SUITE_P (Editions, PpmEditorWindow, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& testInfo) { return std::string (editions[testInfo.param].label); });
} // namespace

#else

TEST (PpmEditorWindow, NeedlesFollowAToneOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

TEST (PpmEditorWindow, HoldNeedleTurnedOffByTheHostLeavesNothingOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

#endif
