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
// Writes <edition>_editor_window_rest.png (before the tone) and
// <edition>_editor_window.png (with the tone) into build/screenshots: orlo_ for
// the stereo edition, orlom_ for the single one.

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
    const char* screenshotName; // <name>_rest.png and <name>.png
};

const VuWindowEdition editions[] = {
    { "OrloVst", ZDK_ORLO_VST_PATH, 540, { vuDialAt (12), vuDialAt (277) }, "orlo_editor_window" },
    { "OrloMVst", ZDK_ORLOM_VST_PATH, 274, { vuDialAt (12) }, "orlom_editor_window" },
};

class VuEditorWindow : public ::testing::TestWithParam<int>
{
protected:
    const VuWindowEdition& edition() const { return editions[GetParam()]; }
};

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
/** Stores a string value of the stereo VU's key in a settings store, in the
    store's file layout: one file per value, the type line and then the text. */
void setVuSetting (const zdktest::TemporaryStore& store, const char* valueName, const char* text)
{
    const auto file = store.getFolder().getChildFile ("zendrik-registry/hkey_current_user/software/zendrik/zdkorlo")
                          .getChildFile (juce::String (valueName).toLowerCase());
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("REG_SZ\n" + juce::String (text) + "\n");
}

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

//==============================================================================
TEST_P (VuEditorWindow, NeedlesFollowAToneOnScreen)
{
    const auto& e = edition();

    const auto display = openTestDisplay();

    if (display.skipReason.isNotEmpty())
        GTEST_SKIP() << display.skipReason;

    ASSERT_TRUE (display.failure.isEmpty()) << display.failure;
    auto& x = *display.connection;
    const auto pump = [] { return juce::dispatchNextMessageOnSystemQueue (true); };

    // Meter type B stated outright: with the default (0.5) the stereo window's
    // type button shows off, and the first application of the controls, which
    // opening the window brings, stores type A from it, so the reading would hang
    // on that hand-over. The single edition reads the same key.
    // A settings store of the test's own, so the meter runs with the settings
    // the test gives it and the user's own stay untouched.
    zdktest::TemporaryStore store;
    setVuSetting (store, "vuType", "1");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, e.pluginPath);
    ASSERT_EQ (found.size(), 1) << "no VST2 plug-in found in " << e.pluginPath;

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), e.width);
    EXPECT_EQ (editor->getHeight(), 167);

    auto window = std::make_unique<HostWindow> (*editor);
    window->setTopLeftPosition (64, 64);
    window->setVisible (true);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

    const auto windowId = (::Window) (juce::pointer_sized_uint) window->getWindowHandle();
    ASSERT_NE (windowId, 0u);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto playThroughPlugin = [&] (float* left, float* right, int n)
    {
        buffer.copyFrom (0, 0, left, n);
        buffer.copyFrom (1, 0, right, n);
        plugin->processBlock (buffer, midi);
    };

    expectNeedlesFollowATone ({ x.display, windowId, e.width, 167, e.dials, e.screenshotName }, vuLawView(), pump,
                              playThroughPlugin, { sampleRate, blockSize, tonePeakDbfs, toneSeconds, deadlineMs }, steadyReading);

    // Closing: the window and the editor before the plug-in, as a host does.
    window.reset();
    editor.reset();
    plugin->releaseResources();
    plugin.reset();
}
INSTANTIATE_TEST_SUITE_P (Editions, VuEditorWindow, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& testInfo) { return std::string (editions[testInfo.param].label); });
} // namespace

#else

TEST (VuEditorWindow, NeedlesFollowAToneOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

#endif
