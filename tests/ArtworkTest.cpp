// The embedded artwork: every image decodes with the size, pixel format and frame
// layout that the looks, meters and faces cut it by, each frame shows its own state,
// and the dial's scale agrees with the needle law.

#include "KettaImages.h"
#include "KettaMImages.h"
#include "OrloImages.h"
#include "OrloMImages.h"
#include "TestSupport.h"
#include "ZdkSharedImages.h"

#include "../shared/NeedleLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using zdktest::decodeImage;
using zdktest::pi;

struct EmbeddedImage
{
    const char* name;
    const char* data;
    int size;
    int width, height, frames;
    bool alpha;
};

const EmbeddedImage embeddedImages[] = {
    { "led strip", ZdkSharedImages::led_strip_png, ZdkSharedImages::led_strip_pngSize, 20, 60, 3, true },
    { "help button strip", ZdkSharedImages::help_button_strip_png, ZdkSharedImages::help_button_strip_pngSize, 11, 22, 2, true },
    { "knob strip", ZdkSharedImages::knob_strip_png, ZdkSharedImages::knob_strip_pngSize, 43, 2091, 51, true },
    { "meter type button strip", ZdkSharedImages::type_button_strip_png, ZdkSharedImages::type_button_strip_pngSize, 65, 82, 2, true },
    { "LR/MS button strip", ZdkSharedImages::lrms_button_strip_png, ZdkSharedImages::lrms_button_strip_pngSize, 87, 48, 2, true },
    { "hold switch strip", ZdkSharedImages::hold_switch_strip_png, ZdkSharedImages::hold_switch_strip_pngSize, 86, 72, 3, true },
    { "M switch strip", ZdkSharedImages::m_switch_strip_png, ZdkSharedImages::m_switch_strip_pngSize, 70, 123, 3, false },
    { "stereo LR background", OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize, 540, 167, 1, true },
    { "stereo MS background", OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize, 540, 167, 1, true },
    { "stereo backlight strip", OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize, 250, 610, 5, true },
    { "stereo settings background", OrloImages::settings_background_png, OrloImages::settings_background_pngSize, 540, 167, 1, true },
    { "single meter background", OrloMImages::single_meter_background_png, OrloMImages::single_meter_background_pngSize, 274, 167, 1, true },
    { "single backlight strip", OrloMImages::backlight_strip_png, OrloMImages::backlight_strip_pngSize, 250, 610, 5, true },
    { "single version background", OrloMImages::single_version_background_png, OrloMImages::single_version_background_pngSize, 274, 167, 1, true },
    { "PPM LR background", KettaImages::ppm_meter_background_lr_png, KettaImages::ppm_meter_background_lr_pngSize, 540, 167, 1, true },
    { "PPM MS background", KettaImages::ppm_meter_background_ms_png, KettaImages::ppm_meter_background_ms_pngSize, 540, 167, 1, true },
    { "PPM settings background", KettaImages::ppm_settings_background_png, KettaImages::ppm_settings_background_pngSize, 540, 167, 1, true },
    { "PPM mid switch strip", KettaImages::ppm_mid_switch_strip_png, KettaImages::ppm_mid_switch_strip_pngSize, 70, 201, 3, false },
    { "PPM led strip", KettaImages::ppm_led_strip_png, KettaImages::ppm_led_strip_pngSize, 20, 60, 3, true },
    { "single PPM meter background", KettaMImages::ppm_single_meter_background_png, KettaMImages::ppm_single_meter_background_pngSize, 274, 167, 1, true },
    { "single PPM version background", KettaMImages::ppm_single_version_background_png, KettaMImages::ppm_single_version_background_pngSize, 274, 167, 1, true },
    { "single PPM led strip", KettaMImages::ppm_led_strip_png, KettaMImages::ppm_led_strip_pngSize, 20, 60, 3, true },
};

double luminance (juce::Colour c)
{
    return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
}

/** Largest difference of one channel between two frames of a strip, alpha included. */
int largestDifference (const juce::Image& strip, int frameHeight, int a, int b)
{
    int largest = 0;

    for (int y = 0; y < frameHeight; ++y)
    {
        for (int x = 0; x < strip.getWidth(); ++x)
        {
            const auto p = strip.getPixelAt (x, a * frameHeight + y).getARGB();
            const auto q = strip.getPixelAt (x, b * frameHeight + y).getARGB();

            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max (largest, std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)));
        }
    }

    return largest;
}

/** Mean luminance along a ray of the dial from its pivot, between two radii. */
double rayLuminance (const juce::Image& image, int dialX, int dialY, double angle, double r1, double r2)
{
    double sum = 0.0;
    int count = 0;

    for (double r = r1; r <= r2; r += 0.25)
    {
        const auto p = zdk::needlePoint (128.0, 155.0, r, angle);
        const int x = dialX + (int) std::floor (p.x), y = dialY + (int) std::floor (p.y);
        sum += luminance (image.getPixelAt (x, y));
        ++count;
    }

    return sum / count;
}

/** The angle near expected (within a window) where the scale is darkest: the mark. */
double darkestAngleNear (const juce::Image& image, int dialX, int dialY, double expected, double window)
{
    double best = expected, darkest = 1.0e9;

    for (double a = expected - window; a <= expected + window; a += 0.0005)
    {
        const double l = rayLuminance (image, dialX, dialY, a, 125.0, 128.0);

        if (l < darkest)
        {
            darkest = l;
            best = a;
        }
    }

    return best;
}

/** Position along x of the lit (amber) part of a frame: the brightness-weighted mean
    column of the pixels whose red clearly exceeds their blue. */
double litColumn (const juce::Image& strip, int frameHeight, int frame)
{
    double weighted = 0.0, total = 0.0;

    for (int y = 0; y < frameHeight; ++y)
    {
        for (int x = 0; x < strip.getWidth(); ++x)
        {
            const auto c = strip.getPixelAt (x, frame * frameHeight + y);
            const double warmth = (c.getRed() - c.getBlue()) * c.getFloatAlpha();

            if (warmth > 60.0)
            {
                weighted += warmth * x;
                total += warmth;
            }
        }
    }

    return total > 0.0 ? weighted / total : -1.0;
}

double vuGain (double vu)
{
    return std::pow (10.0, vu / 20.0);
}
} // namespace

TEST (Artwork, EveryImageDecodesWithItsSizeFormatAndDistinctFrames)
{
    for (const auto& embedded : embeddedImages)
    {
        SCOPED_TRACE (embedded.name);
        const auto image = decodeImage (embedded.data, embedded.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), embedded.width);
        EXPECT_EQ (image.getHeight(), embedded.height);
        EXPECT_EQ (image.hasAlphaChannel(), embedded.alpha);
        ASSERT_EQ (embedded.height % embedded.frames, 0);

        const int frameHeight = embedded.height / embedded.frames;

        for (int a = 0; a < embedded.frames; ++a)
            for (int b = a + 1; b < embedded.frames; ++b)
                EXPECT_GT (largestDifference (image, frameHeight, a, b), 24) << "frames " << a << " and " << b;

        // Nothing is left empty: every frame has visible pixels.
        for (int f = 0; f < embedded.frames; ++f)
        {
            int visible = 0;

            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < embedded.width; ++x)
                    visible += image.getPixelAt (x, f * frameHeight + y).getAlpha() > 128 ? 1 : 0;

            EXPECT_GT (visible, embedded.width * frameHeight / 8) << "frame " << f;
        }
    }
}

TEST (Artwork, BacklightFacesAreOpaqueAndGrowPalerFromFaceZero)
{
    for (const auto& strip : { decodeImage (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize),
                               decodeImage (OrloMImages::backlight_strip_png, OrloMImages::backlight_strip_pngSize) })
    {
        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
                ASSERT_EQ (strip.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

        double previous = 2.0;

        for (int face = 0; face < 5; ++face)
        {
            // Mean saturation of a patch of bare dial under the scale.
            double saturation = 0.0;
            int count = 0;

            for (int y = 62; y < 72; ++y)
                for (int x = 60; x < 90; ++x, ++count)
                    saturation += strip.getPixelAt (x, face * 122 + y).getSaturation();

            saturation /= count;
            EXPECT_LT (saturation, previous) << "face " << face;
            previous = saturation;
        }
    }
}

TEST (Artwork, MeterBackgroundsShowBacklightFaceZeroBehindEachMeter)
{
    const auto face0 = decodeImage (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize)
                           .getClippedImage ({ 0, 0, 250, 122 });

    struct Case
    {
        juce::Image background;
        std::vector<juce::Point<int>> dials;
    };

    const Case cases[] = {
        { decodeImage (OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize), { { 12, 16 }, { 277, 16 } } },
        { decodeImage (OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize), { { 12, 16 }, { 277, 16 } } },
        { decodeImage (OrloMImages::single_meter_background_png, OrloMImages::single_meter_background_pngSize), { { 12, 16 } } },
    };

    for (const auto& c : cases)
    {
        for (auto dial : c.dials)
        {
            int largest = 0;

            for (int y = 0; y < 122; ++y)
            {
                for (int x = 0; x < 250; ++x)
                {
                    const auto p = c.background.getPixelAt (dial.x + x, dial.y + y);
                    const auto q = face0.getPixelAt (x, y);
                    largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()),
                                          std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                }
            }

            EXPECT_LE (largest, 1) << "dial at " << dial.x << ", " << dial.y;
        }
    }

    // The two stereo backgrounds differ only in their captions, outside the dials.
    const auto lr = decodeImage (OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize);
    const auto ms = decodeImage (OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize);
    int differing = 0;

    for (int y = 0; y < 167; ++y)
        for (int x = 0; x < 540; ++x)
            differing += lr.getPixelAt (x, y) != ms.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 50);
}

TEST (Artwork, VuMarksLieWhereTheNeedleLawPointsForThatLevel)
{
    const auto strip = decodeImage (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize);
    const auto lr = decodeImage (OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize);
    const double marks[] = { -20.0, -10.0, -7.0, -5.0, -3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0 };
    const double tolerance = 0.35 * pi / 180.0;

    for (int face = 0; face < 5; ++face)
    {
        for (double vu : marks)
        {
            SCOPED_TRACE (juce::String ("face ") + juce::String (face) + ", " + juce::String (vu) + " VU");
            const double expected = zdk::vuNeedleAngle (vuGain (vu));
            EXPECT_NEAR (darkestAngleNear (strip, 0, face * 122, expected, 1.5 * pi / 180.0), expected, tolerance);
        }
    }

    // 0 VU, the needle at v = 1, in particular: a dark mark exactly on the needle's ray
    // on both dials of the meter face, with bare dial a few degrees to either side.
    const double zero = zdk::vuNeedleAngle (1.0);

    for (int dialX : { 12, 277 })
    {
        EXPECT_NEAR (darkestAngleNear (lr, dialX, 16, zero, 3.0 * pi / 180.0), zero, tolerance);
        const double onMark = rayLuminance (lr, dialX, 16, zero, 125.0, 128.0);
        EXPECT_LT (onMark, 0.6 * rayLuminance (lr, dialX, 16, zero + 2.0 * pi / 180.0, 125.0, 128.0));
        EXPECT_LT (onMark, 0.6 * rayLuminance (lr, dialX, 16, zero - 2.0 * pi / 180.0, 125.0, 128.0));
    }
}

TEST (Artwork, KnobPointerTurnsSteadilyFromLowestToHighestFrame)
{
    const auto strip = decodeImage (ZdkSharedImages::knob_strip_png, ZdkSharedImages::knob_strip_pngSize);
    std::vector<double> angles;

    for (int frame = 0; frame < 51; ++frame)
    {
        // The pointer is the brightest part of the knob: the brightness-weighted mean
        // direction of the bright pixels around the knob's centre, clockwise from twelve.
        double sx = 0.0, sy = 0.0;

        for (int y = 0; y < 41; ++y)
        {
            for (int x = 0; x < 43; ++x)
            {
                const double dx = x + 0.5 - 21.5, dy = y + 0.5 - 20.5;
                const double r = std::sqrt (dx * dx + dy * dy);
                const double l = luminance (strip.getPixelAt (x, frame * 41 + y));

                if (r > 3.0 && r < 12.0 && l > 180.0)
                {
                    sx += (l - 180.0) * dx / r;
                    sy += (l - 180.0) * -dy / r;
                }
            }
        }

        ASSERT_GT (std::hypot (sx, sy), 0.0) << "no pointer in frame " << frame;
        angles.push_back (std::atan2 (sx, sy) * 180.0 / pi);
    }

    for (int frame = 1; frame < 51; ++frame)
    {
        const double step = angles[(size_t) frame] - angles[(size_t) frame - 1];
        EXPECT_GT (step, 2.0) << "frame " << frame;
        EXPECT_LT (step, 9.0) << "frame " << frame;
    }

    // Lowest position at the lower left, highest at the lower right, upright halfway.
    EXPECT_NEAR (angles.front(), -135.0, 3.0);
    EXPECT_NEAR (angles[25], 0.0, 3.0);
    EXPECT_NEAR (angles.back(), 135.0, 3.0);
}

TEST (Artwork, SwitchAndButtonFramesLightTheirOwnPosition)
{
    struct Case
    {
        const char* name;
        juce::Image strip;
        int frameHeight;
        std::vector<int> framesFromLeft; // frames ordered by where their lit key sits
    };

    const Case cases[] = {
        // Hold: keys off, infinite, on from left to right; frames value 0, 2, 1.
        { "hold switch", decodeImage (ZdkSharedImages::hold_switch_strip_png, ZdkSharedImages::hold_switch_strip_pngSize), 24, { 0, 2, 1 } },
        { "M switch", decodeImage (ZdkSharedImages::m_switch_strip_png, ZdkSharedImages::m_switch_strip_pngSize), 41, { 0, 1, 2 } },
        { "LR/MS button", decodeImage (ZdkSharedImages::lrms_button_strip_png, ZdkSharedImages::lrms_button_strip_pngSize), 24, { 0, 1 } },
        { "meter type button", decodeImage (ZdkSharedImages::type_button_strip_png, ZdkSharedImages::type_button_strip_pngSize), 41, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (size_t i = 1; i < c.framesFromLeft.size(); ++i)
            EXPECT_LT (litColumn (c.strip, c.frameHeight, c.framesFromLeft[i - 1]) + 10.0,
                       litColumn (c.strip, c.frameHeight, c.framesFromLeft[i]));
    }

    // The hold switch is shown from 9 pixels into an 87 pixel wide control, so only the
    // first 78 columns of its frames are ever seen: nothing may be drawn beyond them.
    const auto hold = decodeImage (ZdkSharedImages::hold_switch_strip_png, ZdkSharedImages::hold_switch_strip_pngSize);

    for (int y = 0; y < hold.getHeight(); ++y)
        for (int x = 78; x < hold.getWidth(); ++x)
            EXPECT_EQ (hold.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (Artwork, IndicatorsBrightenWithTheirState)
{
    // Over LEDs, the VU's and the PPM editions': top dark, middle latched, bottom
    // new over, each brighter and redder.
    for (const auto& led : { decodeImage (ZdkSharedImages::led_strip_png, ZdkSharedImages::led_strip_pngSize),
                             decodeImage (KettaImages::ppm_led_strip_png, KettaImages::ppm_led_strip_pngSize),
                             decodeImage (KettaMImages::ppm_led_strip_png, KettaMImages::ppm_led_strip_pngSize) })
    {
        double previous = -1.0;

        for (int frame = 0; frame < 3; ++frame)
        {
            double red = 0.0;

            for (int y = 7; y < 13; ++y)
                for (int x = 7; x < 13; ++x)
                    red += led.getPixelAt (x, frame * 20 + y).getRed();

            EXPECT_GT (red, previous + 36 * 30.0) << "frame " << frame;
            previous = red;
        }
    }

    // Help button: the lower frame, under the pointer, is the brighter one.
    const auto help = decodeImage (ZdkSharedImages::help_button_strip_png, ZdkSharedImages::help_button_strip_pngSize);
    double normal = 0.0, hot = 0.0;

    for (int y = 0; y < 11; ++y)
    {
        for (int x = 0; x < 11; ++x)
        {
            normal += luminance (help.getPixelAt (x, y)) * help.getPixelAt (x, y).getFloatAlpha();
            hot += luminance (help.getPixelAt (x, 11 + y)) * help.getPixelAt (x, 11 + y).getFloatAlpha();
        }
    }

    EXPECT_GT (hot, normal * 1.5);
}

//==============================================================================
// The PPM editions' artwork.

namespace
{
/** Luminance at a point between pixel centres, interpolated from the four nearest
    pixels, so that a mark's position is measured finer than a pixel. */
double luminanceAt (const juce::Image& image, double x, double y)
{
    const double fx = x - 0.5, fy = y - 0.5;
    const int x0 = (int) std::floor (fx), y0 = (int) std::floor (fy);
    const double tx = fx - x0, ty = fy - y0;
    auto l = [&] (int px, int py) { return luminance (image.getPixelAt (px, py)); };
    return (l (x0, y0) * (1.0 - tx) + l (x0 + 1, y0) * tx) * (1.0 - ty)
         + (l (x0, y0 + 1) * (1.0 - tx) + l (x0 + 1, y0 + 1) * tx) * ty;
}

/** Where a light mark crosses a band of radii around a centre: the angle, within
    a window around where it is expected, weighted by how much brighter than the
    darkest direction of the window each direction is. Angles are anticlockwise
    from the positive x axis; y grows downwards. */
double lightMarkAngle (const juce::Image& image, double cx, double cy, double r1, double r2,
                       double expected, double window)
{
    std::vector<std::pair<double, double>> profile;
    double darkest = 1.0e9;

    for (double a = expected - window; a <= expected + window; a += 0.0002)
    {
        double sum = 0.0;
        int count = 0;

        for (double r = r1; r <= r2; r += 0.25, ++count)
            sum += luminanceAt (image, cx + r * std::cos (a), cy - r * std::sin (a));

        profile.push_back ({ a, sum / count });
        darkest = std::min (darkest, sum / count);
    }

    double weighted = 0.0, total = 0.0;

    for (auto [a, l] : profile)
    {
        weighted += (l - darkest) * a;
        total += l - darkest;
    }

    return total > 0.0 ? weighted / total : 1.0e9;
}

/** The PPM needle law written out: 3.75 degrees a dB, the reference level (1.0)
    at pi - 20 log10 (16) pi / 48, i.e. 89.69 degrees. Within the scale's range the
    stops at 30 and 150 degrees are never reached. */
double ppmAngleOfDb (double dB)
{
    return pi - (20.0 * std::log10 (16.0) + dB) * pi / 48.0;
}

/** A PPM dial on a face: the meter's top left on the face and its pivot in the
    meter's own coordinates. The needle, and so every mark, is drawn about the
    pivot's pixel centre, half a pixel right of and below the pivot. */
struct PpmDial
{
    const char* name;
    juce::Image face;
    int x, y;
    double pivotX, pivotY;

    double centreX() const { return x + pivotX + 0.5; }
    double centreY() const { return y + pivotY + 0.5; }
};

std::vector<PpmDial> ppmDials()
{
    const auto lr = decodeImage (KettaImages::ppm_meter_background_lr_png, KettaImages::ppm_meter_background_lr_pngSize);
    const auto ms = decodeImage (KettaImages::ppm_meter_background_ms_png, KettaImages::ppm_meter_background_ms_pngSize);
    const auto single = decodeImage (KettaMImages::ppm_single_meter_background_png,
                                     KettaMImages::ppm_single_meter_background_pngSize);
    const double pivotY = (double) 149.8f;

    return { { "LR meter A", lr, 12, 16, 126.0, pivotY },  { "LR meter B", lr, 277, 16, 127.0, pivotY },
             { "MS meter A", ms, 12, 16, 126.0, pivotY },  { "MS meter B", ms, 277, 16, 127.0, pivotY },
             { "single meter", single, 12, 16, 126.0, pivotY } };
}

constexpr double degree = pi / 180.0;
} // namespace

TEST (PpmArtwork, EveryDbMarkLiesWhereTheNeedlePointsForThatLevel)
{
    // A tick every dB from -15 to +15 dB about the reference; every tick reaches
    // from the scale's arc out past radius 120.5, the band measured here.
    for (const auto& dial : ppmDials())
    {
        for (int dB = -15; dB <= 15; ++dB)
        {
            SCOPED_TRACE (juce::String (dial.name) + ", " + juce::String (dB) + " dB");
            const double expected = ppmAngleOfDb (dB);
            const double found = lightMarkAngle (dial.face, dial.centreX(), dial.centreY(), 117.5, 120.0,
                                                 expected, 1.5 * degree);
            EXPECT_NEAR (found, expected, 0.12 * degree);
        }
    }
}

TEST (PpmArtwork, MeterBDialTurnsAboutItsOwnPivot)
{
    // Meter B's needle turns about a point one pixel further right than meter A's:
    // its reference mark lies on the ray from its own pivot, and is measurably off
    // the ray from a pivot one pixel to the left.
    const auto dial = ppmDials()[1];
    const double reference = ppmAngleOfDb (0.0);
    const double own = lightMarkAngle (dial.face, dial.centreX(), dial.centreY(), 117.5, 120.0, reference, 1.5 * degree);
    const double shifted = lightMarkAngle (dial.face, dial.centreX() - 1.0, dial.centreY(), 117.5, 120.0, reference, 1.5 * degree);
    EXPECT_NEAR (own, reference, 0.12 * degree);
    EXPECT_GT (std::abs (shifted - reference), 0.35 * degree);
}

TEST (PpmArtwork, DialsAreDarkWithLightMarksAndRedAboveEightDb)
{
    for (const auto& dial : ppmDials())
    {
        SCOPED_TRACE (dial.name);

        // Bare face at the lower left of the window, beneath the scale.
        double face = 0.0;
        int count = 0;

        for (int y = 96; y < 110; ++y)
            for (int x = 20; x < 60; ++x, ++count)
                face += luminance (dial.face.getPixelAt (dial.x + x, dial.y + y));

        EXPECT_LT (face / count, 40.0);

        // Nothing is printed where the over LED is drawn over the dial, at (210, 14)
        // of the meter: the lamp would hide it.
        double brightest = 0.0;

        for (int y = 14; y < 34; ++y)
            for (int x = 210; x < 230; ++x)
                brightest = std::max (brightest, luminance (dial.face.getPixelAt (dial.x + x, dial.y + y)));

        EXPECT_LT (brightest, 60.0);

        // The 0 dB mark is near white, +12 dB red, at the middle of their ticks.
        auto colourOnMark = [&] (double dB)
        {
            const double a = ppmAngleOfDb (dB), r = 122.0;
            return dial.face.getPixelAt ((int) std::floor (dial.centreX() + r * std::cos (a)),
                                         (int) std::floor (dial.centreY() - r * std::sin (a)));
        };

        const auto reference = colourOnMark (0.0);
        EXPECT_GT (luminance (reference), 170.0);
        EXPECT_LT (std::abs (reference.getRed() - reference.getBlue()), 40);

        const auto loud = colourOnMark (12.0);
        EXPECT_GT (loud.getRed(), 150);
        EXPECT_GT (loud.getRed(), loud.getGreen() + 80);
    }
}

TEST (PpmArtwork, MeterBackgroundsDifferOnlyInTheirCaptions)
{
    // Left/right and mid/side faces share every pixel but the captions at the top
    // left of each dial, clear of the needles and the scale.
    const auto dials = ppmDials();
    const auto& lr = dials[0].face;
    const auto& ms = dials[2].face;
    const juce::Rectangle<int> captions[] = { { 12, 16, 90, 20 }, { 277, 16, 90, 20 } };
    int inCaptions = 0;

    for (int y = 0; y < 167; ++y)
    {
        for (int x = 0; x < 540; ++x)
        {
            if (lr.getPixelAt (x, y) == ms.getPixelAt (x, y))
                continue;

            const bool captionArea = captions[0].contains (x, y) || captions[1].contains (x, y);
            EXPECT_TRUE (captionArea) << x << ", " << y;
            inCaptions += captionArea ? 1 : 0;
        }
    }

    EXPECT_GT (inCaptions, 50);
}

TEST (PpmArtwork, SettingsScaleMarksSitAtTheFramesTheLooksDrawForEachValue)
{
    const auto face = decodeImage (KettaImages::ppm_settings_background_png, KettaImages::ppm_settings_background_pngSize);

    // Knob frames written out from the looks' rules: the reference knob takes
    // floor (v x 2.09), the 0..20 knobs floor (v x 50 / 20), the over knobs their
    // tables; frame n shows the pointer at -135 + 5.4 n degrees clockwise from
    // twelve o'clock about the frame's point (21.5, 20.5).
    struct Knob
    {
        const char* name;
        int x, y;
        std::vector<int> frames;
    };

    auto uniform = [] { std::vector<int> f; for (int v = 0; v <= 20; v += 5) f.push_back ((int) std::floor (v * 50.0 / 20.0)); return f; };
    const Knob knobs[] = {
        { "reference", 24, 34, { 0, 12, 25, 37, 50 } },
        { "integration", 136, 33, uniform() },
        { "hold time", 80, 109, uniform() },
        { "return time", 192, 109, uniform() },
        { "over reference", 418, 33, { 6, 19, 32, 44 } },
        { "over count", 475, 109, { 2, 8, 12, 18, 23, 28, 33, 37, 42, 48 } },
    };

    for (const auto& knob : knobs)
    {
        for (int frame : knob.frames)
        {
            SCOPED_TRACE (juce::String (knob.name) + ", frame " + juce::String (frame));
            const double clockwise = (-135.0 + 5.4 * frame) * degree;
            const double expected = pi / 2.0 - clockwise; // anticlockwise from the x axis
            const double found = lightMarkAngle (face, knob.x + 21.5, knob.y + 20.5, 20.5, 21.3, expected, 2.5 * degree);
            EXPECT_NEAR (found, expected, 1.0 * degree);
        }
    }
}

TEST (PpmArtwork, MidSwitchFramesCarryTheFaceAndMoveTheLever)
{
    const auto strip = decodeImage (KettaImages::ppm_mid_switch_strip_png, KettaImages::ppm_mid_switch_strip_pngSize);
    const auto face = decodeImage (KettaImages::ppm_settings_background_png, KettaImages::ppm_settings_background_pngSize);

    // The lever, lit at its index, stands left for value 0, in the middle for 1 and
    // right for 2, its index 23 pixels further right in each frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NEAR (litColumn (strip, 67, frame), 12.0 + 23.0 * frame, 2.0) << "frame " << frame;

    // The switch covers the face at (200, 34): each frame shows that part of the
    // face around its lever, so the switch's label and scale stay in place. The
    // rows above the lever (label and scale) are the face itself in every frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        int largest = 0;

        for (int y = 0; y < 27; ++y)
        {
            for (int x = 0; x < 70; ++x)
            {
                const auto p = strip.getPixelAt (x, frame * 67 + y), q = face.getPixelAt (200 + x, 34 + y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            }
        }

        EXPECT_LE (largest, 1) << "frame " << frame;
    }
}

TEST (PpmArtwork, OverLedLeavesTheDialAroundItVisible)
{
    // The PPM lamp is drawn over the needles: the corners of each frame stay
    // transparent, lit or not, so the dial and the needles show around it.
    for (const auto& led : { decodeImage (KettaImages::ppm_led_strip_png, KettaImages::ppm_led_strip_pngSize),
                             decodeImage (KettaMImages::ppm_led_strip_png, KettaMImages::ppm_led_strip_pngSize) })
        for (int frame = 0; frame < 3; ++frame)
            for (auto corner : { juce::Point<int> (0, 0), { 19, 0 }, { 0, 19 }, { 19, 19 } })
                EXPECT_EQ (led.getPixelAt (corner.x, frame * 20 + corner.y).getAlpha(), 0) << "frame " << frame;
}
