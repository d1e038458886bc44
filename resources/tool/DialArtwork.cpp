#include "DialArtwork.h"

#include "NeedleLaw.h"

#include <cmath>

namespace zdk::art
{
namespace
{
// Where the needle disappears under the lower edge of the meter window.
constexpr double lipTop = 116.0;

const Rgba ink = Rgba::rgb (26, 21, 16);
const Rgba scaleRed = Rgba::rgb (190, 26, 20);

Rgba backlightEdgeColour (int face) noexcept
{
    return mix (Rgba::rgb (205, 118, 34), Rgba::rgb (214, 206, 186), face / 4.0);
}

double gainOfVu (double vu) noexcept
{
    return std::pow (10.0, vu / 20.0);
}

juce::Point<float> scalePoint (double r, double angle) noexcept
{
    const auto p = zdk::needlePoint (dialPivotX, dialPivotY, r, angle);
    return { p.x, p.y };
}

/** The arc between two needle angles, as JUCE measures arcs (clockwise from twelve). */
void addScaleArc (juce::Path& path, double r, double fromAngle, double toAngle, bool newSubPath)
{
    const float cx = (float) dialPivotX + 0.5f, cy = (float) dialPivotY + 0.5f;
    const auto halfPi = juce::MathConstants<double>::halfPi;
    path.addCentredArc (cx, cy, (float) r, (float) r, 0.0f,
                        (float) (halfPi - fromAngle), (float) (halfPi - toAngle), newSubPath);
}

void drawTick (juce::Graphics& g, double angle, double r1, double r2, float thickness, const Rgba& colour)
{
    juce::Path tick;
    tick.startNewSubPath (scalePoint (r1, angle));
    tick.lineTo (scalePoint (r2, angle));
    g.setColour (colour.toColour());
    g.strokePath (tick, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void shadeDialBackground (juce::Image& image, int face, int yOffset)
{
    const auto centre = backlightCentreColour (face);
    const auto edge = backlightEdgeColour (face);

    shade (image, { 0, yOffset, dialWidth, dialHeight }, 2, [&] (double x, double yy)
    {
        const double y = yy - yOffset;

        if (y >= lipTop)
        {
            // The lower lip of the window: dark, with a faint catch light on its edge.
            const double t = (y - lipTop) / (dialHeight - lipTop);
            auto lip = mix (Rgba::rgb (58, 50, 42), Rgba::rgb (22, 20, 18), t);

            if (y < lipTop + 1.0)
                lip = mix (lip, Rgba::rgb (140, 120, 96), 0.45);

            return lip;
        }

        // The lamp sits low behind the middle of the scale.
        const double dx = (x - 125.0) / 150.0, dy = (y - 118.0) / 120.0;
        const double lampDistance = std::sqrt (dx * dx + dy * dy);
        auto c = mix (centre, edge, std::pow (clamp01 (lampDistance), 1.6));

        // Vignette towards the corners, shadow of the window's rim on the face.
        const double vx = (x - 125.0) / 125.0, vy = (y - 58.0) / 70.0;
        const double vignette = smoothStep (0.6, 1.45, std::sqrt (vx * vx + vy * vy));
        double light = 1.0 - 0.28 * vignette;
        light *= 1.0 - 0.42 * std::exp (-y / 3.2);
        light *= 1.0 - 0.30 * std::exp (-x / 2.6) - 0.30 * std::exp (-(dialWidth - x) / 2.6);
        light *= 1.0 - 0.35 * std::exp (-(lipTop - y) / 1.6);

        // A very fine grain, like printed card.
        light *= 1.0 + (hashNoise ((int) (x * 2.0), (int) (yy * 2.0), 17 + face) - 0.5) * 0.018;
        return c.scaled (light);
    });
}

void drawScale (juce::Graphics& g)
{
    const double a0 = zdk::vuNeedleAngle (0.0);
    const double aZero = zdk::vuNeedleAngle (1.0);
    const double aPlus3 = zdk::vuNeedleAngle (gainOfVu (3.0));
    const double aEnd = zdk::vuNeedleAngle (gainOfVu (3.0)) - 0.012;

    // The red zone above 0 VU: a band on the inside of the arc, clear of the hold
    // needle, which is drawn from radius 121 outwards.
    {
        juce::Path band;
        addScaleArc (band, scaleArcRadius - 4.5, aZero, aEnd, true);
        addScaleArc (band, scaleArcRadius, aEnd, aZero, false);
        band.closeSubPath();
        g.setColour (scaleRed.toColour());
        g.fillPath (band);
    }

    // The arc itself, from the rest position to the end of the red zone.
    {
        juce::Path arc;
        addScaleArc (arc, scaleArcRadius, a0 + 0.004, aEnd, true);
        g.setColour (ink.toColour());
        g.strokePath (arc, juce::PathStrokeType (1.3f));
    }

    // VU marks: every labelled value, short ticks between them.
    struct Mark
    {
        double vu;
        const char* label;
    };

    const Mark marks[] = { { -20.0, "20" }, { -10.0, "10" }, { -7.0, "7" }, { -5.0, "5" }, { -3.0, "3" },
                           { -2.0, "2" }, { -1.0, "1" }, { 0.0, "0" }, { 1.0, "1" }, { 2.0, "2" }, { 3.0, "3" } };

    const auto numberFont = boldFont (11.5f);

    for (const auto& mark : marks)
    {
        const double angle = zdk::vuNeedleAngle (gainOfVu (mark.vu));
        const bool red = mark.vu > 0.0;
        const auto colour = red ? scaleRed : ink;
        drawTick (g, angle, scaleArcRadius - 0.6, majorTickOuterRadius, mark.vu == 0.0 ? 2.0f : 1.6f, colour);
        drawCentredText (g, mark.label, scalePoint (140.5, angle), numberFont, colour.toColour());
    }

    for (double vu : { -15.0, -6.0, -4.0, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5 })
    {
        const double angle = zdk::vuNeedleAngle (gainOfVu (vu));
        drawTick (g, angle, scaleArcRadius - 0.6, scaleArcRadius + 5.5, 1.0f, vu > 0.0 ? scaleRed : ink);
    }

    // The signs at both ends of the scale.
    drawCentredText (g, juce::String::charToString ((juce::juce_wchar) 0x2212), scalePoint (141.0, a0 + 0.035),
                     boldFont (14.0f), ink.toColour());
    drawCentredText (g, "+", scalePoint (141.0, aPlus3 - 0.075), boldFont (14.0f), scaleRed.toColour());

    // The percentage scale inside the arc, 100 % at 0 VU.
    const auto percentFont = boldFont (7.5f);

    for (int percent = 0; percent <= 100; percent += 10)
    {
        const double angle = zdk::vuNeedleAngle (percent / 100.0);
        const bool major = percent % 20 == 0;
        drawTick (g, angle, major ? scaleArcRadius - 7.0 : scaleArcRadius - 4.0, scaleArcRadius + 0.6,
                  major ? 1.2f : 0.9f, ink);

        if (major)
            drawCentredText (g, juce::String (percent), scalePoint (104.5, angle), percentFont, ink.toColour());
    }

    drawCentredText (g, "%", scalePoint (95.0, a0), percentFont, ink.toColour());

    // Legends.
    drawCentredText (g, "VU", { 128.5f, 93.0f }, boldFont (23.0f), ink.withAlpha (0.92).toColour());
    drawCentredText (g, "PEAK", { 217.0f, 100.5f }, boldFont (7.5f), ink.toColour());
}

void drawDialFace (juce::Image& image, int face, int yOffset)
{
    shadeDialBackground (image, face, yOffset);

    juce::Graphics g (image);
    g.setOrigin (0, yOffset);
    g.reduceClipRegion (0, 0, dialWidth, (int) lipTop);
    drawScale (g);
}
} // namespace

Rgba backlightCentreColour (int face) noexcept
{
    // From a deep amber lamp to a pale, almost white one.
    const Rgba faces[] = { Rgba::rgb (255, 190, 84), Rgba::rgb (255, 207, 121), Rgba::rgb (255, 222, 160),
                           Rgba::rgb (254, 236, 199), Rgba::rgb (251, 247, 234) };
    return faces[juce::jlimit (0, backlightFaces - 1, face)];
}

juce::Image makeDialFace (int face)
{
    juce::Image image (juce::Image::ARGB, dialWidth, dialHeight, true);
    drawDialFace (image, face, 0);
    return image;
}

juce::Image makeBacklightStrip()
{
    juce::Image strip (juce::Image::ARGB, dialWidth, dialHeight * backlightFaces, true);

    for (int face = 0; face < backlightFaces; ++face)
        drawDialFace (strip, face, face * dialHeight);

    return strip;
}

juce::Image makeLedStrip()
{
    constexpr int size = 20;
    juce::Image strip (juce::Image::ARGB, size, size * 3, true);

    // Frame 0 dark, frame 1 a latched over (dim), frame 2 a new over (bright).
    for (int frame = 0; frame < 3; ++frame)
    {
        const double cy0 = frame * size + 10.0;

        shade (strip, { 0, frame * size, size, size }, 4, [frame, cy0] (double x, double y)
        {
            const double dx = x - 10.0, dy = y - cy0;
            const double r = std::sqrt (dx * dx + dy * dy);
            Rgba out;

            // Glow of a lit lens on the dial around the bezel.
            if (frame > 0)
            {
                const double glow = (frame == 2 ? 0.55 : 0.18) * std::exp (-std::pow ((r - 7.0) / 2.2, 2.0));
                out = over (Rgba::rgb (255, 60, 30, glow * (1.0 - smoothStep (9.3, 10.0, r))), out);
            }

            // Bezel: a dark metal ring lit from the top left.
            if (r < 8.4)
            {
                const double lightSide = (-dx - dy) / (r + 1e-9);
                const double k = 0.5 + 0.5 * lightSide * smoothStep (5.5, 8.0, r);
                auto bezel = mix (Rgba::rgb (24, 22, 20), Rgba::rgb (150, 140, 128), k);
                out = over (bezel.withAlpha (1.0 - smoothStep (7.9, 8.4, r)), out);
            }

            // Lens.
            if (r < 6.2)
            {
                Rgba lens;
                const double radial = r / 6.0;

                if (frame == 0)
                    lens = mix (Rgba::rgb (70, 14, 12), Rgba::rgb (28, 6, 6), radial);
                else if (frame == 1)
                    lens = mix (Rgba::rgb (168, 30, 20), Rgba::rgb (92, 12, 10), radial);
                else
                    lens = mix (Rgba::rgb (255, 226, 200), mix (Rgba::rgb (255, 48, 24), Rgba::rgb (206, 20, 10), radial), smoothStep (0.0, 0.55, radial));

                // Specular highlight of the dome.
                const double hx = x - 8.2, hy = y - (cy0 - 2.4);
                const double spot = std::exp (-(hx * hx + hy * hy) / 2.2) * (frame == 2 ? 0.55 : 0.7);
                lens = mix (lens, Rgba::rgb (255, 255, 255), spot);
                out = over (lens.withAlpha (1.0 - smoothStep (5.7, 6.2, r)), out);
            }

            return out;
        });
    }

    return strip;
}
} // namespace zdk::art
