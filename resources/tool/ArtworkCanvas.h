#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace zdk::art
{
/** A colour with straight (not premultiplied) alpha, all channels 0..1, used by the
    per-pixel shaders: analytic shapes shaded per pixel look cleaner than stacks of
    gradients, and supersampling them gives exact, machine-independent antialiasing. */
struct Rgba
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;

    static Rgba rgb (int red, int green, int blue, double alpha = 1.0) noexcept
    {
        return { red / 255.0, green / 255.0, blue / 255.0, alpha };
    }

    Rgba withAlpha (double newAlpha) const noexcept { return { r, g, b, newAlpha }; }
    Rgba scaled (double k) const noexcept { return { r * k, g * k, b * k, a }; }
    juce::Colour toColour() const noexcept;
};

Rgba mix (const Rgba& a, const Rgba& b, double t) noexcept;

/** Source-over compositing of top onto bottom. */
Rgba over (const Rgba& top, const Rgba& bottom) noexcept;

double clamp01 (double x) noexcept;
double smoothStep (double edge0, double edge1, double x) noexcept;

/** A shader gives the colour at a point (pixel centres lie at .5). */
using Shader = std::function<Rgba (double x, double y)>;

/** Shades every pixel of area with samples x samples points per pixel and composites
    the averaged result over what the image already holds. */
void shade (juce::Image& image, juce::Rectangle<int> area, int samples, const Shader& shader);

/** Deterministic noise, identical on every machine (no library random generator whose
    sequence could change between versions). */
double hashNoise (int x, int y, int seed) noexcept;

/** The fonts of the artwork, loaded from the DejaVu files so that the text looks the
    same wherever the images are made. */
bool loadFonts (const juce::File& folder, juce::String& error);
juce::Font sansFont (float height);
juce::Font boldFont (float height);

/** Draws text centred on a point, the glyph box of the font defining the height. */
void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                      const juce::Font& font, juce::Colour colour);

/** Width of the ink of a text in a font. */
float textWidth (const juce::String& text, const juce::Font& font);

/** Text cut into a panel: a dark line above and a light line below the glyphs. */
void drawEngravedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, const juce::Font& font, juce::Colour colour);

/** Geometry of the rotary knobs: frame n of the knob strip shows the pointer at
    knobAngle (n), in radians clockwise from twelve o'clock, over a 270 degree sweep. */
constexpr int knobFrameWidth = 43;
constexpr int knobFrameHeight = 41;
constexpr int knobFrames = 51;
constexpr double knobCentreX = 21.5;
constexpr double knobCentreY = 20.5;
double knobAngle (double frame) noexcept;

/** A point at distance r from a centre along a knob angle. */
juce::Point<float> knobPoint (double cx, double cy, double r, double angle) noexcept;

/** Frame of a 51-frame knob strip that the meters' knob looks choose for a slider
    position; the rules mirror those of the looks. */
int referenceKnobFrame (double value) noexcept;   // 0 .. 24
int uniformKnobFrame (double value, double maximum) noexcept;
} // namespace zdk::art
