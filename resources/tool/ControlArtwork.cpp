#include "ControlArtwork.h"

#include <cmath>

namespace zdk::art
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** A row of keys of which one is lit: the family's selector for every switch and
    two-state button, so that each frame names its state in words. */
void drawSelector (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::StringArray& labels,
                   int active, const juce::Array<juce::Font>& fonts)
{
    const float corner = 3.0f;

    // Drop shadow and recessed well.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (bounds.translated (0.0f, 1.0f), corner + 0.5f);
    g.setColour (juce::Colour (12, 11, 10));
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);

    const auto inner = bounds.reduced (2.0f);
    const float segmentWidth = inner.getWidth() / (float) labels.size();

    for (int i = 0; i < labels.size(); ++i)
    {
        auto key = juce::Rectangle<float> (inner.getX() + segmentWidth * (float) i, inner.getY(),
                                           segmentWidth, inner.getHeight())
                       .reduced (0.75f, 0.0f);
        const bool lit = i == active;
        const auto& font = fonts[juce::jmin (i, fonts.size() - 1)];

        if (lit)
        {
            juce::ColourGradient glow (juce::Colour (150, 92, 24), key.getCentreX(), key.getCentreY(),
                                       juce::Colour (78, 44, 12), key.getX(), key.getY(), true);
            g.setGradientFill (glow);
            g.fillRoundedRectangle (key, corner - 1.0f);
            g.setColour (juce::Colour (255, 200, 110).withAlpha (0.55f));
            g.drawRoundedRectangle (key.reduced (0.5f), corner - 1.0f, 1.0f);

            // A soft halo behind the lit label.
            for (auto offset : { juce::Point<float> (-0.8f, 0.0f), juce::Point<float> (0.8f, 0.0f),
                                 juce::Point<float> (0.0f, -0.8f), juce::Point<float> (0.0f, 0.8f) })
                drawCentredText (g, labels[i], key.getCentre() + offset, font, juce::Colour (255, 170, 60).withAlpha (0.3f));

            drawCentredText (g, labels[i], key.getCentre(), font, selectorLitTextColour());
        }
        else
        {
            juce::ColourGradient body (juce::Colour (74, 71, 67), 0.0f, key.getY(),
                                       juce::Colour (40, 38, 36), 0.0f, key.getBottom(), false);
            g.setGradientFill (body);
            g.fillRoundedRectangle (key, corner - 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.drawHorizontalLine ((int) key.getY() + 1, key.getX() + 2.0f, key.getRight() - 2.0f);
            drawCentredText (g, labels[i], key.getCentre(), font, juce::Colour (150, 146, 138));
        }
    }
}

juce::Image makeSelectorStrip (int width, int frameHeight, juce::Rectangle<float> bounds,
                               const juce::StringArray& labels, const juce::Array<int>& activePerFrame,
                               const juce::Array<juce::Font>& fonts)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * activePerFrame.size(), true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < activePerFrame.size(); ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * frameHeight, width, frameHeight);
        drawSelector (g, bounds.translated (0.0f, (float) (frame * frameHeight)), labels, activePerFrame[frame], fonts);
    }

    return strip;
}

/** Angle difference folded into -pi .. pi. */
double wrap (double a) noexcept
{
    while (a > pi)
        a -= 2.0 * pi;
    while (a < -pi)
        a += 2.0 * pi;
    return a;
}
} // namespace

juce::Colour selectorLitTextColour()
{
    return juce::Colour (255, 216, 150);
}

void drawKnob (juce::Graphics& g, juce::Image& target, double cx, double cy, double angle)
{
    // Body shaded per pixel: the light stays where it is while the knurled skirt turns
    // with the knob, as on a real black studio knob with a machined cap.
    const juce::Rectangle<int> area ((int) std::floor (cx - 21.5), (int) std::floor (cy - 20.5), knobFrameWidth, knobFrameHeight);

    shade (target, area, 4, [cx, cy, angle] (double x, double y)
    {
        const double dx = x - cx, dy = y - cy;
        const double r = std::sqrt (dx * dx + dy * dy);
        const double phi = std::atan2 (dx, -dy); // clockwise from twelve o'clock
        Rgba out;

        // Soft contact shadow, offset downwards.
        {
            const double sx = dx, sy = dy - 1.8;
            const double sr = std::sqrt (sx * sx + sy * sy);
            out = Rgba::rgb (0, 0, 0, 0.55 * (1.0 - smoothStep (14.5, 19.5, sr)));
        }

        const double skirtRadius = 16.0, capRadius = 12.2;

        if (r < skirtRadius)
        {
            // Knurled skirt: ridges that turn with the knob, lit from above.
            const double ridges = 0.5 + 0.5 * std::cos (40.0 * wrap (phi - angle));
            const double topLight = 0.5 + 0.5 * std::cos (phi + 0.35);
            double level = 0.11 + 0.10 * topLight + 0.07 * ridges * (0.4 + 0.6 * topLight);
            level *= 1.0 - 0.35 * smoothStep (skirtRadius - 2.5, skirtRadius, r); // rounded outer edge
            auto skirt = Rgba { level, level * 0.98, level * 0.95, 1.0 - smoothStep (skirtRadius - 0.5, skirtRadius, r) };
            out = over (skirt, out);
        }

        if (r < capRadius + 1.0)
        {
            // Bevel between skirt and cap: bright on the upper left, dark on the lower right.
            const double bevelLight = 0.5 + 0.5 * std::cos (phi + pi / 4.0);
            const double bevel = 0.10 + 0.30 * std::pow (bevelLight, 2.0);
            out = over (Rgba { bevel, bevel, bevel * 0.97, 1.0 - smoothStep (capRadius + 0.5, capRadius + 1.0, r) }, out);
        }

        if (r < capRadius)
        {
            // Machined cap: concentric grain and the two opposite reflections of a
            // turned metal surface under one light.
            const double reflection = std::pow (std::abs (std::cos (phi + pi / 4.0)), 6.0);
            const double grain = (hashNoise ((int) (r * 6.0), 3, 91) - 0.5) * 0.025;
            const double level = 0.17 + 0.16 * reflection + grain - 0.05 * (r / capRadius);
            out = over (Rgba { level, level, level * 1.02, 1.0 - smoothStep (capRadius - 0.5, capRadius, r) }, out);
        }

        return out;
    });

    // Pointer: an inlaid white line from near the centre to the cap's edge.
    juce::Path pointer;
    pointer.startNewSubPath (knobPoint (cx, cy, 4.0, angle));
    pointer.lineTo (knobPoint (cx, cy, 11.0, angle));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (pointer, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (246, 242, 232));
    g.strokePath (pointer, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // A notch in the skirt continues the pointer outward.
    juce::Path notch;
    notch.startNewSubPath (knobPoint (cx, cy, 13.4, angle));
    notch.lineTo (knobPoint (cx, cy, 15.4, angle));
    g.setColour (juce::Colour (200, 196, 188));
    g.strokePath (notch, juce::PathStrokeType (1.4f));
}

juce::Image makeKnobStrip()
{
    juce::Image strip (juce::Image::ARGB, knobFrameWidth, knobFrameHeight * knobFrames, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < knobFrames; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * knobFrameHeight, knobFrameWidth, knobFrameHeight);
        drawKnob (g, strip, knobCentreX, knobCentreY + frame * knobFrameHeight, knobAngle (frame));
    }

    return strip;
}

juce::Image makeHelpButtonStrip()
{
    juce::Image strip (juce::Image::ARGB, 11, 22, true);

    // Frame 0 at rest, frame 1 while the pointer is over the button.
    for (int frame = 0; frame < 2; ++frame)
    {
        const bool hot = frame == 1;
        const double cy = frame * 11 + 5.5;

        shade (strip, { 0, frame * 11, 11, 11 }, 4, [hot, cy] (double x, double y)
        {
            const double dx = x - 5.5, dy = y - cy;
            const double r = std::sqrt (dx * dx + dy * dy);
            const auto fill = hot ? Rgba::rgb (236, 164, 60) : Rgba::rgb (52, 50, 47);
            const auto ring = hot ? Rgba::rgb (255, 214, 150) : Rgba::rgb (128, 124, 116);
            auto c = r < 4.4 ? fill : ring;
            return c.withAlpha (1.0 - smoothStep (4.9, 5.4, r));
        });

        juce::Graphics g (strip);
        drawCentredText (g, "?", { 5.5f, (float) cy }, boldFont (8.5f),
                         hot ? juce::Colour (40, 24, 8) : juce::Colour (200, 196, 186));
    }

    return strip;
}

juce::Image makeTypeButtonStrip()
{
    // Frame 0 off (type A), frame 1 on (type B).
    return makeSelectorStrip (65, 41, { 2.0f, 7.0f, 61.0f, 26.0f }, { "A", "B" }, { 0, 1 }, { boldFont (14.0f) });
}

juce::Image makeLrmsButtonStrip()
{
    // Frame 0 off (left/right), frame 1 on (mid/side).
    return makeSelectorStrip (87, 24, { 1.0f, 1.0f, 85.0f, 21.0f }, { "LR", "MS" }, { 0, 1 }, { boldFont (10.5f) });
}

juce::Image makeHoldSwitchStrip()
{
    // The switch shows its frames from 9 pixels in, so only 78 columns are seen. Top
    // frame value 0 (off), middle frame value 2 (on), bottom frame value 1 (infinite);
    // the keys read off, infinite, on from left to right.
    const juce::StringArray labels { "OFF", juce::String::charToString ((juce::juce_wchar) 0x221e), "ON" };
    return makeSelectorStrip (86, 24, { 1.0f, 1.0f, 76.0f, 21.0f }, labels, { 0, 2, 1 },
                              { boldFont (8.5f), boldFont (19.0f), boldFont (8.5f) });
}

juce::Image makeMSwitchStrip (const juce::Image& settingsFace, juce::Point<int> topLeft)
{
    constexpr int width = 70, height = 41;
    juce::Image strip (juce::Image::RGB, width, height * 3, true);
    juce::Graphics g (strip);
    const juce::StringArray labels { "0", juce::String::charToString ((juce::juce_wchar) 0x2212) + "3",
                                     juce::String::charToString ((juce::juce_wchar) 0x2212) + "6" };

    // Frames: value 0 (mid at full scale), 1 (-3 dB), 2 (-6 dB).
    for (int frame = 0; frame < 3; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * height, width, height);
        g.setOpacity (1.0f);
        g.drawImage (settingsFace, 0, frame * height, width, height, topLeft.x, topLeft.y, width, height);
        drawSelector (g, { 2.0f, (float) (frame * height) + 7.0f, 66.0f, 26.0f }, labels, frame, { boldFont (10.0f) });
    }

    return strip;
}
} // namespace zdk::art
