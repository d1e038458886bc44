// Opens the stereo VU window of the built OrloVst plug-in the way a VST2 host
// does, in a real top-level window on the X display named by $DISPLAY, plays a
// tone through the plug-in from an audio thread and reads the needles back from
// the X server's own pixels. This is the one test that sees the editor as a user
// does: the plug-in's own framework copy, its own X connection, its timer driven
// through the host's idle calls, and the window system in between.
//
// Under a bare X server (Xvfb without a window manager) the window-manager atoms
// that the framework looks up without creating do not exist yet, and it would
// set properties with None in their place; the test interns them first on a
// connection of its own, kept open for the test's life.
//
// Writes orlo_editor_window_rest.png (before the tone) and
// orlo_editor_window.png (with the tone) into ZDK_EDITOR_SCREENSHOT_DIR.

#include "../TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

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

// Xlib last: it defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The framework's VST2 host (7.0.5) looks the plug-in's child window up with
// XQueryTree and never frees the list that it gets back; nothing else of this
// test calls XQueryTree.
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 1000.0;
constexpr double tonePeakDbfs = -12.0;
constexpr double toneSeconds = 1.5;   // audio fed before the needles are read

// Generous: a two-core machine running the whole suite under AddressSanitizer.
constexpr int windowDeadlineMs = 60000;
constexpr int needleDeadlineMs = 60000;

// Editor geometry: two dials, the needle pivot below each dial's lower edge.
const juce::Point<int> dialOrigins[] = { { 12, 16 }, { 277, 16 } };
constexpr int dialWidth = 250, dialHeight = 116;
constexpr double pivotX = 128.0, pivotY = 155.0;
constexpr double needleOuterRadius = 134.0;

constexpr double degrees (double radians) noexcept { return radians * 180.0 / juce::MathConstants<double>::pi; }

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

//==============================================================================
/** The test's own connection to the X server. */
class XConnection
{
public:
    explicit XConnection (const char* name) : display (XOpenDisplay (name)) {}

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** Interns every window-manager atom that the framework only looks up, so
        the properties it sets on its windows name atoms that exist. */
    void internWindowManagerAtoms()
    {
        const char* names[] = {
            "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
            "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_ICON", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW",
            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS",
            "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "XdndAware",
        };

        for (auto* name : names)
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ::Display* const display;
};

//==============================================================================
/** A screenshot as 8-bit RGB, read from the server. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<juce::PixelRGB> pixels;

    bool isValid() const noexcept { return width > 0 && height > 0; }

    /** Brightness 0..255 of the pixel that holds the point, 255 outside. */
    int luminanceAt (double x, double y) const noexcept
    {
        const auto px = (int) std::floor (x), py = (int) std::floor (y);

        if (px < 0 || py < 0 || px >= width || py >= height)
            return 255;

        const auto& p = pixels[(size_t) (py * width + px)];
        return (p.getRed() * 299 + p.getGreen() * 587 + p.getBlue() * 114) / 1000;
    }

    juce::Image toImage() const
    {
        juce::Image image (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto& p = pixels[(size_t) (y * width + x)];
                image.setPixelAt (x, y, juce::Colour (p.getRed(), p.getGreen(), p.getBlue()));
            }

        return image;
    }

    bool savePng (const juce::File& file) const
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (toImage(), out);
    }
};

/** Bits of a visual's colour mask as an 8-bit channel value. */
int channelOf (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto bits = mask >> shift;
    return (int) (((pixel & mask) >> shift) * 255 / bits);
}

/** What a user sees of the window, as the X server holds it: the window's own
    pixels with those of its child windows (the plug-in's editor). */
Screenshot grabWindow (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    auto* image = XGetImage (display, window, 0, 0, (unsigned int) attributes.width,
                             (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    Screenshot shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize ((size_t) (shot.width * shot.height));

    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            shot.pixels[(size_t) (y * shot.width + x)]
                .setARGB (255,
                          (juce::uint8) channelOf (pixel, image->red_mask),
                          (juce::uint8) channelOf (pixel, image->green_mask),
                          (juce::uint8) channelOf (pixel, image->blue_mask));
        }

    XDestroyImage (image);
    return shot;
}

//==============================================================================
constexpr int darkLuminance = 70;   // the needle is black; the dial face is light

bool isDark (const Screenshot& shot, juce::Point<int> dialOrigin, juce::Point<double> p)
{
    return shot.luminanceAt (dialOrigin.x + p.x, dialOrigin.y + p.y) < darkLuminance;
}

/** Visits one point per pixel of radius along a ray from a dial's pivot, in dial
    coordinates. Only the part inside the dial counts, and the pivot's end of the
    ray is left out, where every needle ray crowds together. */
template <typename Visitor>
void forEachRayPoint (double angle, Visitor&& visit)
{
    constexpr double margin = 2.0;
    const auto sine = std::sin (angle), cosine = std::cos (angle);

    for (double r = 20.0; r <= needleOuterRadius - 4.0; r += 1.0)
    {
        const juce::Point<double> p (pivotX + 0.5 + r * cosine, pivotY + 0.5 - r * sine);

        if (p.y <= dialHeight - margin && p.y >= margin && p.x >= margin && p.x <= dialWidth - margin)
            visit (p);
    }
}

/** How much of a ray is covered by dark pixels. With a background screenshot,
    only the points that are light there count, so the dial's own print (scale,
    figures) drops out; a ray that is mostly dark in the background gives 0. */
double rayDarkness (const Screenshot& shot, juce::Point<int> dialOrigin, double angle,
                    const Screenshot* background = nullptr)
{
    int points = 0, counted = 0, dark = 0;

    forEachRayPoint (angle, [&] (juce::Point<double> p)
    {
        ++points;

        if (background != nullptr && isDark (*background, dialOrigin, p))
            return;

        ++counted;

        if (isDark (shot, dialOrigin, p))
            ++dark;
    });

    return counted > 0 && counted * 2 >= points ? (double) dark / counted : 0.0;
}

/** The share of a ray's points that are dark in one screenshot and light in the
    other: what a needle that stood there in the first and not in the second
    leaves behind. */
double changedShare (const Screenshot& darkIn, const Screenshot& lightIn, juce::Point<int> dialOrigin, double angle)
{
    int points = 0, changed = 0;

    forEachRayPoint (angle, [&] (juce::Point<double> p)
    {
        ++points;

        if (isDark (darkIn, dialOrigin, p) && ! isDark (lightIn, dialOrigin, p))
            ++changed;
    });

    return points > 0 ? (double) changed / points : 0.0;
}

/** The largest changedShare over the rays between two angles. */
double largestChangedShare (const Screenshot& darkIn, const Screenshot& lightIn, juce::Point<int> dialOrigin,
                            double fromAngle, double toAngle)
{
    double largest = 0.0;

    for (auto a = std::min (fromAngle, toAngle); a <= std::max (fromAngle, toAngle); a += juce::degreesToRadians (0.1))
        largest = std::max (largest, changedShare (darkIn, lightIn, dialOrigin, a));

    return largest;
}

struct NeedleFound
{
    double angle = 0.0;      // radians, the middle of the darkest run of rays
    double darkness = 0.0;   // the darkest ray's darkness
};

/** Searches the dial's sweep (and a little beyond) for the darkest ray. A needle
    2.4 pixels wide darkens a run of neighbouring rays equally; the middle of the
    run is the needle's angle. */
NeedleFound findNeedle (const Screenshot& shot, juce::Point<int> dialOrigin, const Screenshot* background = nullptr)
{
    const double step = juce::degreesToRadians (0.1);
    const double first = vuAngle (1.5) - juce::degreesToRadians (3.0);
    const double last = vuAngle (-0.05) + juce::degreesToRadians (3.0);

    std::vector<double> angles, darkness;

    for (auto a = first; a <= last; a += step)
    {
        angles.push_back (a);
        darkness.push_back (rayDarkness (shot, dialOrigin, a, background));
    }

    size_t best = 0;
    for (size_t i = 1; i < darkness.size(); ++i)
        if (darkness[i] > darkness[best])
            best = i;

    const auto level = darkness[best] - 0.05;
    auto low = best, high = best;

    while (low > 0 && darkness[low - 1] >= level)
        --low;

    while (high + 1 < darkness.size() && darkness[high + 1] >= level)
        ++high;

    return { 0.5 * (angles[low] + angles[high]), darkness[best] };
}

bool isAtRest (const NeedleFound& needle)
{
    const auto tolerance = juce::degreesToRadians (1.0);
    return needle.darkness >= 0.8
        && needle.angle >= vuAngle (0.05) - tolerance
        && needle.angle <= vuAngle (-0.05) + tolerance;
}

//==============================================================================
/** The 1 kHz test tone, one cycle of it; 48 samples at 48 kHz. */
std::vector<float> toneCycle()
{
    const auto peak = juce::Decibels::decibelsToGain (tonePeakDbfs);
    const auto length = (int) std::lround (sampleRate / toneHz);
    std::vector<float> cycle ((size_t) length);

    for (int i = 0; i < length; ++i)
        cycle[(size_t) i] = (float) (peak * std::sin (juce::MathConstants<double>::twoPi * i / length));

    return cycle;
}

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

//==============================================================================
/** Plays the tone through the plug-in in 512-sample blocks, at the pace of a
    real 48 kHz stream, from its own thread: the host's audio thread. */
class AudioFeeder
{
public:
    AudioFeeder (juce::AudioProcessor& p, std::vector<float> cycleToPlay)
        : processor (p), cycle (std::move (cycleToPlay)), buffer (2, blockSize)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioFeeder()
    {
        shouldStop = true;
        thread.join();
    }

    juce::int64 samplesPlayed() const noexcept { return played.load(); }

private:
    void run()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::int64 position = 0;

        while (! shouldStop)
        {
            const auto due = (juce::int64) ((juce::Time::getMillisecondCounterHiRes() - start) * 0.001 * sampleRate);

            // A thread that was held up catches up, but never with more than a
            // few blocks at once, so the editor sees blocks arriving throughout.
            for (int burst = 0; position + blockSize <= due && burst < 4; ++burst)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = cycle[(size_t) ((position + i) % (juce::int64) cycle.size())];
                    buffer.setSample (0, i, sample);
                    buffer.setSample (1, i, sample);
                }

                processor.processBlock (buffer, midi);
                position += blockSize;
                played = position;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    const std::vector<float> cycle;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> shouldStop { false };
    std::atomic<juce::int64> played { 0 };
    std::thread thread;
};

/** Runs the message loop (ours, and through the host's idle calls the plug-in's)
    until the condition holds or the time is up; checks it every 50 ms. */
template <typename Condition>
bool runLoopUntil (Condition&& condition, int deadlineMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    for (;;)
    {
        const auto sliceEnd = juce::Time::getMillisecondCounter() + 50;

        while (juce::Time::getMillisecondCounter() < sliceEnd)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    }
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

juce::File screenshotFile (const char* name)
{
    return juce::File (ZDK_EDITOR_SCREENSHOT_DIR).getChildFile (name);
}

//==============================================================================
TEST (OrloEditorWindow, NeedlesFollowAToneOnScreen)
{
    const char* displayName = std::getenv ("DISPLAY");

    if (displayName == nullptr || *displayName == 0)
        GTEST_SKIP() << "no X display: $DISPLAY is not set (run under xvfb-run)";

    // Before the framework on either side opens its own connection.
    XConnection x (displayName);
    ASSERT_NE (x.display, nullptr) << "cannot open the X display " << displayName;

    {
        const auto screen = DefaultScreen (x.display);
        const auto depth = DefaultDepth (x.display, screen);
        const auto* visual = DefaultVisual (x.display, screen);

        if (depth < 24 || visual->c_class != TrueColor)
            GTEST_SKIP() << "the X display has depth " << depth
                         << " without true colour; run Xvfb with -screen 0 1280x1024x24";
    }

    x.internWindowManagerAtoms();

    // Meter type B stated outright: with the default (0.5) the type button shows
    // off, and the first application of the controls, which opening the window
    // brings, stores type A from it, so the reading would hang on that hand-over.
    // A settings store of the test's own, so the meter runs with the settings
    // the test gives it and the user's own stay untouched.
    zdktest::TemporaryStore store;
    setVuSetting (store, "vuType", "1");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, ZDK_ORLO_VST_PATH);
    ASSERT_EQ (found.size(), 1) << "no VST2 plug-in found in " << ZDK_ORLO_VST_PATH;

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 540);
    EXPECT_EQ (editor->getHeight(), 167);

    auto window = std::make_unique<HostWindow> (*editor);
    window->setTopLeftPosition (64, 64);
    window->setVisible (true);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);

    const auto windowId = (::Window) (juce::pointer_sized_uint) window->getWindowHandle();
    ASSERT_NE (windowId, 0u);

    // Before the tone: the window is up and both needles are drawn at rest.
    Screenshot restShot;
    NeedleFound restNeedles[2];

    const auto restShown = runLoopUntil ([&]
    {
        restShot = grabWindow (x.display, windowId);

        if (! restShot.isValid())
            return false;

        for (int m = 0; m < 2; ++m)
            restNeedles[m] = findNeedle (restShot, dialOrigins[m]);

        return isAtRest (restNeedles[0]) && isAtRest (restNeedles[1]);
    }, windowDeadlineMs);

    if (restShot.isValid())
        restShot.savePng (screenshotFile ("orlo_editor_window_rest.png"));

    ASSERT_TRUE (restShown) << "the editor did not show both needles at rest; see orlo_editor_window_rest.png";
    EXPECT_EQ (restShot.width, 540);
    EXPECT_EQ (restShot.height, 167);

    // The tone, and what the meters must settle at, from the samples themselves.
    const auto cycle = toneCycle();
    const auto expectedValue = steadyReading (cycle);
    const auto expectedAngle = vuAngle (expectedValue);
    const auto tolerance = juce::degreesToRadians (0.75);   // about 0.1 dB at 0 VU

    Screenshot toneShot;
    NeedleFound toneNeedles[2];

    {
        AudioFeeder feeder (*plugin, cycle);
        const auto neededSamples = (juce::int64) (toneSeconds * sampleRate);

        runLoopUntil ([&]
        {
            if (feeder.samplesPlayed() < neededSamples)
                return false;

            toneShot = grabWindow (x.display, windowId);

            if (! toneShot.isValid())
                return false;

            for (int m = 0; m < 2; ++m)
                toneNeedles[m] = findNeedle (toneShot, dialOrigins[m], &restShot);

            for (const auto& needle : toneNeedles)
                if (needle.darkness < 0.8 || std::abs (needle.angle - expectedAngle) > tolerance)
                    return false;

            return true;
        }, needleDeadlineMs);

        EXPECT_GE (feeder.samplesPlayed(), neededSamples);
    }

    ASSERT_TRUE (toneShot.isValid());
    EXPECT_TRUE (toneShot.savePng (screenshotFile ("orlo_editor_window.png")));

    for (int m = 0; m < 2; ++m)
    {
        const auto context = juce::String (m == 0 ? "left" : "right") + " meter";

        // The needle has left its rest: the rest rays, dark at rest, are light now.
        EXPECT_GE (largestChangedShare (restShot, toneShot, dialOrigins[m], vuAngle (0.05), vuAngle (-0.05)), 0.7)
            << context;

        // It stands on the ray of the steady reading, which was light at rest.
        const auto nearExpected = juce::degreesToRadians (0.5);
        EXPECT_GE (largestChangedShare (toneShot, restShot, dialOrigins[m],
                                        expectedAngle - nearExpected, expectedAngle + nearExpected), 0.7)
            << context;

        EXPECT_GE (toneNeedles[m].darkness, 0.8) << context;
        EXPECT_NEAR (degrees (toneNeedles[m].angle), degrees (expectedAngle), degrees (tolerance))
            << context << ": reads " << vuValueAt (toneNeedles[m].angle) << ", expected " << expectedValue;

        std::printf ("[ reading  ] %s: needle at %.2f deg (v = %.4f, %+.2f dB re 0 VU); "
                     "expected %.2f deg (v = %.4f, %+.2f dB); at rest it was at %.2f deg (v = 0 at %.2f deg)\n",
                     context.toRawUTF8(), degrees (toneNeedles[m].angle), vuValueAt (toneNeedles[m].angle),
                     juce::Decibels::gainToDecibels (vuValueAt (toneNeedles[m].angle)),
                     degrees (expectedAngle), expectedValue, juce::Decibels::gainToDecibels (expectedValue),
                     degrees (restNeedles[m].angle), degrees (vuAngle (0.0)));
        std::printf ("[ rays     ] %s: rest rays cleared %.2f, steady ray covered %.2f\n", context.toRawUTF8(),
                     largestChangedShare (restShot, toneShot, dialOrigins[m], vuAngle (0.05), vuAngle (-0.05)),
                     largestChangedShare (toneShot, restShot, dialOrigins[m],
                                          expectedAngle - nearExpected, expectedAngle + nearExpected));
    }

    // Closing: the window and the editor before the plug-in, as a host does.
    window.reset();
    editor.reset();
    plugin->releaseResources();
    plugin.reset();
}
} // namespace

#else

TEST (OrloEditorWindow, NeedlesFollowAToneOnScreen)
{
    GTEST_SKIP() << "reads the window back through the X server";
}

#endif
