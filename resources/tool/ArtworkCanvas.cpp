/*
 * Supplies the drawing helpers of the artwork tool. It covers straight-alpha colour arithmetic, a
 * supersampling loop that composites a Shader's colours over an image, coordinate-hashed noise,
 * text drawing with fonts loaded from files, and knob geometry. loadFonts fills two file-scope
 * typefaces that sansFont and boldFont require, so it must run before any text is drawn.
 */
#include "ArtworkCanvas.h"

#include <cmath>

namespace zdk::art
{
juce::Colour Rgba::toColour() const noexcept
{
    // Each channel is clamped to 0..1 and rounded on the 0..255 scale, so 0.2 gives 51.
    auto byte = [] (double v) { return (juce::uint8) juce::roundToInt (clamp01 (v) * 255.0); };
    return juce::Colour (byte (r), byte (g), byte (b), byte (a));
}

Rgba mix (const Rgba& a, const Rgba& b, double t) noexcept
{
    // Alpha is interpolated like the colour channels, and t is not clamped, so values outside 0..1
    // extrapolate.
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

Rgba over (const Rgba& top, const Rgba& bottom) noexcept
{
    // For example, a red top at alpha 0.5 over opaque blue gives alpha 1, red 0.5 and blue 0.5.
    const double outA = top.a + bottom.a * (1.0 - top.a);

    // When both layers are fully transparent, an all-zero colour is returned instead of dividing
    // by zero.
    if (outA <= 0.0)
        return {};

    auto channel = [&] (double t, double b) { return (t * top.a + b * bottom.a * (1.0 - top.a)) / outA; };
    return { channel (top.r, bottom.r), channel (top.g, bottom.g), channel (top.b, bottom.b), outA };
}

double clamp01 (double x) noexcept
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

double smoothStep (double edge0, double edge1, double x) noexcept
{
    const double t = clamp01 ((x - edge0) / (edge1 - edge0));
    // The cubic 3t² − 2t³ eases in and out: t = 0.25 gives 0.15625.
    return t * t * (3.0 - 2.0 * t);
}

void shade (juce::Image& image, juce::Rectangle<int> area, int samples, const Shader& shader)
{
    // Clipping first keeps every pixel access inside the image.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const double weight = 1.0 / (samples * samples);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Averaged in premultiplied form, so edges against transparency stay clean.
            double r = 0.0, gr = 0.0, b = 0.0, a = 0.0;

            for (int sy = 0; sy < samples; ++sy)
            {
                for (int sx = 0; sx < samples; ++sx)
                {
                    // Samples lie on an even grid inside the pixel; with samples = 2 they fall at
                    // offsets 0.25 and 0.75.
                    const auto c = shader (x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                    const double ca = clamp01 (c.a);
                    r += c.r * ca;
                    gr += c.g * ca;
                    b += c.b * ca;
                    a += ca;
                }
            }

            Rgba top;
            // Dividing by the mean alpha restores straight colour: two opaque white samples and
            // two transparent ones give white at alpha 0.5, not grey.
            top.a = a * weight;

            // With no coverage, over leaves the old pixel as it was.
            if (top.a > 0.0)
            {
                top.r = r * weight / top.a;
                top.g = gr * weight / top.a;
                top.b = b * weight / top.a;
            }

            const auto old = pixels.getPixelColour (x, y);
            const Rgba bottom { old.getFloatRed(), old.getFloatGreen(), old.getFloatBlue(), old.getFloatAlpha() };
            pixels.setPixelColour (x, y, over (top, bottom).toColour());
        }
    }
}

double hashNoise (int x, int y, int seed) noexcept
{
    auto h = (juce::uint32) (x * 374761393) + (juce::uint32) (y * 668265263) + (juce::uint32) seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits divided by 0xffffff give a value from 0 to 1, both ends included.
    return (h & 0xffffff) / (double) 0xffffff;
}

namespace
{
juce::Typeface::Ptr regularFace, boldFace;

juce::Typeface::Ptr loadFace (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock data;

    // An empty file counts as unreadable. Messages are appended, so both failures can be reported
    // together.
    if (! file.loadFileAsData (data) || data.getSize() == 0)
    {
        error << "cannot read font file " << file.getFullPathName() << "\n";
        return nullptr;
    }

    auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    if (face == nullptr)
        error << "cannot load font from " << file.getFullPathName() << "\n";

    return face;
}
} // namespace

bool loadFonts (const juce::File& folder, juce::String& error)
{
    regularFace = loadFace (folder.getChildFile ("DejaVuSans.ttf"), error);
    // Both loads run even when the first fails.
    boldFace = loadFace (folder.getChildFile ("DejaVuSans-Bold.ttf"), error);
    return regularFace != nullptr && boldFace != nullptr;
}

juce::Font sansFont (float height)
{
    jassert (regularFace != nullptr);
    return juce::Font (regularFace).withHeight (height);
}

juce::Font boldFont (float height)
{
    jassert (boldFace != nullptr);
    return juce::Font (boldFace).withHeight (height);
}

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                      const juce::Font& font, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, true);

    // Centred on the ink of the digits (cap height), not on the font's line box, so
    // numbers sit exactly on the point they label.
    const float width = box.getWidth();
    const float capTop = -font.getAscent() * 0.73f;
    // This moves the baseline to centre.y + 0.365 × ascent, so ink reaching 0.73 × ascent above
    // the baseline is centred vertically on the point.
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - box.getX() - width * 0.5f, centre.y - capTop * 0.5f);

    g.setColour (colour);
    glyphs.draw (g);
}

float textWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, const juce::Font& font, juce::Colour colour)
{
    g.setFont (font);
    // A dark copy is drawn 0.7 px up and a faint light copy 0.8 px down; the text itself is drawn
    // last so it covers both.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, box.translated (0.0f, -0.7f), justification, false);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawText (text, box.translated (0.0f, 0.8f), justification, false);
    g.setColour (colour);
    g.drawText (text, box, justification, false);
}

double knobAngle (double frame) noexcept
{
    const double sweep = juce::MathConstants<double>::pi * 1.5;
    // Frame 0 is −135°, frame 25 is twelve o'clock and frame 50 is +135°.
    return -sweep * 0.5 + frame / (knobFrames - 1) * sweep;
}

juce::Point<float> knobPoint (double cx, double cy, double r, double angle) noexcept
{
    // Screen y grows downward, hence the minus: angle 0 puts the point r above the centre.
    return { (float) (cx + r * std::sin (angle)), (float) (cy - r * std::cos (angle)) };
}

int referenceKnobFrame (double value) noexcept
{
    // The float constant is widened to double; value 5 gives frame 10.
    return (int) std::floor (value * (double) 2.09f);
}

int uniformKnobFrame (double value, double maximum) noexcept
{
    // A value equal to maximum gives frame 50, the last; 10 of 20 gives frame 25.
    return (int) std::floor (value * 50.0 / maximum);
}
} // namespace zdk::art
