#include "PpmArtwork.h"

#include "NeedleLaw.h"

#include <cmath>

namespace zdk::art
{
namespace
{
// Light print on a matt black face, as on broadcast peak programme meters.
const Rgba faceCentre = Rgba::rgb (34, 34, 37);
const Rgba faceEdge = Rgba::rgb (13, 13, 15);
const Rgba print = Rgba::rgb (238, 236, 228);
const Rgba printRed = Rgba::rgb (236, 74, 54);

struct Dial
{
    double pivotX, pivotY;

    juce::Point<float> at (double r, double angle) const noexcept
    {
        const auto p = zdk::needlePoint (pivotX, pivotY, r, angle);
        return { p.x, p.y };
    }

    /** An arc between two needle angles, as JUCE measures arcs (clockwise from twelve). */
    void addArc (juce::Path& path, double r, double fromAngle, double toAngle) const
    {
        const auto halfPi = juce::MathConstants<double>::halfPi;
        path.addCentredArc ((float) (pivotX + 0.5), (float) (pivotY + 0.5), (float) r, (float) r, 0.0f,
                            (float) (halfPi - fromAngle), (float) (halfPi - toAngle), true);
    }

    void tick (juce::Graphics& g, double angle, double r1, double r2, float thickness, const Rgba& colour) const
    {
        juce::Path line;
        line.startNewSubPath (at (r1, angle));
        line.lineTo (at (r2, angle));
        g.setColour (colour.toColour());
        g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
};

double angleOfDb (double dB) noexcept
{
    return zdk::ppmNeedleAngle (ppmValueOfDb (dB));
}

void shadeFace (juce::Image& face, juce::Rectangle<int> window)
{
    const double w = window.getWidth(), h = window.getHeight();

    shade (face, window, 2, [&] (double fx, double fy)
    {
        const double x = fx - window.getX(), y = fy - window.getY();

        // Faintly lighter where the scale is, darker towards the corners.
        const double dx = (x - w * 0.5) / (w * 0.62), dy = (y - h * 0.55) / (h * 0.95);
        auto c = mix (faceCentre, faceEdge, smoothStep (0.15, 1.25, std::sqrt (dx * dx + dy * dy)));

        // Shadow of the window's rim on the face, and a very fine grain.
        double light = 1.0 - 0.55 * std::exp (-y / 3.0);
        light *= 1.0 - 0.45 * std::exp (-x / 2.5) - 0.45 * std::exp (-(w - x) / 2.5);
        light *= 1.0 - 0.35 * std::exp (-(h - y) / 1.5);
        light *= 1.0 + (hashNoise ((int) (fx * 2.0), (int) (fy * 2.0), 41) - 0.5) * 0.05;
        return c.scaled (light);
    });
}

juce::String dbLabel (int dB)
{
    if (dB == 0)
        return "0";

    return (dB > 0 ? juce::String ("+") : minus ({})) + juce::String (std::abs (dB));
}

void drawScale (juce::Graphics& g, const Dial& dial)
{
    const double lowEnd = angleOfDb (ppmScaleLowestDb), redStart = angleOfDb (ppmRedFromDb);
    const double highEnd = angleOfDb (ppmScaleHighestDb);

    // The arc the ticks stand on, light up to the red zone and red beyond.
    {
        juce::Path arc;
        dial.addArc (arc, ppmScaleArcRadius, lowEnd, redStart);
        g.setColour (print.toColour());
        g.strokePath (arc, juce::PathStrokeType (1.2f));

        juce::Path red;
        dial.addArc (red, ppmScaleArcRadius - 0.8, redStart, highEnd);
        g.setColour (printRed.toColour());
        g.strokePath (red, juce::PathStrokeType (2.8f));
    }

    const auto numberFont = boldFont (11.0f);

    for (int dB = ppmScaleLowestDb; dB <= ppmScaleHighestDb; ++dB)
    {
        const double angle = angleOfDb (dB);
        const auto& colour = dB >= ppmRedFromDb ? printRed : print;

        if (dB % ppmLabelEveryDb == 0)
        {
            dial.tick (g, angle, ppmScaleArcRadius - 0.6, ppmLabelledTickOuterRadius, 2.0f, colour);
            drawCentredText (g, dbLabel (dB), dial.at (ppmLabelRadius, angle), numberFont, colour.toColour());
        }
        else if (dB % 2 == 0)
        {
            dial.tick (g, angle, ppmScaleArcRadius - 0.6, ppmEvenTickOuterRadius, 1.4f, colour);
        }
        else
        {
            dial.tick (g, angle, ppmScaleArcRadius - 0.6, ppmTickOuterRadius, 1.0f, colour);
        }
    }

    // The reference: a pointer under the 0 on the inside of the arc.
    {
        const double angle = angleOfDb (0.0), side = 2.6 / 110.0;
        juce::Path pointer;
        pointer.startNewSubPath (dial.at (ppmScaleArcRadius - 2.5, angle));
        pointer.lineTo (dial.at (ppmScaleArcRadius - 8.5, angle + side));
        pointer.lineTo (dial.at (ppmScaleArcRadius - 8.5, angle - side));
        pointer.closeSubPath();
        g.setColour (print.toColour());
        g.fillPath (pointer);
    }
}

void drawLegends (juce::Graphics& g, const Dial& dial, const juce::String& caption)
{
    const float centreX = (float) dial.pivotX + 0.5f;
    const auto dim = print.withAlpha (0.42).toColour();

    drawCentredText (g, "PPM", { centreX, 90.0f }, boldFont (19.0f), dim);
    drawCentredText (g, "dB", { centreX, 104.0f }, boldFont (8.5f), dim);

    // The over LED's legend, above the lamp.
    drawCentredText (g, "OVER", { (float) ppmLedX + ppmLedSize * 0.5f, (float) ppmLedY - 6.0f },
                     boldFont (6.5f), print.withAlpha (0.7).toColour());

    if (caption.isNotEmpty())
    {
        auto font = boldFont (9.5f);
        font.setExtraKerningFactor (0.14f);
        g.setFont (font);
        g.setColour (print.withAlpha (0.85).toColour());
        g.drawText (caption, juce::Rectangle<float> (8.0f, 4.0f, 80.0f, 12.0f), juce::Justification::centredLeft, false);
    }
}
} // namespace

double ppmValueOfDb (double dB) noexcept
{
    return std::pow (10.0, dB / 20.0);
}

void drawPpmDial (juce::Image& face, const PlacedDial& meter, const juce::String& caption)
{
    const juce::Rectangle<int> window (meter.x, meter.y, meter.dial.width, meter.dial.height);

    {
        juce::Graphics g (face);
        drawDialBezel (g, window);
    }

    shadeFace (face, window);

    juce::Graphics g (face);
    g.reduceClipRegion (window);
    g.setOrigin (window.getPosition());

    const Dial dial { meter.dial.pivotX, meter.dial.pivotY };
    drawLegends (g, dial, caption);
    drawScale (g, dial);
}

juce::Image makePpmLedStrip()
{
    constexpr int size = 20;
    juce::Image strip (juce::Image::ARGB, size, size * 3, true);

    // Distance to the edge of a rounded square centred on (10, cy): negative inside.
    auto roundedSquare = [] (double x, double y, double cy, double half, double corner)
    {
        const double qx = std::abs (x - 10.0) - (half - corner), qy = std::abs (y - cy) - (half - corner);
        const double outside = std::hypot (std::max (qx, 0.0), std::max (qy, 0.0));
        return outside + std::min (std::max (qx, qy), 0.0) - corner;
    };

    // A square lamp in a black bezel with a bright rim, made to sit on the dark
    // dial over the needles: frame 0 dark, 1 latched over (dim), 2 new over (bright).
    for (int frame = 0; frame < 3; ++frame)
    {
        const double cy = frame * size + 10.0;

        shade (strip, { 0, frame * size, size, size }, 4, [&] (double x, double y)
        {
            const double bezel = roundedSquare (x, y, cy, 7.5, 3.0);
            const double lens = roundedSquare (x, y, cy, 5.5, 2.0);
            Rgba out;

            // The light of a lit lamp on the face around the bezel.
            if (frame > 0)
            {
                const double glow = (frame == 2 ? 0.6 : 0.2) * std::exp (-std::pow (std::max (bezel, 0.0) / 1.6, 2.0));
                out = Rgba::rgb (255, 54, 30, glow * (1.0 - smoothStep (1.8, 2.4, bezel)));
            }

            // Bezel: black, its outer rim catching the light from above.
            {
                const double rim = smoothStep (-1.4, -0.4, bezel) * (0.55 + 0.45 * clamp01 ((cy - y) / 7.5));
                const auto body = mix (Rgba::rgb (10, 10, 11), Rgba::rgb (150, 148, 144), rim);
                out = over (body.withAlpha (1.0 - smoothStep (-0.3, 0.3, bezel)), out);
            }

            // Lens: deep red when dark, brighter towards its centre when lit.
            if (lens < 0.5)
            {
                const double depth = clamp01 (-lens / 5.5); // 0 at the edge, 1 at the centre
                Rgba colour;

                if (frame == 0)
                    colour = mix (Rgba::rgb (30, 6, 6), Rgba::rgb (66, 12, 10), depth);
                else if (frame == 1)
                    colour = mix (Rgba::rgb (104, 14, 10), Rgba::rgb (184, 30, 20), depth);
                else
                    colour = mix (mix (Rgba::rgb (214, 22, 10), Rgba::rgb (255, 70, 36), smoothStep (0.0, 0.5, depth)),
                                  Rgba::rgb (255, 236, 214), smoothStep (0.55, 1.0, depth));

                // A soft reflection of the window on the upper left of the lens.
                const double hx = x - 7.6, hy = y - (cy - 2.6);
                colour = mix (colour, Rgba::rgb (255, 255, 255), 0.35 * std::exp (-(hx * hx + hy * hy) / 2.0));
                out = over (colour.withAlpha (1.0 - smoothStep (-0.3, 0.3, lens)), out);
            }

            return out;
        });
    }

    return strip;
}
} // namespace zdk::art
