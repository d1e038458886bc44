// The needle meter drawn headlessly into images: needle and hold-needle angles
// against the VU law written out here, the over LED against the strip's frames,
// and the repaint zones against the pixels that really change between two ticks.

#include "COldVuMeter2.h"
#include "KettaImages.h"
#include "KettaLooks.h"
#include "NeedleLaw.h"
#include "DialGeometry.h"
#include "TestSupport.h"
#include "ZdkSharedImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

using zdktest::pi;
using zdktest::render;

// The VU meter faces' geometry.
constexpr float pivotX = 128.0f, pivotY = 155.0f;
constexpr float needleInner = 3.0f, needleOuter = 134.0f;
constexpr float holdInner = 121.0f, holdOuter = 134.0f;
constexpr int meterWidth = 250, meterHeight = 116;

// The repaint zones of the VU dial. The high zone is one column wider than the
// dial layout's 100: the antialiased tip at the 1.5 stop reaches column 230.
const juce::Rectangle<int> lowZone { 20, 20, 120, 96 }, midZone { 70, 20, 110, 96 },
                           highZone { 130, 20, 101, 96 }, wideZone { 20, 20, 220, 96 },
                           ledZone { 181, 90, 20, 20 };

struct Meter : zdk::COldVuMeter2
{
    Meter() : COldVuMeter2 ({ pivotX, pivotY }, needleInner, needleOuter, holdInner, holdOuter)
    {
        setSize (meterWidth, meterHeight);
    }
};

/** The scale as the dial is printed: 0 at 136.5 degrees, 1.44 (+3 dB above
    0 VU) at 45.5 degrees, the 91 degrees between spread by the 1.2 power of the
    value's share of 1.44, linear below 0; values beyond the stops rest on them. */
double expectedAngleDegrees (double v)
{
    v = std::clamp (v, -0.05, 1.5);
    const auto share = v / 1.44;
    return 136.5 - 91.0 * (v > 0.0 ? std::pow (share, 1.2) : share);
}

/** Pixel centres relative to the point the needles turn about. */
struct Polar
{
    double radius, degrees;
};

Polar polarOf (int x, int y, juce::Point<float> pivot = { pivotX, pivotY })
{
    const auto dx = (x + 0.5) - (pivot.x + 0.5);
    const auto dy = (pivot.y + 0.5) - (y + 0.5);
    return { std::hypot (dx, dy), std::atan2 (dy, dx) * 180.0 / pi };
}

bool isRed (juce::Colour c)      { return c.getAlpha() > 0 && c.getRed() > 120 && c.getGreen() < 60; }
bool isBlack (juce::Colour c)    { return c.getAlpha() > 0 && c.getRed() < 60 && c.getGreen() < 60; }

struct RayMeasurement
{
    double meanDegrees = 0.0;    // coverage-weighted angle of the pixels in the annulus
    double outerRadius = 0.0;    // farthest pixel at least half covered
    double innerRadius = 1.0e9;  // nearest pixel at least half covered
    double weight = 0.0;
};

template <typename Predicate>
RayMeasurement measure (const juce::Image& image, double fromRadius, double toRadius, Predicate matches,
                        juce::Point<float> pivot = { pivotX, pivotY })
{
    RayMeasurement m;
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (! matches (c))
                continue;

            const auto p = polarOf (x, y, pivot);
            const auto coverage = c.getFloatAlpha();

            if (coverage >= 0.5f)
            {
                m.outerRadius = std::max (m.outerRadius, p.radius);
                m.innerRadius = std::min (m.innerRadius, p.radius);
            }

            if (p.radius >= fromRadius && p.radius <= toRadius)
            {
                sum += coverage * p.degrees;
                m.weight += coverage;
            }
        }
    }

    m.meanDegrees = m.weight > 0.0 ? sum / m.weight : std::numeric_limits<double>::quiet_NaN();
    return m;
}

juce::Image decodeLedStrip()
{
    return zdktest::decodeImage (ZdkSharedImages::led_strip_png, ZdkSharedImages::led_strip_pngSize);
}

/** Whether the 20 x 20 area of the render at (181, 90) equals the strip's frame
    starting at frameY, or is fully transparent for frameY < 0. */
::testing::AssertionResult ledAreaShows (const juce::Image& rendered, const juce::Image& strip, int frameY)
{
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            const auto got = rendered.getPixelAt (181 + x, 90 + y).getARGB();
            const auto want = frameY < 0 ? 0u : strip.getPixelAt (x, frameY + y).getARGB();

            if (got != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << want;
        }
    }

    return ::testing::AssertionSuccess();
}

//==============================================================================
TEST (NeedleMeter, SetMeterValuesLimitsBothValues)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float in, stored;
    };

    const Case cases[] = {
        { -1.0f, -0.05f }, { -0.05f, -0.05f }, { -0.04f, -0.04f }, { 0.0f, 0.0f },
        { 1.2f, 1.2f },    { 3.0f, 3.0f },     { 3.0001f, 3.0f },  { 5.0f, 3.0f },
        { nan, -0.05f },   { inf, 3.0f },      { -inf, -0.05f },
    };

    Meter meter;

    for (const auto& c : cases)
    {
        // the hold value is set to the same input from the other argument slot
        meter.setMeterValues (c.in, c.in, 0.0f, 0.0f);
        EXPECT_EQ (meter.getNeedleValue(), c.stored) << "needle " << c.in;
        EXPECT_EQ (meter.getHoldValue(), c.stored) << "hold " << c.in;

        meter.setMeterValues (0.7f, c.in, 0.0f, 0.0f);
        EXPECT_EQ (meter.getNeedleValue(), 0.7f);
        EXPECT_EQ (meter.getHoldValue(), c.stored) << "hold alone " << c.in;
    }
}

TEST (NeedleMeter, HoldModeAndOverStateAreStored)
{
    struct Case
    {
        float holdMode;
        bool shown;
    };

    const Case cases[] = { { 0.0f, false }, { 0.99f, false }, { 1.0f, true }, { 2.0f, true } };

    Meter meter;

    for (const auto& c : cases)
    {
        meter.setMeterValues (0.5f, 0.5f, c.holdMode, 0.5f);
        EXPECT_EQ (meter.showHold, c.shown) << c.holdMode;
        EXPECT_EQ (meter.overState, 0.5f);
    }
}

TEST (NeedleMeter, FreshMeterIsFullyDefined)
{
    Meter meter;

    EXPECT_FALSE (meter.showHold);
    EXPECT_FALSE (meter.holdResetRequested);
    EXPECT_FALSE (meter.overClearRequested);
    EXPECT_EQ (meter.overState, -1.0f);
    EXPECT_EQ (meter.getNeedleValue(), 0.05f);
    EXPECT_EQ (meter.getHoldValue(), 0.05f);
    ASSERT_TRUE (meter.getLedImage().isValid());
    EXPECT_EQ (meter.getLedImage().getWidth(), 20);
    EXPECT_EQ (meter.getLedImage().getHeight(), 60);

    // before any update: the needle at 0.05, no hold needle, the dark LED
    const auto image = render (meter);
    const auto needle = measure (image, needleOuter - 8.0, needleOuter - 1.0, isBlack);
    EXPECT_NEAR (needle.meanDegrees, expectedAngleDegrees (0.05), 0.1);

    int redOutsideLed = 0;

    for (int y = 0; y < meterHeight; ++y)
        for (int x = 0; x < meterWidth; ++x)
            redOutsideLed += (! ledZone.contains (x, y) && isRed (image.getPixelAt (x, y))) ? 1 : 0;

    EXPECT_EQ (redOutsideLed, 0);

    EXPECT_TRUE (ledAreaShows (image, decodeLedStrip(), 0));
}

TEST (NeedleMeter, NeedlesPointAlongTheLaw)
{
    // 0, 0 VU, the +3 dB stop mark and a value beyond the scale (drawn at 1.5)
    const float values[] = { 0.0f, 1.0f, 1.44f, 5.0f };

    for (const auto v : values)
    {
        SCOPED_TRACE (v);
        const auto expected = expectedAngleDegrees (v);

        Meter meter;

        // needle alone
        meter.setMeterValues (v, v, 0.0f, 0.5f);
        const auto needleOnly = render (meter);
        const auto needle = measure (needleOnly, needleOuter - 8.0, needleOuter - 1.0, isBlack);
        ASSERT_GT (needle.weight, 3.0);
        EXPECT_NEAR (needle.meanDegrees, expected, 0.1);
        EXPECT_NEAR (needle.outerRadius, needleOuter, 1.5);

        // hold needle at v, the needle parked far away on the other side of the dial
        const auto parked = v > 0.7f ? 0.0f : 1.44f;
        meter.setMeterValues (parked, v, 1.0f, 0.5f);
        const auto withHold = render (meter);
        const auto hold = measure (withHold, holdInner + 1.0, holdOuter - 1.0, isRed);
        ASSERT_GT (hold.weight, 3.0);
        EXPECT_NEAR (hold.meanDegrees, expected, 0.1);
        EXPECT_NEAR (hold.outerRadius, holdOuter, 1.5);
        EXPECT_NEAR (hold.innerRadius, holdInner, 1.5);

        // the parked needle is still where its own value says
        const auto other = measure (withHold, needleOuter - 30.0, needleOuter - 20.0, isBlack);
        EXPECT_NEAR (other.meanDegrees, expectedAngleDegrees (parked), 0.3);
    }
}

TEST (NeedleMeter, HiddenHoldNeedleLeavesNoRed)
{
    const float holds[] = { -0.05f, 0.3f, 0.8f, 1.2f, 3.0f };

    for (const auto h : holds)
    {
        Meter meter;
        meter.setMeterValues (1.0f, h, 0.99f, 2.0f);   // no LED either
        const auto image = render (meter);

        int red = 0, black = 0;

        for (int y = 0; y < meterHeight; ++y)
        {
            for (int x = 0; x < meterWidth; ++x)
            {
                red += isRed (image.getPixelAt (x, y)) ? 1 : 0;
                black += isBlack (image.getPixelAt (x, y)) ? 1 : 0;
            }
        }

        EXPECT_EQ (red, 0) << h;
        EXPECT_GT (black, 100) << h;
    }
}

TEST (NeedleMeter, LedShowsTheFrameOfEachOverState)
{
    const auto strip = decodeLedStrip();
    ASSERT_EQ (strip.getWidth(), 20);
    ASSERT_EQ (strip.getHeight(), 60);

    // the three frames must be told apart, or the comparison proves nothing
    for (int a = 0; a < 3; ++a)
    {
        for (int b = a + 1; b < 3; ++b)
        {
            bool differ = false;

            for (int y = 0; y < 20 && ! differ; ++y)
                for (int x = 0; x < 20 && ! differ; ++x)
                    differ = strip.getPixelAt (x, a * 20 + y) != strip.getPixelAt (x, b * 20 + y);

            EXPECT_TRUE (differ) << "frames " << a << " and " << b;
        }
    }

    struct Case
    {
        float state;
        int frameY;   // -1: nothing drawn
    };

    const Case cases[] = {
        { 1.0f, 40 }, { 0.0f, 20 }, { -1.0f, 0 },
        { 0.5f, -1 }, { 2.0f, -1 }, { -0.5f, -1 }, { -2.0f, -1 },
        { std::numeric_limits<float>::quiet_NaN(), -1 },
    };

    for (const auto& c : cases)
    {
        Meter meter;
        meter.setMeterValues (0.05f, 0.05f, 0.0f, c.state);
        EXPECT_TRUE (ledAreaShows (render (meter), strip, c.frameY)) << "over state " << c.state;
    }
}

//==============================================================================
struct ZoneCase
{
    float from, to;
    juce::Rectangle<int> zone;
};


TEST (NeedleMeter, ZonesFollowTheBandTable)
{
    const auto justBelowHalf = std::nextafter (0.5f, 0.0f);
    const auto justBelow1_1 = std::nextafter (1.1f, 0.0f);

    const ZoneCase cases[] = {
        { 0.2f, 0.3f, lowZone },   { 0.6f, 1.0f, midZone },   { 1.2f, 1.3f, highZone },
        { 0.4f, 0.6f, wideZone },  { 0.6f, 1.2f, wideZone },  { 1.2f, 0.6f, wideZone },
        { 0.5f, 0.5f, midZone },   { justBelowHalf, 0.5f, wideZone },
        { 1.1f, 1.1f, highZone },  { justBelow1_1, 1.1f, wideZone }, { justBelow1_1, 0.5f, midZone },
        { -0.05f, 0.2f, lowZone }, { 3.0f, 1.5f, highZone },  { -0.05f, 3.0f, wideZone },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from, 9) + " -> " + juce::String (c.to, 9));

        Meter meter;
        meter.setMeterValues (c.from, c.from, 1.0f, -1.0f);
        meter.repaintMeterZones();
        meter.setMeterValues (c.to, c.to, 1.0f, -1.0f);

        const auto zones = meter.getRepaintZones();
        ASSERT_EQ (zones.count, 3);
        EXPECT_EQ (zones.areas[0], c.zone);
        EXPECT_EQ (zones.areas[1], c.zone);
        EXPECT_EQ (zones.areas[2], ledZone);

        meter.repaintMeterZones();
        EXPECT_EQ (meter.getRepaintZones().areas[0],
                   c.to < 0.5f ? lowZone : ((double) c.to >= 1.1 ? highZone : midZone));
    }
}

TEST (NeedleMeter, HiddenHoldNeedleRepaintsNoHoldZoneButFollowsTheValue)
{
    Meter meter;
    meter.setMeterValues (0.2f, 0.2f, 0.0f, 0.5f);
    meter.repaintMeterZones();

    meter.setMeterValues (0.3f, 1.3f, 0.0f, 0.5f);
    auto zones = meter.getRepaintZones();
    ASSERT_EQ (zones.count, 2);   // needle and LED, even with no LED drawn
    EXPECT_EQ (zones.areas[0], lowZone);
    EXPECT_EQ (zones.areas[1], ledZone);
    meter.repaintMeterZones();

    // shown again: the hold needle moves from where it went while hidden
    meter.setMeterValues (0.3f, 1.3f, 2.0f, 0.5f);
    zones = meter.getRepaintZones();
    ASSERT_EQ (zones.count, 3);
    EXPECT_EQ (zones.areas[1], highZone);
    meter.repaintMeterZones();

    // hidden by anything but the switch (which repaints the whole face): the
    // zone it was drawn in is repainted once more, so that it is erased
    meter.setMeterValues (0.3f, 0.2f, 0.0f, 0.5f);
    zones = meter.getRepaintZones();
    ASSERT_EQ (zones.count, 3);
    EXPECT_EQ (zones.areas[1], wideZone);
    meter.repaintMeterZones();

    meter.setMeterValues (0.3f, 1.3f, 0.0f, 0.5f);
    EXPECT_EQ (meter.getRepaintZones().count, 2);
}

/** One move of both needles between two ticks. */
struct NeedlePair
{
    float needleFrom, needleTo, holdFrom, holdTo;
};

/** Random moves within and across the value bands, and every pair of the edge
    values, each needle's pair the other's reversed. */
std::vector<NeedlePair> movesAcrossBands (const std::vector<std::pair<float, float>>& bands, const std::vector<float>& edges)
{
    std::mt19937 random (20240611);

    auto inBand = [&random] (const std::pair<float, float>& b)
    {
        std::uniform_real_distribution<float> d (b.first, b.second);
        auto v = d (random);
        return v >= b.second ? b.first : v;
    };

    std::vector<NeedlePair> pairs;

    for (const auto& a : bands)
        for (const auto& b : bands)
            for (int i = 0; i < 40; ++i)
                pairs.push_back ({ inBand (a), inBand (b), inBand (b), inBand (a) });

    for (const auto a : edges)
        for (const auto b : edges)
            pairs.push_back ({ a, b, b, a });

    return pairs;
}

/** The same moves with the needle standing still, so that only the hold
    needle's own zone can cover where the hold needle was. */
std::vector<NeedlePair> withTheNeedleStill (std::vector<NeedlePair> pairs)
{
    for (auto& p : pairs)
        p.needleTo = p.needleFrom;

    return pairs;
}

/** Every pixel that differs between two renders must lie in a repainted zone,
    or the face would keep a stale piece of needle on screen. feedFrom sets the
    meter's values (needle, hold) of the first tick, feedTo those of the second,
    each with the hold needle shown or hidden as it chooses. Returns how many
    pixels changed over all moves. */
template <typename FeedFrom, typename FeedTo>
int expectZonesCoverEveryChangedPixel (zdk::COldVuMeter2& meter, FeedFrom&& feedFrom, FeedTo&& feedTo,
                                       const std::vector<NeedlePair>& pairs)
{
    int maxSpill = 0;
    int changedPixels = 0;
    NeedlePair worst {};

    for (const auto& p : pairs)
    {
        feedFrom (meter, p.needleFrom, p.holdFrom);
        meter.repaintMeterZones();
        const auto before = render (meter);

        feedTo (meter, p.needleTo, p.holdTo);
        const auto zones = meter.getRepaintZones();
        const auto after = render (meter);

        juce::RectangleList<int> covered;

        for (int i = 0; i < zones.count; ++i)
            covered.add (zones.areas[(size_t) i]);

        for (int y = 0; y < meter.getHeight(); ++y)
        {
            for (int x = 0; x < meter.getWidth(); ++x)
            {
                if (before.getPixelAt (x, y) == after.getPixelAt (x, y))
                    continue;

                ++changedPixels;

                if (covered.containsPoint ({ x, y }))
                    continue;

                // how far outside the zones the stale pixel lies
                int spill = std::numeric_limits<int>::max();

                for (const auto& r : covered)
                {
                    const auto dx = std::max ({ r.getX() - x, x - (r.getRight() - 1), 0 });
                    const auto dy = std::max ({ r.getY() - y, y - (r.getBottom() - 1), 0 });
                    spill = std::min (spill, std::max (dx, dy));
                }

                if (spill > maxSpill)
                {
                    maxSpill = spill;
                    worst = p;
                }

                ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed outside the zones for needle "
                              << p.needleFrom << " -> " << p.needleTo << ", hold "
                              << p.holdFrom << " -> " << p.holdTo;
            }
        }
    }

    EXPECT_EQ (maxSpill, 0) << "needle " << worst.needleFrom << " -> " << worst.needleTo
                            << ", hold " << worst.holdFrom << " -> " << worst.holdTo;
    return changedPixels;
}

/** The same feed on both ticks. */
template <typename Feed>
int expectZonesCoverEveryChangedPixel (zdk::COldVuMeter2& meter, Feed&& feed, const std::vector<NeedlePair>& pairs)
{
    return expectZonesCoverEveryChangedPixel (meter, feed, feed, pairs);
}

TEST (NeedleMeter, RepaintZonesCoverEveryChangedPixel)
{
    // the stored range is -0.05 .. 3; values beyond it are limited before drawing
    const auto pairs = movesAcrossBands ({ { -0.2f, 0.5f }, { 0.5f, 1.1f }, { 1.1f, 3.5f } },
                                         { -0.05f, 0.0f, std::nextafter (0.5f, 0.0f), 0.5f,
                                           std::nextafter (1.1f, 0.0f), 1.1f, 1.5f, 3.0f });
    Meter meter;
    const auto feed = [] (zdk::COldVuMeter2& m, float needle, float hold) { m.setMeterValues (needle, hold, 1.0f, -1.0f); };
    const auto feedHidden = [] (zdk::COldVuMeter2& m, float needle, float hold) { m.setMeterValues (needle, hold, 0.0f, -1.0f); };

    EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feed, pairs), 10000);

    // The hold needle hidden between the two ticks (hold mode set to Off by the
    // host, a restored state): the needle it leaves must be erased too, also
    // where the needle's own zone does not reach.
    EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feed, feedHidden, pairs), 100000);
    EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feed, feedHidden, withTheNeedleStill (pairs)), 10000);
}

//==============================================================================
TEST (NeedleMeter, ClickRaisesBothRequestFlags)
{
    struct Case
    {
        juce::Point<float> position;
        juce::ModifierKeys modifiers;
    };

    const Case cases[] = {
        { { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) },
        { { 240.0f, 110.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) },
        { { 125.0f, 60.0f }, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier
                                                 | juce::ModifierKeys::shiftModifier) },
    };

    for (const auto& c : cases)
    {
        Meter meter;
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), c.position,
                                      c.modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &meter, &meter,
                                      now, c.position, now, 1, false);

        meter.mouseDown (click);
        EXPECT_TRUE (meter.holdResetRequested);
        EXPECT_TRUE (meter.overClearRequested);

        // a second click before the editor looks changes nothing
        meter.mouseDown (click);
        EXPECT_TRUE (meter.holdResetRequested);
        EXPECT_TRUE (meter.overClearRequested);

        // the editor consumed them; the next click raises them again
        meter.holdResetRequested = false;
        meter.overClearRequested = false;
        meter.mouseDown (click);
        EXPECT_TRUE (meter.holdResetRequested);
        EXPECT_TRUE (meter.overClearRequested);

        // nothing else moved
        EXPECT_EQ (meter.getNeedleValue(), 0.05f);
        EXPECT_FALSE (meter.showHold);
    }
}
} // namespace

//==============================================================================
// The PPM law on the same meter, with the stereo PPM face's two geometries.
namespace
{
struct PpmMeter : zdk::COldVuMeter2
{
    explicit PpmMeter (const zdk::DialGeometry& g = zdk::ppmDialA)
        : COldVuMeter2 ({ (float) g.pivotX, (float) g.pivotY }, (float) g.needleInner, (float) g.needleOuter,
                        (float) g.holdInner, (float) g.holdOuter, ketta::ppmMeterLaw()),
          pivot ((float) g.pivotX, (float) g.pivotY)
    {
        setSize (g.width, g.height);
    }

    const juce::Point<float> pivot;
};

/** 3.75 degrees per dB about the reference (1.0), 90 degrees just above it:
    pi - 20 log10 (16 v) pi / 48, held between the stops at 150 and 30 degrees. */
double expectedPpmDegrees (double v)
{
    const auto degrees = 180.0 - 20.0 * std::log10 (16.0 * v) * 3.75;
    return std::clamp (degrees, 30.0, 150.0);
}

bool isCream (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 150 && c.getGreen() > 140 && c.getBlue() > 120; }
bool isPureRed (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 150 && c.getGreen() < 40 && c.getBlue() < 40; }

const juce::Rectangle<int> ppmLedZone { 210, 14, 20, 20 };

void feedPpm (zdk::COldVuMeter2& m, float level, float hold)
{
    m.showHold = true;
    m.setMeterValues (level, -1.0f, hold);
}

/** Hold mode Off: only the needle's own zone covers it. */
void feedPpmWithoutHold (zdk::COldVuMeter2& m, float level, float hold)
{
    m.showHold = false;
    m.setMeterValues (level, -1.0f, hold);
}

TEST (PpmNeedleMeter, SetMeterValuesLimitsToItsRangeAndTruncatesTheState)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float level, state, hold;
        float storedLevel, storedState, storedHold;
    };

    const Case cases[] = {
        { 0.05f, -1.0f, 0.1f, 0.16f, -1.0f, 0.16f },
        { 50.0f, 1.0f, 32.0f, 32.0f, 1.0f, 32.0f },
        { nan, 0.7f, nan, 0.16f, 0.0f, 0.16f },
        { 1.0f, -0.5f, 6.25f, 1.0f, 0.0f, 6.25f },
        { 0.16f, 2.0f, 31.9f, 0.16f, 2.0f, 31.9f },
    };

    PpmMeter meter;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + ", " + juce::String (c.state) + ", " + juce::String (c.hold));
        meter.showHold = false;
        meter.setMeterValues (c.level, c.state, c.hold);
        EXPECT_EQ (meter.getNeedleValue(), c.storedLevel);
        EXPECT_EQ (meter.getHoldValue(), c.storedHold);
        EXPECT_EQ (meter.overState, c.storedState);
        EXPECT_FALSE (meter.showHold) << "the editor sets it, not setMeterValues";
    }

    // A state that is no number draws no LED rather than an arbitrary one.
    meter.setMeterValues (1.0f, nan, 1.0f);
    EXPECT_NE (meter.overState, 1.0f);
    EXPECT_NE (meter.overState, 0.0f);
    EXPECT_NE (meter.overState, -1.0f);
}

TEST (PpmNeedleMeter, NeedlesPointAlongTheLaw)
{
    const float values[] = { 0.16f, 0.19f, 1.0f, 1.1f, 6.25f, 32.0f };

    for (const auto* geometry : { &zdk::ppmDialA, &zdk::ppmDialB })
    {
        for (const auto v : values)
        {
            SCOPED_TRACE (juce::String (v) + (geometry == &zdk::ppmDialA ? " meter A" : " meter B"));
            const auto expected = expectedPpmDegrees (v);

            PpmMeter meter (*geometry);
            meter.showHold = false;
            meter.setMeterValues (v, 2.0f, v);
            const auto needle = measure (render (meter), 110.0, 120.0, isCream, meter.pivot);
            ASSERT_GT (needle.weight, 3.0);
            EXPECT_NEAR (needle.meanDegrees, expected, 0.1);
            EXPECT_NEAR (needle.outerRadius, 121.0, 1.5);

            // The hold needle at v, the needle parked on the other side.
            meter.showHold = true;
            meter.setMeterValues (v > 1.0f ? 0.16f : 32.0f, 2.0f, v);
            const auto hold = measure (render (meter), 109.0, 120.0, isPureRed, meter.pivot);
            ASSERT_GT (hold.weight, 3.0);
            EXPECT_NEAR (hold.meanDegrees, expected, 0.1);
            EXPECT_NEAR (hold.innerRadius, 108.0, 1.5);
        }
    }

    // Spot values of the law itself.
    EXPECT_NEAR (zdk::ppmNeedleAngle (0.16) * 180.0 / pi, 149.38, 0.01);
    EXPECT_NEAR (zdk::ppmNeedleAngle (0.19) * 180.0 / pi, 143.78, 0.01);
    EXPECT_NEAR (zdk::ppmNeedleAngle (1.0) * 180.0 / pi, 89.69, 0.01);
    EXPECT_NEAR (zdk::ppmNeedleAngle (1.1) * 180.0 / pi, 86.59, 0.01);
    EXPECT_EQ (zdk::ppmNeedleAngle (6.25), zdk::ppmNeedleAngle (32.0));
}

TEST (PpmNeedleMeter, FreshMeterShowsTheStartValueAndTheDarkLedOnTop)
{
    PpmMeter meter;
    EXPECT_EQ (meter.getNeedleValue(), 0.19f);
    EXPECT_EQ (meter.getHoldValue(), 0.19f);
    EXPECT_EQ (meter.overState, -1.0f);

    meter.showHold = false;
    const auto image = render (meter);
    EXPECT_NEAR (measure (image, 110.0, 120.0, isCream, meter.pivot).meanDegrees, 143.78, 0.1);

    const auto strip = zdktest::decodeImage (KettaImages::ppm_led_strip_png, KettaImages::ppm_led_strip_pngSize);
    ASSERT_EQ (strip.getWidth(), 20);
    ASSERT_EQ (strip.getHeight(), 60);

    // Each state's frame, drawn over a needle that passes beneath the LED.
    struct Case
    {
        float state;
        int frameY;
    };

    for (const auto& c : { Case { 1.0f, 40 }, Case { 0.0f, 20 }, Case { -1.0f, 0 } })
    {
        meter.setMeterValues (4.3f, c.state, 0.2f);
        const auto lit = render (meter);
        const auto expectedFrame = strip.getClippedImage ({ 0, c.frameY, 20, 20 });
        int differing = 0;

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (expectedFrame.getPixelAt (x, y).getAlpha() == 255
                    && lit.getPixelAt (210 + x, 14 + y) != expectedFrame.getPixelAt (x, y))
                    ++differing;

        EXPECT_EQ (differing, 0) << "state " << c.state;
    }
}

TEST (PpmNeedleMeter, ZonesFollowTheBandTable)
{
    const juce::Rectangle<int> low { 20, 28, 120, 87 }, mid { 70, 28, 110, 87 },
                               high { 120, 28, 115, 87 }, wide { 18, 28, 217, 87 };

    const ZoneCase cases[] = {
        { 0.2f, 0.3f, low }, { 0.6f, 1.0f, mid }, { 1.5f, 3.0f, high },
        { 0.4f, 0.6f, wide }, { 0.8f, 3.0f, wide }, { 3.0f, 0.8f, wide },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        PpmMeter meter;
        feedPpm (meter, c.from, c.from);
        meter.repaintMeterZones();
        feedPpm (meter, c.to, c.to);

        // Needle, LED, then the hold needle's zone.
        const auto zones = meter.getRepaintZones();
        ASSERT_EQ (zones.count, 3);
        EXPECT_EQ (zones.areas[0], c.zone);
        EXPECT_EQ (zones.areas[1], ppmLedZone);
        EXPECT_EQ (zones.areas[2], c.zone);

        // Hidden now, but drawn at the last repaint: its zone is still
        // repainted, so that the hold needle is erased.
        meter.showHold = false;
        const auto hiding = meter.getRepaintZones();
        ASSERT_EQ (hiding.count, 3);
        EXPECT_EQ (hiding.areas[2], c.zone);

        // Hidden throughout: no hold zone.
        meter.repaintMeterZones();
        EXPECT_EQ (meter.getRepaintZones().count, 2);
    }
}

TEST (PpmNeedleMeter, RepaintZonesCoverEveryChangedPixelOfBothMeters)
{
    const auto pairs = movesAcrossBands ({ { 0.16f, 0.5f }, { 0.5f, 1.1f }, { 1.1f, 40.0f } },
                                         { 0.16f, std::nextafter (0.5f, 0.0f), 0.5f, std::nextafter (1.1f, 0.0f),
                                           1.1f, 6.25f, 32.0f });

    for (const auto* geometry : { &zdk::ppmDialA, &zdk::ppmDialB })
    {
        SCOPED_TRACE (geometry == &zdk::ppmDialA ? "meter A" : "meter B");
        PpmMeter meter (*geometry);
        EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feedPpm, pairs), 10000);
        EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feedPpmWithoutHold, pairs), 5000);
        EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feedPpm, feedPpmWithoutHold, pairs), 100000);
        EXPECT_GT (expectZonesCoverEveryChangedPixel (meter, feedPpm, feedPpmWithoutHold, withTheNeedleStill (pairs)),
                   10000);
    }
}

TEST (NeedleMeter, TinyTurnsNeedNoRepaint)
{
    // A needle that turned by less than a hundredth of a degree, with the LED
    // and the hold needle's visibility unchanged, changes no pixel worth drawing.
    PpmMeter meter;
    feedPpm (meter, 1.0f, 2.0f);
    EXPECT_TRUE (meter.hasVisibleChange()) << "nothing was drawn yet";
    meter.repaintMeterZones();
    EXPECT_FALSE (meter.hasVisibleChange());

    // 0.001 dB is 0.00375 degrees; 0.01 dB is 0.0375 degrees.
    const auto by = [] (double v, double dB) { return (float) (v * std::pow (10.0, dB / 20.0)); };

    struct Step
    {
        const char* what;
        float level, hold, state;
        bool showHold, repaints;
    };

    const Step steps[] = {
        { "needle 0.001 dB up",         by (1.0, 0.001), 2.0f, -1.0f, true,  false },
        { "needle 0.01 dB up",          by (1.0, 0.01),  2.0f, -1.0f, true,  true },
        { "hold 0.001 dB down",         by (1.0, 0.01),  by (2.0, -0.001), -1.0f, true, false },
        { "hold 0.01 dB down",          by (1.0, 0.01),  by (2.0, -0.01), -1.0f, true, true },
        { "the LED lights",             by (1.0, 0.01),  by (2.0, -0.01), 1.0f, true, true },
        { "the hold needle is hidden",  by (1.0, 0.01),  by (2.0, -0.01), 1.0f, false, true },
        { "a hidden hold needle moves", by (1.0, 0.01),  5.0f, 1.0f, false, false },
        { "it is shown again",          by (1.0, 0.01),  5.0f, 1.0f, true, true },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        meter.showHold = s.showHold;
        meter.setMeterValues (s.level, s.state, s.hold);
        EXPECT_EQ (meter.hasVisibleChange(), s.repaints);

        if (s.repaints)
            meter.repaintMeterZones();
    }

    // The VU law by the same rule.
    Meter vu;
    vu.setMeterValues (0.7f, 0.7f, 0.0f, -1.0f);
    vu.repaintMeterZones();
    vu.setMeterValues (0.70001f, 0.9f, 0.0f, -1.0f);
    EXPECT_FALSE (vu.hasVisibleChange());
    vu.setMeterValues (0.7015f, 0.9f, 0.0f, -1.0f);
    EXPECT_TRUE (vu.hasVisibleChange());
}
} // namespace
