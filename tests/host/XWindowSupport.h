#pragma once

// What the real-window tests share: the test's own X connection, screenshots read
// back from the X server and saved as PNG files into build/screenshots, the
// search for a needle along rays from a dial's pivot, the pixels of a hold
// needle found by comparing two windows, a tone played from an audio thread at
// the pace of a real stream, a message loop run until a condition holds, and the
// whole checks that an open window's needles follow a tone and that a hold
// needle hidden by the host leaves nothing on the dial.
//
// Under a bare X server (Xvfb without a window manager) the window-manager atoms
// that the framework looks up without creating do not exist yet, and it would
// set properties with None in their place; the tests intern them first on a
// connection of their own, kept open for the test's life.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Xlib last: it defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zdktest::xwindow
{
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

    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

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

    /** True when the screen has the 24-bit true colour the tests read pixels in. */
    bool hasTrueColour() const
    {
        const auto screen = DefaultScreen (display);
        return DefaultDepth (display, screen) >= 24 && DefaultVisual (display, screen)->c_class == TrueColor;
    }

    ::Display* const display;
};

/** The X display named by $DISPLAY, opened for a real-window test with the
    window-manager atoms interned (before the framework on either side opens its
    own connection); or why the test cannot run there: skipReason when there is no
    display to run on, failure when the display named cannot be used. */
struct TestDisplay
{
    std::unique_ptr<XConnection> connection;
    juce::String skipReason, failure;
};

inline TestDisplay openTestDisplay()
{
    TestDisplay d;
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
    {
        d.skipReason = "no X display: $DISPLAY is not set (run under xvfb-run)";
        return d;
    }

    d.connection = std::make_unique<XConnection> (name);

    if (d.connection->display == nullptr)
    {
        d.failure = "cannot open the X display " + juce::String (name);
        return d;
    }

    if (! d.connection->hasTrueColour())
    {
        d.skipReason = "the X display has no 24-bit true colour; run Xvfb with -screen 0 1280x1024x24";
        return d;
    }

    d.connection->internWindowManagerAtoms();
    return d;
}

//==============================================================================
/** A screenshot as 8-bit RGB, read from the server. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<juce::PixelRGB> pixels;

    bool isValid() const noexcept { return width > 0 && height > 0; }

    /** Brightness 0..255 of the pixel that holds the point, -1 outside. */
    int luminanceAt (double x, double y) const noexcept
    {
        const auto px = (int) std::floor (x), py = (int) std::floor (y);

        if (px < 0 || py < 0 || px >= width || py >= height)
            return -1;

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
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (toImage(), out);
    }
};

/** Bits of a visual's colour mask as an 8-bit channel value. */
inline int channelOf (unsigned long pixel, unsigned long mask)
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
inline Screenshot grabWindow (::Display* display, ::Window window)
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

/** Where the real-window tests leave their screenshots: build/screenshots. */
inline juce::File screenshotFile (const char* name)
{
    return juce::File (ZDK_SCREENSHOT_DIR).getChildFile (name);
}

//==============================================================================
/** A needle meter's dial in a screenshot: where it lies, where its needles turn,
    and how a needle looks against it (a black needle on a light dial, or a light
    needle on a dark one). */
struct DialView
{
    juce::Point<int> origin;
    int width, height;
    double pivotX, pivotY, needleOuterRadius;
    bool lightNeedle;

    bool isNeedleLike (const Screenshot& shot, juce::Point<double> p) const
    {
        const auto l = shot.luminanceAt (origin.x + p.x, origin.y + p.y);
        return lightNeedle ? l > 170 : (l >= 0 && l < 70);
    }
};

/** Visits one point per pixel of radius along a ray from the dial's pivot, in
    dial coordinates. Only the part inside the dial counts, and the pivot's end of
    the ray is left out, where every needle ray crowds together. */
template <typename Visitor>
void forEachRayPoint (const DialView& dial, double angle, Visitor&& visit)
{
    constexpr double margin = 2.0;
    const auto sine = std::sin (angle), cosine = std::cos (angle);

    for (double r = 20.0; r <= dial.needleOuterRadius - 4.0; r += 1.0)
    {
        const juce::Point<double> p (dial.pivotX + 0.5 + r * cosine, dial.pivotY + 0.5 - r * sine);

        if (p.y <= dial.height - margin && p.y >= margin && p.x >= margin && p.x <= dial.width - margin)
            visit (p);
    }
}

/** How much of a ray looks like a needle. With a background screenshot, only
    the points that do not look so there count, so the dial's own print (scale,
    figures) drops out; a ray that mostly does in the background gives 0. */
inline double rayCoverage (const Screenshot& shot, const DialView& dial, double angle,
                           const Screenshot* background = nullptr)
{
    int points = 0, counted = 0, covered = 0;

    forEachRayPoint (dial, angle, [&] (juce::Point<double> p)
    {
        ++points;

        if (background != nullptr && dial.isNeedleLike (*background, p))
            return;

        ++counted;

        if (dial.isNeedleLike (shot, p))
            ++covered;
    });

    return counted > 0 && counted * 2 >= points ? (double) covered / counted : 0.0;
}

/** The share of a ray's points that look like a needle in one screenshot and not
    in the other: what a needle that stood there in the first and not in the
    second leaves behind. */
inline double changedShare (const Screenshot& needleIn, const Screenshot& plainIn, const DialView& dial, double angle)
{
    int points = 0, changed = 0;

    forEachRayPoint (dial, angle, [&] (juce::Point<double> p)
    {
        ++points;

        if (dial.isNeedleLike (needleIn, p) && ! dial.isNeedleLike (plainIn, p))
            ++changed;
    });

    return points > 0 ? (double) changed / points : 0.0;
}

/** The largest changedShare over the rays between two angles. */
inline double largestChangedShare (const Screenshot& needleIn, const Screenshot& plainIn, const DialView& dial,
                                   double fromAngle, double toAngle)
{
    double largest = 0.0;

    for (auto a = std::min (fromAngle, toAngle); a <= std::max (fromAngle, toAngle); a += juce::degreesToRadians (0.1))
        largest = std::max (largest, changedShare (needleIn, plainIn, dial, a));

    return largest;
}

struct NeedleFound
{
    double angle = 0.0;      // radians, the middle of the most covered run of rays
    double coverage = 0.0;   // the most covered ray's coverage
};

/** Searches the rays between two angles for the one most covered by a needle. A
    needle 2.4 pixels wide covers a run of neighbouring rays equally; the middle
    of the run is the needle's angle. */
inline NeedleFound findNeedle (const Screenshot& shot, const DialView& dial, double first, double last,
                               const Screenshot* background = nullptr)
{
    const double step = juce::degreesToRadians (0.1);
    std::vector<double> angles, coverage;

    for (auto a = first; a <= last; a += step)
    {
        angles.push_back (a);
        coverage.push_back (rayCoverage (shot, dial, a, background));
    }

    size_t best = 0;
    for (size_t i = 1; i < coverage.size(); ++i)
        if (coverage[i] > coverage[best])
            best = i;

    const auto level = coverage[best] - 0.05;
    auto low = best, high = best;

    while (low > 0 && coverage[low - 1] >= level)
        --low;

    while (high + 1 < coverage.size() && coverage[high + 1] >= level)
        ++high;

    return { 0.5 * (angles[low] + angles[high]), coverage[best] };
}

/** What one screenshot of a window shows of a hold needle against a screenshot of
    an equal window without one: the dial's pixels close to the hold needle's
    colour there and not in the other, and every other pixel of the dial in which
    the two differ. */
struct HoldPixels
{
    int count = 0;
    /** The mean angle of those pixels about the pivot (radians, as a needle's);
        0 without any. */
    double angle = 0.0;
    int otherDifferences = 0;
};

inline HoldPixels holdPixels (const Screenshot& shot, const Screenshot& other, const DialView& dial, juce::Colour holdColour)
{
    // Close: every channel within a fifth of full scale, so the antialiased rim of
    // the stroke falls out and the dial's own red print, which lies in both
    // screenshots, never counts. Differing: by more than rounding.
    const auto distance = [] (const juce::PixelRGB& p, juce::uint8 r, juce::uint8 g, juce::uint8 b)
    {
        return std::max ({ std::abs (p.getRed() - r), std::abs (p.getGreen() - g), std::abs (p.getBlue() - b) });
    };
    const auto isHoldColoured = [&] (const juce::PixelRGB& p)
    {
        return distance (p, holdColour.getRed(), holdColour.getGreen(), holdColour.getBlue()) <= 51;
    };

    HoldPixels found;
    double sine = 0.0, cosine = 0.0;

    for (int y = dial.origin.y; y < dial.origin.y + dial.height && y < std::min (shot.height, other.height); ++y)
        for (int x = dial.origin.x; x < dial.origin.x + dial.width && x < std::min (shot.width, other.width); ++x)
        {
            const auto& p = shot.pixels[(size_t) (y * shot.width + x)];
            const auto& q = other.pixels[(size_t) (y * other.width + x)];

            if (isHoldColoured (p) && ! isHoldColoured (q))
            {
                // Pixel centres about the pivot, y up, as forEachRayPoint walks.
                const auto angle = std::atan2 (dial.pivotY - (y - dial.origin.y), (x - dial.origin.x) - dial.pivotX);
                sine += std::sin (angle);
                cosine += std::cos (angle);
                ++found.count;
            }
            else if (distance (p, q.getRed(), q.getGreen(), q.getBlue()) > 8)
            {
                ++found.otherDifferences;
            }
        }

    if (found.count > 0)
        found.angle = std::atan2 (sine, cosine);

    return found;
}

//==============================================================================
/** One cycle of a 1 kHz tone at the given peak level in dBFS; 48 samples at 48 kHz. */
inline std::vector<float> toneCycle (double sampleRate, double peakDbfs)
{
    const auto peak = std::pow (10.0, peakDbfs / 20.0);
    const auto length = (int) std::lround (sampleRate / 1000.0);
    std::vector<float> cycle ((size_t) length);

    for (int i = 0; i < length; ++i)
        cycle[(size_t) i] = (float) (peak * std::sin (2.0 * juce::MathConstants<double>::pi * i / length));

    return cycle;
}

/** Plays a cycle over and over as stereo blocks, at the pace of a real stream,
    from its own thread: the host's audio thread. process gets the two channels
    and the block's length. */
class AudioFeeder
{
public:
    using Process = std::function<void (float* left, float* right, int numSamples)>;

    AudioFeeder (Process processToUse, std::vector<float> cycleToPlay, double rate, int samplesPerBlock)
        : process (std::move (processToUse)), cycle (std::move (cycleToPlay)), sampleRate (rate), blockSize (samplesPerBlock)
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
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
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
                    left[(size_t) i] = right[(size_t) i] = cycle[(size_t) ((position + i) % (juce::int64) cycle.size())];

                process (left.data(), right.data(), blockSize);
                position += blockSize;
                played = position;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    const Process process;
    const std::vector<float> cycle;
    const double sampleRate;
    const int blockSize;
    std::atomic<bool> shouldStop { false };
    std::atomic<juce::int64> played { 0 };
    std::thread thread;
};

/** Runs the message loop through pump (which dispatches what is pending) until
    the condition holds or the time is up; checks it every 50 ms. */
template <typename Pump, typename Condition>
bool runLoopUntil (Pump&& pump, Condition&& condition, int deadlineMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    for (;;)
    {
        const auto sliceEnd = juce::Time::getMillisecondCounter() + 50;

        while (juce::Time::getMillisecondCounter() < sliceEnd)
            if (! pump())
                juce::Thread::sleep (1);

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    }
}

//==============================================================================
/** How a meter law's needle is read off the screen: the angle of a reading and
    the reading of an angle (radians, 0 pointing right, counterclockwise), the
    sweep to search, and where the needle rests before any audio. */
struct NeedleLawView
{
    std::function<double (double reading)> angleOf;
    std::function<double (double angle)> readingAt;
    /** The rays searched for the needle: the scale and a little beyond. */
    double sweepFirst, sweepLast;
    /** The needle rests between these angles, within a degree. */
    double restFirst, restLast;
    /** The rays a needle at rest darkens (or lights): the rest angles widened
        by this much. */
    double restRaysMargin;
    /** How far the needle may stand from the steady reading's angle. */
    double tolerance;
    /** The reading as a person reads it, for the test's printout. */
    std::function<juce::String (double reading)> describe;
};

/** Searches every dial of the screenshot for its needle (into found) and tells
    whether each one stands at rest: drawn whole within a degree of the law's
    rest. */
inline bool needlesAtRest (const Screenshot& shot, const std::vector<DialView>& dials, const NeedleLawView& law,
                           std::vector<NeedleFound>& found)
{
    const auto tolerance = juce::degreesToRadians (1.0);
    found.resize (dials.size());

    for (size_t m = 0; m < dials.size(); ++m)
        found[m] = findNeedle (shot, dials[m], law.sweepFirst, law.sweepLast);

    return std::all_of (found.begin(), found.end(), [&] (const NeedleFound& needle)
    {
        return needle.coverage >= 0.8 && needle.angle >= law.restFirst - tolerance && needle.angle <= law.restLast + tolerance;
    });
}

/** Places on the 1280 x 1024 screen for windows up to 540 x 167, none
    overlapping another. CTest runs the window tests at once on one X server, and
    a window lying under another would show that one's pixels in its screenshots
    and be repainted whole once uncovered. Every window has a place of its own:
    each edition's needle test one, each hold test's two windows the stereo
    editions' a place each, the single editions' side by side in one. */
inline const juce::Point<int> screenPlaces[] = {
    { 64, 64 },  { 64, 254 },  { 64, 444 },  { 64, 634 }, { 64, 824 },
    { 640, 64 }, { 640, 254 }, { 640, 444 }, { 640, 634 }, { 640, 824 },
};

/** Whether a window of the size given at the place given lies wholly on the
    display's screen: the server reads back only what does. */
inline bool liesOnScreen (::Display* display, juce::Point<int> topLeft, int width, int height)
{
    const auto screen = DefaultScreen (display);
    return juce::Rectangle<int> (DisplayWidth (display, screen), DisplayHeight (display, screen))
        .contains (juce::Rectangle<int> (topLeft.x, topLeft.y, width, height));
}

/** A window under test: where it is on the X server, and what it shows. */
struct WindowOnScreen
{
    ::Display* display;
    ::Window window;
    int width, height;
    std::vector<DialView> dials;
    /** <name>_rest.png before the tone and <name>.png with it, or
        <name>_hold_off.png once the host turned Hold off, in build/screenshots. */
    juce::String screenshotName;
};

/** Names a meter of a window for the printout and the failure messages. */
inline juce::String meterName (const WindowOnScreen& w, size_t m)
{
    return w.dials.size() == 1 ? juce::String ("meter") : juce::String (m == 0 ? "left meter" : "right meter");
}

/** The tone played through the plug-in, and the pace of the host. */
struct ToneRun
{
    double sampleRate;
    int blockSize;
    double peakDbfs;
    /** Audio fed before the needles are read. */
    double seconds;
    /** How long the window may take to show its needles at rest, and to settle. */
    int deadlineMs;
};

/** Watches the open window until every needle stands at rest and keeps that
    screenshot; then plays the tone through process (the host's audio thread)
    until every needle stands on the ray of steadyReading (cycle), the reading
    computed from the meter's definition, and keeps that screenshot; then checks
    each needle: it left its rest, covers the steady reading's ray, and stands
    within the law's tolerance of it. pump runs the message loop one step. */
template <typename Pump>
void expectNeedlesFollowATone (const WindowOnScreen& w, const NeedleLawView& law, Pump&& pump,
                               const AudioFeeder::Process& process, const ToneRun& tone,
                               const std::function<double (const std::vector<float>& cycle)>& steadyReading)
{
    const auto& dials = w.dials;
    const auto shotName = [&w] (const char* suffix) { return w.screenshotName + suffix + ".png"; };
    const auto degrees = [] (double radians) { return radians * 180.0 / juce::MathConstants<double>::pi; };
    const auto findLawNeedle = [&] (const Screenshot& shot, const DialView& dial, const Screenshot* background)
    {
        return findNeedle (shot, dial, law.sweepFirst, law.sweepLast, background);
    };

    // Before the tone: the window is up and every needle is drawn at rest.
    Screenshot restShot;
    std::vector<NeedleFound> restNeedles (dials.size());

    const auto restShown = runLoopUntil (pump, [&]
    {
        restShot = grabWindow (w.display, w.window);
        return restShot.isValid() && needlesAtRest (restShot, dials, law, restNeedles);
    }, tone.deadlineMs);

    if (restShot.isValid())
        restShot.savePng (screenshotFile (shotName ("_rest").toRawUTF8()));

    ASSERT_TRUE (restShown) << "the editor did not show its needles at rest; see " << shotName ("_rest");
    EXPECT_EQ (restShot.width, w.width);
    EXPECT_EQ (restShot.height, w.height);

    // The tone, and what the meters must settle at, from the samples themselves.
    const auto cycle = toneCycle (tone.sampleRate, tone.peakDbfs);
    const auto expectedValue = steadyReading (cycle);
    const auto expectedAngle = law.angleOf (expectedValue);

    Screenshot toneShot;
    std::vector<NeedleFound> toneNeedles (dials.size());

    {
        AudioFeeder feeder (process, cycle, tone.sampleRate, tone.blockSize);
        const auto neededSamples = (juce::int64) (tone.seconds * tone.sampleRate);

        runLoopUntil (pump, [&]
        {
            if (feeder.samplesPlayed() < neededSamples)
                return false;

            toneShot = grabWindow (w.display, w.window);

            if (! toneShot.isValid())
                return false;

            for (size_t m = 0; m < dials.size(); ++m)
                toneNeedles[m] = findLawNeedle (toneShot, dials[m], &restShot);

            for (const auto& needle : toneNeedles)
                if (needle.coverage < 0.8 || std::abs (needle.angle - expectedAngle) > law.tolerance)
                    return false;

            return true;
        }, tone.deadlineMs);

        EXPECT_GE (feeder.samplesPlayed(), neededSamples);
    }

    ASSERT_TRUE (toneShot.isValid());
    EXPECT_TRUE (toneShot.savePng (screenshotFile (shotName ("").toRawUTF8())));

    const auto restFirst = law.restFirst - law.restRaysMargin, restLast = law.restLast + law.restRaysMargin;
    const auto nearExpected = juce::degreesToRadians (0.5);

    for (size_t m = 0; m < dials.size(); ++m)
    {
        const auto context = meterName (w, m);

        // The needle has left its rest: the rest rays, drawn at rest, are plain now.
        const auto restCleared = largestChangedShare (restShot, toneShot, dials[m], restFirst, restLast);
        EXPECT_GE (restCleared, 0.7) << context;

        // It stands on the ray of the steady reading, which was plain at rest.
        const auto steadyCovered = largestChangedShare (toneShot, restShot, dials[m], expectedAngle - nearExpected,
                                                        expectedAngle + nearExpected);
        EXPECT_GE (steadyCovered, 0.7) << context;

        EXPECT_GE (toneNeedles[m].coverage, 0.8) << context;
        EXPECT_NEAR (degrees (toneNeedles[m].angle), degrees (expectedAngle), degrees (law.tolerance))
            << context << ": reads " << law.readingAt (toneNeedles[m].angle) << ", expected " << expectedValue;

        std::printf ("[ reading  ] %s: needle at %.2f deg (%s); expected %.2f deg (%s); at rest it was at %.2f deg\n",
                     context.toRawUTF8(), degrees (toneNeedles[m].angle),
                     law.describe (law.readingAt (toneNeedles[m].angle)).toRawUTF8(), degrees (expectedAngle),
                     law.describe (expectedValue).toRawUTF8(), degrees (restNeedles[m].angle));
        std::printf ("[ rays     ] %s: rest rays cleared %.2f, steady ray covered %.2f\n", context.toRawUTF8(),
                     restCleared, steadyCovered);
    }
}

//==============================================================================
/** A hold needle on the screen, and how the host turns it off. */
struct HoldNeedleRun
{
    juce::Colour colour;
    /** The tone played to send the hold needle up, and the pace of the host. */
    ToneRun tone;
    /** The reading the hold needle shows in hold mode Infinity once the tone
        (cycle) played for the seconds given, computed from the meter's
        definition: the highest reading. */
    std::function<double (const std::vector<float>& cycle, double seconds)> highestReading;
    /** Sets the Hold parameter of the held window's plug-in to Off, as a host's
        automation does: past the window's switch. */
    std::function<void()> turnHoldOff;
};

/** Two open windows of one edition, fed the same audio through process: held
    opened with Hold at Infinity, plain with Hold off throughout. Plays the tone
    and then silence until both needles are back at rest, with held's hold
    needle left high on the dial (checked: its pixels, where plain has none,
    stand about the highest reading's angle); then the host turns held's Hold
    off. Once held's window shows the switch at Off (nothing outside the dials
    differs from plain's any more) and its needles stay at rest, it keeps held's
    screenshot as <name>_hold_off.png and checks each dial: no pixel of the hold
    needle's colour is left where plain has none, and no other pixel differs. */
template <typename Pump>
void expectHoldNeedleGoneOnceHostTurnsHoldOff (const WindowOnScreen& held, const WindowOnScreen& plain,
                                               const NeedleLawView& law, Pump&& pump,
                                               const AudioFeeder::Process& process, const HoldNeedleRun& run)
{
    ASSERT_EQ (held.dials.size(), plain.dials.size());
    const auto& dials = held.dials;
    const auto& tone = run.tone;
    const auto degrees = [] (double radians) { return juce::radiansToDegrees (radians); };

    Screenshot heldShot, plainShot;
    std::vector<NeedleFound> heldNeedles, plainNeedles;
    std::vector<HoldPixels> hold (dials.size());

    const auto grabBoth = [&]
    {
        heldShot = grabWindow (held.display, held.window);
        plainShot = grabWindow (plain.display, plain.window);
        return heldShot.isValid() && plainShot.isValid() && heldShot.width == held.width && heldShot.height == held.height
            && plainShot.width == held.width && plainShot.height == held.height;
    };
    const auto bothAtRest = [&]
    {
        return needlesAtRest (heldShot, held.dials, law, heldNeedles) && needlesAtRest (plainShot, plain.dials, law, plainNeedles);
    };
    const auto compareDials = [&]
    {
        for (size_t m = 0; m < dials.size(); ++m)
            hold[m] = holdPixels (heldShot, plainShot, dials[m], run.colour);
    };

    // Both windows are up; plain's needles stand at rest. (held's hold needle
    // may stand over its needle, at the bottom of the scale.)
    ASSERT_TRUE (runLoopUntil (pump, [&] { return grabBoth() && needlesAtRest (plainShot, plain.dials, law, plainNeedles); },
                               tone.deadlineMs))
        << "the editors did not show their needles at rest";

    const auto cycle = toneCycle (tone.sampleRate, tone.peakDbfs);
    const auto toneSamples = (juce::int64) (tone.seconds * tone.sampleRate);
    juce::int64 tonePlayed = 0;

    {
        AudioFeeder feeder (process, cycle, tone.sampleRate, tone.blockSize);
        runLoopUntil (pump, [&] { return feeder.samplesPlayed() >= toneSamples; }, tone.deadlineMs);
        tonePlayed = feeder.samplesPlayed();
    }

    ASSERT_GE (tonePlayed, toneSamples);

    // Silence: the needles fall back to rest, held's hold needle stays up.
    AudioFeeder silence (process, std::vector<float> (cycle.size(), 0.0f), tone.sampleRate, tone.blockSize);

    const auto heldUp = runLoopUntil (pump, [&]
    {
        if (! grabBoth() || ! bothAtRest())
            return false;

        compareDials();
        return std::all_of (hold.begin(), hold.end(), [] (const HoldPixels& h) { return h.count >= 20; });
    }, tone.deadlineMs);

    ASSERT_TRUE (heldUp) << "no hold needle stayed on the dial after the tone";

    const auto highest = run.highestReading (cycle, (double) tonePlayed / tone.sampleRate);
    const auto highestAngle = law.angleOf (highest);

    for (size_t m = 0; m < dials.size(); ++m)
    {
        EXPECT_NEAR (degrees (hold[m].angle), degrees (highestAngle), degrees (law.tolerance))
            << meterName (held, m) << ": the hold needle reads " << law.readingAt (hold[m].angle) << ", expected " << highest;

        std::printf ("[ hold     ] %s: hold needle of %d pixels at %.2f deg (%s); highest reading at %.2f deg (%s)\n",
                     meterName (held, m).toRawUTF8(), hold[m].count, degrees (hold[m].angle),
                     law.describe (law.readingAt (hold[m].angle)).toRawUTF8(), degrees (highestAngle),
                     law.describe (highest).toRawUTF8());
    }

    const std::vector<HoldPixels> holdShown = hold;

    // The host turns Hold off. held's window has taken it once its switch shows
    // Off: then nothing outside the dials differs from plain's window. Its
    // meters have had their ticks since once that has held for half a second.
    run.turnHoldOff();

    const auto sameOutsideDials = [&]
    {
        int differing = 0;

        for (int y = 0; y < heldShot.height; ++y)
            for (int x = 0; x < heldShot.width; ++x)
            {
                const auto inDial = std::any_of (dials.begin(), dials.end(), [x, y] (const DialView& d)
                {
                    return x >= d.origin.x && x < d.origin.x + d.width && y >= d.origin.y && y < d.origin.y + d.height;
                });
                const auto& p = heldShot.pixels[(size_t) (y * heldShot.width + x)];
                const auto& q = plainShot.pixels[(size_t) (y * plainShot.width + x)];

                if (! inDial && (p.getRed() != q.getRed() || p.getGreen() != q.getGreen() || p.getBlue() != q.getBlue()))
                    ++differing;
            }

        return differing == 0;
    };

    int checksInARow = 0;
    const auto holdOffShown = runLoopUntil (pump, [&]
    {
        const auto settled = grabBoth() && sameOutsideDials() && bothAtRest();
        checksInARow = settled ? checksInARow + 1 : 0;
        return checksInARow >= 10;
    }, tone.deadlineMs);

    const auto shotName = held.screenshotName + "_hold_off.png";

    if (heldShot.isValid())
    {
        EXPECT_TRUE (heldShot.savePng (screenshotFile (shotName.toRawUTF8())));
    }

    ASSERT_TRUE (holdOffShown) << "the window did not show Hold off with its needles at rest; see " << shotName;

    compareDials();

    for (size_t m = 0; m < dials.size(); ++m)
    {
        EXPECT_EQ (hold[m].count, 0) << meterName (held, m) << ": pixels of the hold needle left at "
                                     << juce::String (degrees (hold[m].angle), 2) << " deg; see " << shotName;
        EXPECT_EQ (hold[m].otherDifferences, 0) << meterName (held, m) << ": see " << shotName;

        std::printf ("[ hold off ] %s: %d pixels of the hold needle's colour left (%d drawn before), %d other pixels differ "
                     "from the window whose Hold was off throughout\n",
                     meterName (held, m).toRawUTF8(), hold[m].count, holdShown[m].count, hold[m].otherDifferences);
    }
}
} // namespace zdktest::xwindow
