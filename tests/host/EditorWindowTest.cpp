// Opens the window of each built VU plug-in (the stereo OrloVst and the single
// OrloMVst) the way a VST2 host does, in a real top-level window on the X display
// named by $DISPLAY, plays a tone through the plug-in from an audio thread and
// reads the needles back from the X server's own pixels. This is what sees the
// editors as a user does: the plug-in's own framework copy, its own X connection,
// its timer driven through the host's idle calls, and the window system in
// between.
//
// Under a bare X server (Xvfb without a window manager) the window-manager atoms
// that the framework looks up without creating do not exist yet, and it would
// set properties with None in their place; the test interns them first on a
// connection of its own, kept open for the test's life.
//
// A second test opens two windows of an edition, each at a place of its own on
// the screen, one with Hold at Infinity and one with Hold off, plays a loud tone
// and then silence through both, and has the host turn the first one's Hold off
// through the plug-in's parameter, as a DAW's automation does: once the needles
// rest, no pixel of the red hold needle may be left on its dials where the
// other window has none.
//
// Writes <edition>_editor_window_rest.png (before the tone),
// <edition>_editor_window.png (with the tone) and
// <edition>_editor_window_hold_off.png (the first window once Hold is off) into
// build/screenshots: orlo_ for the stereo edition, orlom_ for the single one.

#include "../TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if JUCE_LINUX

// The framework's own loop step: dispatches what is pending on the message
// queue and the X connection. The plug-in clients drive their loops with it too;
// runDispatchLoopUntil is not available with modal loops switched off.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

#include "XWindowSupport.h"

// The framework's VST2 host (7.0.5) looks the plug-in's child window up with
// XQueryTree and never frees the list that it gets back; nothing else of this
// test calls XQueryTree.
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}

namespace
{
using namespace zdktest::xwindow;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tonePeakDbfs = -12.0;
constexpr double toneSeconds = 1.5;   // audio fed before the needles are read

// The tone that sends the hold needle up: 3 dB above the reference, about +3 VU,
// and far below the over level (0 dBFS), so the over LEDs stay dark.
constexpr double loudTonePeakDbfs = -9.0;
constexpr double loudToneSeconds = 1.0;

// Generous, for the window to show and for the needles to settle: a two-core
// machine running the whole suite under AddressSanitizer.
constexpr int deadlineMs = 60000;

/** A VU dial of the windows at its place on the face: the needle pivot below the
    dial's lower edge, a black needle on a light dial. */
constexpr DialView vuDialAt (int x) { return { { x, 16 }, 250, 116, 128.0, 155.0, 134.0, false }; }

/** The VU editions and their windows: the stereo one with two dials, the single
    one with one on a half-width face. */
struct VuWindowEdition
{
    const char* label;
    const char* pluginPath;
    int width;
    std::vector<DialView> dials;
    const char* screenshotName; // <name>_rest.png, <name>.png and <name>_hold_off.png
    int holdParameter;          // the index of the host parameter "Hold"
    /** Where the needle test opens its window, and the hold test its two (see screenPlaces). */
    juce::Point<int> toneAt, heldAt, plainAt;
};

const VuWindowEdition editions[] = {
    { "OrloVst", ZDK_ORLO_VST_PATH, 540, { vuDialAt (12), vuDialAt (277) }, "orlo_editor_window", 1,
      screenPlaces[0], screenPlaces[2], screenPlaces[3] },
    { "OrloMVst", ZDK_ORLOM_VST_PATH, 274, { vuDialAt (12) }, "orlom_editor_window", 0,
      screenPlaces[7], screenPlaces[1], screenPlaces[1] + juce::Point<int> (300, 0) },
};

constexpr int windowHeight = 167;

/** Stores a string value of the stereo VU's key in a settings store, in the
    store's file layout: one file per value, the type line and then the text. */
void setVuSetting (const zdktest::TemporaryStore& store, const char* valueName, const char* text)
{
    const auto file = store.getFolder().getChildFile ("zendrik-registry/hkey_current_user/software/zendrik/zdkorlo")
                          .getChildFile (juce::String (valueName).toLowerCase());
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("REG_SZ\n" + juce::String (text) + "\n");
}

/** An X display to open the windows on, a settings store of the test's own and
    the host's framework, in that order, for each test; skips the test without a
    display to run on. */
class VuEditorWindow : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        display = openTestDisplay();

        if (display.skipReason.isNotEmpty())
            GTEST_SKIP() << display.skipReason;

        ASSERT_TRUE (display.failure.isEmpty()) << display.failure;

        // Meter type B stated outright: with the default (0.5) the stereo window's
        // type button shows off, and the first application of the controls, which
        // opening the window brings, stores type A from it, so the reading would hang
        // on that hand-over. The single edition reads the same key.
        // A settings store of the test's own, so the meter runs with the settings
        // the test gives it and the user's own stay untouched.
        store = std::make_unique<zdktest::TemporaryStore>();
        setVuSetting (*store, "vuType", "1");
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    const VuWindowEdition& edition() const { return editions[GetParam()]; }
    ::Display* xDisplay() const { return display.connection->display; }

private:
    TestDisplay display;
    std::unique_ptr<zdktest::TemporaryStore> store;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
};

/** The VU hold needle's red. */
const juce::Colour vuHoldColour (220, 0, 0);

/** The VU law as the meter is specified to draw it: v = 1 is 0 VU. */
double vuAngle (double v)
{
    v = juce::jlimit (-0.05, 1.5, v);
    auto d = v / 1.44;

    if (v > 0.0)
        d = std::pow (d, 1.2);

    return 2.3823744289722595 - d * 1.5882496193148399;
}

/** The reading that a needle at this angle shows (inverse of vuAngle above 0). */
double vuValueAt (double angle)
{
    const auto d = (2.3823744289722595 - angle) / 1.5882496193148399;
    return d > 0.0 ? 1.44 * std::pow (d, 1.0 / 1.2) : 1.44 * d;
}

//==============================================================================
/** The VU needle on the screen: its sweep and a little beyond, its rest about 0. */
NeedleLawView vuLawView()
{
    return { vuAngle, vuValueAt,
             vuAngle (1.5) - juce::degreesToRadians (3.0), vuAngle (-0.05) + juce::degreesToRadians (3.0),
             vuAngle (0.05), vuAngle (-0.05), 0.0,
             juce::degreesToRadians (0.75), // about 0.1 dB at 0 VU
             [] (double v)
             {
                 return "v = " + juce::String (v, 4) + ", " + juce::String (juce::Decibels::gainToDecibels (v), 2)
                      + " dB re 0 VU; v = 0 at " + juce::String (vuAngle (0.0) * 180.0 / juce::MathConstants<double>::pi, 2)
                      + " deg";
             } };
}

//==============================================================================
/** The VU meter's ballistics at the test's settings (meter type B; reference
    -12 dBFS and integration 350.1 ms by default), computed here from their
    definition: the 4 Hz input high-pass, full-wave rectification with the type B
    calibration and the reference gain, and two cookbook low-passes, a faster one
    while the input rises above the level and a slower one otherwise, sharing one
    history. */
class ReferenceVuMeter
{
public:
    explicit ReferenceVuMeter (double rate)
    {
        const auto integrationMs = std::pow (32.0, 100.0 / 200.0) * 53.0330086 * 1.167;
        inputFilter = Biquad::highPass (4.0, 0.5, rate);
        attack = Biquad::lowPass (804.0 / integrationMs, 0.5, rate);
        release = Biquad::lowPass (469.0 / integrationMs, 0.8972, rate);
    }

    void process (float sample)
    {
        const auto conditioned = (float) inputFilter.tick (sample, inputHistory);
        const auto input = std::abs (conditioned) * 1.4142136 * typeBCalibration * inputGain * 0.8 * 1.033;
        level = (float) (input > level ? attack : release).tick (input, levelHistory);
    }

    float level = 0.0f;

private:
    static constexpr double typeBCalibration = 1.096;
    const double inputGain = 1.0 / std::pow (10.0, (24.0 * 0.5 - 24.0) * (double) 0.05f);

    struct History { double x1 = 0, x2 = 0, y1 = 0, y2 = 0; };

    struct Biquad
    {
        double a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;

        static double alpha (double w, double q, double f, double rate, double k, double p)
        {
            return std::sin (w) / (2.0 * q * (1.0 - std::pow (f / (k * rate), p)));
        }

        static Biquad lowPass (double f, double q, double rate)
        {
            const auto w = juce::MathConstants<double>::twoPi * f / rate, c = std::cos (w);
            const auto a = alpha (w, q, f, rate, 0.50001, 8.0), n = 1.0 + a;
            return { -2.0 * c / n, (1.0 - a) / n, (1.0 - c) / 2.0 / n, (1.0 - c) / n, (1.0 - c) / 2.0 / n };
        }

        static Biquad highPass (double f, double q, double rate)
        {
            const auto w = juce::MathConstants<double>::twoPi * f / rate, c = std::cos (w);
            const auto a = alpha (w, q, f, rate, 0.5001, 6.0), n = 1.0 + a;
            return { -2.0 * c / n, (1.0 - a) / n, (1.0 + c) / 2.0 / n, -(1.0 + c) / n, (1.0 + c) / 2.0 / n };
        }

        double tick (double x, History& h) const
        {
            const auto y = b0 * x + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2;
            h = { x, h.x1, y, h.y1 };
            return y;
        }
    };

    Biquad inputFilter, attack, release;
    History inputHistory, levelHistory;
};

/** Where the needles of a meter fed with the tone come to rest: the reference
    meter run over the same samples for long enough to settle (three seconds). */
double steadyReading (const std::vector<float>& cycle)
{
    ReferenceVuMeter meter (sampleRate);

    for (int i = 0; i < (int) (3.0 * sampleRate); ++i)
        meter.process (cycle[(size_t) i % cycle.size()]);

    return meter.level;
}

/** Where the hold needle stands in hold mode Infinity after the tone played for
    the seconds given: the highest reading of the reference meter over them,
    which takes the needle's overshoot into account. */
double highestReading (const std::vector<float>& cycle, double seconds)
{
    ReferenceVuMeter meter (sampleRate);
    double highest = 0.0;

    for (int i = 0; i < (int) (seconds * sampleRate); ++i)
    {
        meter.process (cycle[(size_t) i % cycle.size()]);
        highest = std::max (highest, (double) meter.level);
    }

    return highest;
}

/** A plain top-level window that holds the host's view of the plug-in editor. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow) : editor (editorToShow)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~HostWindow() override
    {
        removeChildComponent (&editor);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    juce::AudioProcessorEditor& editor;
};

/** The framework's loop step, all that is pending at once. */
bool pumpMessages()
{
    return juce::dispatchNextMessageOnSystemQueue (true);
}

/** A plug-in as the host runs it: the instance, prepared to play, and once
    opened, its editor in a top-level window of the host's. */
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
    ::Window windowId = 0;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    /** One block on the host's audio thread. */
    void play (const float* left, const float* right, int n)
    {
        buffer.copyFrom (0, 0, left, n);
        buffer.copyFrom (1, 0, right, n);
        plugin->processBlock (buffer, midi);
    }

    /** Sets a parameter as a host's automation does. */
    void setParameter (int index, float value)
    {
        plugin->getParameters()[index]->setValue (value);
    }

    WindowOnScreen onScreen (::Display* display, const VuWindowEdition& e) const
    {
        return { display, windowId, e.width, windowHeight, e.dials, e.screenshotName };
    }

    ~HostedPlugin()
    {
        // Closing: the window and the editor before the plug-in, as a host does.
        window.reset();
        editor.reset();

        if (plugin != nullptr)
            plugin->releaseResources();
    }
};

/** Loads the edition's plug-in as a VST2 host does and prepares it to play. */
void loadPlugin (const VuWindowEdition& e, HostedPlugin& p)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, e.pluginPath);
    ASSERT_EQ (found.size(), 1) << "no VST2 plug-in found in " << e.pluginPath;

    juce::String error;
    p.plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    ASSERT_NE (p.plugin, nullptr) << error;
    p.plugin->prepareToPlay (sampleRate, blockSize);
}

/** Opens the plug-in's editor in a top-level window of the host's at the place given. */
void openWindow (const VuWindowEdition& e, HostedPlugin& p, juce::Point<int> topLeft)
{
    p.editor.reset (p.plugin->createEditorIfNeeded());
    ASSERT_NE (p.editor, nullptr);
    EXPECT_EQ (p.editor->getWidth(), e.width);
    EXPECT_EQ (p.editor->getHeight(), windowHeight);

    p.window = std::make_unique<HostWindow> (*p.editor);
    p.window->setTopLeftPosition (topLeft);
    p.window->setVisible (true);
    p.window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

    p.windowId = (::Window) (juce::pointer_sized_uint) p.window->getWindowHandle();
    ASSERT_NE (p.windowId, 0u);
}

//==============================================================================
TEST_P (VuEditorWindow, NeedlesFollowAToneOnScreen)
{
    const auto& e = edition();

    HostedPlugin hosted;
    ASSERT_NO_FATAL_FAILURE (loadPlugin (e, hosted));
    ASSERT_NO_FATAL_FAILURE (openWindow (e, hosted, e.toneAt));

    expectNeedlesFollowATone (hosted.onScreen (xDisplay(), e), vuLawView(), pumpMessages,
                              [&] (float* left, float* right, int n) { hosted.play (left, right, n); },
                              { sampleRate, blockSize, tonePeakDbfs, toneSeconds, deadlineMs }, steadyReading);
}

TEST_P (VuEditorWindow, HoldNeedleTurnedOffByTheHostLeavesNothingOnScreen)
{
    const auto& e = edition();

    for (const auto place : { e.heldAt, e.plainAt })
        if (! liesOnScreen (xDisplay(), place, e.width, windowHeight))
            GTEST_SKIP() << "the X screen is too small for the windows; run Xvfb with -screen 0 1280x1024x24";

    HostedPlugin held, plain;
    ASSERT_NO_FATAL_FAILURE (loadPlugin (e, held));
    ASSERT_NO_FATAL_FAILURE (loadPlugin (e, plain));

    // The parameter a host's automation lane shows as "Hold".
    ASSERT_GT ((int) held.plugin->getParameters().size(), e.holdParameter);
    EXPECT_EQ (held.plugin->getParameters()[e.holdParameter]->getName (32), "Hold");

    // Hold at Infinity (2 x 0.5 + 0.5 = 1.5, mode 1) in the window under test,
    // off in the other, before either window opens.
    held.setParameter (e.holdParameter, 0.5f);
    plain.setParameter (e.holdParameter, 0.0f);
    EXPECT_EQ (held.plugin->getParameters()[e.holdParameter]->getCurrentValueAsText(), "Infinity");

    ASSERT_NO_FATAL_FAILURE (openWindow (e, held, e.heldAt));
    ASSERT_NO_FATAL_FAILURE (openWindow (e, plain, e.plainAt));

    const auto playThroughBoth = [&] (float* left, float* right, int n)
    {
        held.play (left, right, n);
        plain.play (left, right, n);
    };

    expectHoldNeedleGoneOnceHostTurnsHoldOff (
        held.onScreen (xDisplay(), e), plain.onScreen (xDisplay(), e), vuLawView(), pumpMessages, playThroughBoth,
        { vuHoldColour, { sampleRate, blockSize, loudTonePeakDbfs, loudToneSeconds, deadlineMs },
          highestReading, [&] { held.setParameter (e.holdParameter, 0.0f); } });
}

INSTANTIATE_TEST_SUITE_P (Editions, VuEditorWindow, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& testInfo) { return std::string (editions[testInfo.param].label); });
} // namespace

#else

TEST (VuEditorWindow, NeedlesFollowAToneOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

TEST (VuEditorWindow, HoldNeedleTurnedOffByTheHostLeavesNothingOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

#endif
