/*
 * Builds the dark panel backgrounds: the stereo meter face, the single meter face, the settings
 * faces and a version face, each a 540 or 274 by 167 ARGB image. Every builder first shades the
 * panel with shadePanel and only then opens a Graphics on the same image, so dials, bezels,
 * engraved legends, name plates and knob scales are painted over the shaded surface. The knob
 * scales place every tick and label through knobAngle and knobPoint around the same centre offsets
 * (knobCentreX, knobCentreY) that the knob strip uses, so a scale mark lines up with the knob
 * frame of the same number. makeSettingsFace receives its scale-drawing function as a pointer; the
 * stereo face passes drawSettingsScales.
 */
#include "PanelArtwork.h"

#include "ControlArtwork.h"
#include "DialArtwork.h"

#include "SettingsMath.h"

#include <cmath>
#include <vector>

namespace zdk::art
{
juce::Colour legendColour()
{
    return { 198, 192, 180 };
}

juce::Colour scaleColour()
{
    return { 176, 171, 160 };
}

juce::Colour tickColour()
{
    return { 214, 208, 196 };
}

// Prefixes the typographic minus sign U+2212 instead of a hyphen, so labels such as "−6" match the
// minus used elsewhere on the artwork.
juce::String minus (const juce::String& digits)
{
    return juce::String::charToString ((juce::juce_wchar) 0x2212) + digits;
}

void shadePanel (juce::Image& image)
{
    const int h = image.getHeight();

    // The base colour runs from lighter at the top (t = 0) to darker at the bottom (t near 1);
    // brightness is then nudged by two noise terms.
    shade (image, image.getBounds(), 1, [h] (double x, double y)
    {
        const double t = y / h;
        auto c = mix (Rgba::rgb (50, 48, 46), Rgba::rgb (31, 30, 29), t);
        // The first term is keyed on x / 23 and the row, so one noise value is held for 23 pixels
        // along a row and reads as a short horizontal brush streak; the second term varies per
        // pixel.
        const double streak = (hashNoise ((int) (x / 23.0), (int) y, 5) - 0.5) * 0.035
                              + (hashNoise ((int) x, (int) y, 6) - 0.5) * 0.03;
        return c.scaled (1.0 + streak);
    });
}

void drawDialBezel (juce::Graphics& g, juce::Rectangle<int> window)
{
    // The rim extends 4 pixels beyond the window and the shadow one more; drawDial paints the
    // opaque dial face over the window afterwards, so only this ring stays visible.
    const auto outer = window.toFloat().expanded (4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (outer.expanded (1.0f), 6.0f);
    // Dark at the top and lighter at the bottom, so the rim reads as a recess lit from above.
    juce::ColourGradient rim (juce::Colour (18, 17, 16), 0.0f, outer.getY(), juce::Colour (62, 59, 55), 0.0f, outer.getBottom(), false);
    g.setGradientFill (rim);
    g.fillRoundedRectangle (outer, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (outer.reduced (0.5f), 5.0f, 1.0f);
}

void drawInsetFrame (juce::Graphics& g, juce::Rectangle<float> box)
{
    // A dark line with a faint light line one pixel lower gives an engraved groove rather than a
    // raised edge.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (box.translated (0.0f, 1.0f), 4.0f, 1.0f);
}

void drawNamePlate (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& name, const juce::String& subtitle)
{
    juce::ColourGradient plate (juce::Colour (70, 67, 62), 0.0f, box.getY(), juce::Colour (42, 40, 38), 0.0f, box.getBottom(), false);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), 3.0f);
    g.setGradientFill (plate);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);

    auto nameFont = boldFont (11.0f);
    nameFont.setExtraKerningFactor (0.12f);
    // For the 21 pixel plates used here the name fills the box from 1 pixel below the top to 9
    // above the bottom, and the subtitle below starts 14 pixels down, so the two lines do not
    // overlap.
    drawEngravedText (g, name, box.withTrimmedBottom (9.0f).withTrimmedTop (1.0f), juce::Justification::centred,
                      nameFont, juce::Colour (236, 224, 200));

    auto subFont = boldFont (6.5f);
    subFont.setExtraKerningFactor (0.2f);
    drawEngravedText (g, subtitle, box.withTrimmedTop (14.0f).withTrimmedBottom (1.0f), juce::Justification::centred,
                      subFont, juce::Colour (160, 152, 138));
}

void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                 juce::Justification justification, float height)
{
    auto font = boldFont (height);
    font.setExtraKerningFactor (0.14f);
    drawEngravedText (g, text, box, justification, font, legendColour());
}

void drawMakerTitle (juce::Graphics& g, juce::Rectangle<float> nameBox, const juce::String& name,
                     juce::Rectangle<float> subtitleBox, const juce::String& subtitle,
                     float ruleLeft, float ruleRight)
{
    auto nameFont = boldFont (17.0f);
    nameFont.setExtraKerningFactor (0.1f);
    drawEngravedText (g, name, nameBox, juce::Justification::centred, nameFont, juce::Colour (238, 226, 202));
    drawLegend (g, subtitle, subtitleBox, juce::Justification::centred, 7.0f);
    g.setColour (legendColour().withAlpha (0.35f));
    // The rule sits at the fixed row 76 whatever boxes are passed; both callers place the subtitle
    // box at y 60 to 70, which keeps the rule just below it.
    g.drawHorizontalLine (76, ruleLeft, ruleRight);
}

void drawKnobScale (juce::Graphics& g, int knobX, int knobY, const std::vector<KnobMark>& marks,
                    const juce::Array<int>& minorFrames, bool arc, float labelRadius)
{
    // knobX and knobY are the top left of the knob image, so adding the strip's centre offsets
    // puts the scale around the knob's pivot.
    const double cx = knobX + knobCentreX, cy = knobY + knobCentreY;

    if (arc)
    {
        juce::Path path;
        // The guide arc spans knob frames 0 to 50 at radius 18, the inner end of the ticks.
        path.addCentredArc ((float) cx, (float) cy, 18.0f, 18.0f, 0.0f, (float) knobAngle (0), (float) knobAngle (50), true);
        g.setColour (scaleColour().withAlpha (0.45f));
        g.strokePath (path, juce::PathStrokeType (0.8f));
    }

    for (int frame : minorFrames)
    {
        juce::Path tick;
        // Minor ticks run from radius 18 to 20; the labelled ticks below run from 17.5 to 21.5,
        // thicker and in a lighter colour.
        tick.startNewSubPath (knobPoint (cx, cy, 18.0, knobAngle (frame)));
        tick.lineTo (knobPoint (cx, cy, 20.0, knobAngle (frame)));
        g.setColour (scaleColour().withAlpha (0.7f));
        g.strokePath (tick, juce::PathStrokeType (0.9f));
    }

    const auto font = boldFont (7.5f);

    for (const auto& mark : marks)
    {
        const double angle = knobAngle (mark.frame);
        juce::Path tick;
        tick.startNewSubPath (knobPoint (cx, cy, 17.5, angle));
        tick.lineTo (knobPoint (cx, cy, 21.5, angle));
        g.setColour (tickColour());
        g.strokePath (tick, juce::PathStrokeType (1.4f));

        if (mark.label.isNotEmpty())
        {
            // The nearest edge of the label's box, not its centre, keeps a fixed distance
            // from the tick, so long labels on the sides do not run into the scale.
            const float halfWidth = textWidth (mark.label, font) * 0.5f, halfHeight = 2.8f;
            // Where |sin(angle)| is 1 the whole half width is added, so a 12 pixel wide label
            // there sits at labelRadius + 6; where it is 0 only the half height of 2.8 is added.
            const float r = labelRadius + halfWidth * (float) std::abs (std::sin (angle))
                            + halfHeight * (float) std::abs (std::cos (angle));
            drawCentredText (g, mark.label, knobPoint (cx, cy, r, angle), font, scaleColour());
        }
    }
}

namespace
{
// value * 0.05 maps 0 .. 20 to 0 .. 1, so step runs 0 .. 200. Traced: value 0 gives step 0 and
// 53.03 * 1.167 * 0.8569, about 53; value 10 gives step 100, a factor of sqrt 32, about 300; value
// 20 gives a factor of 32, about 1697.
juce::String integrationLabel (int knobValue)
{
    // The settings text of the integration time, shown at the knob position.
    const int step = (int) (200.0 * (knobValue * 0.05) + 0.5);
    const double ms = std::pow (32.0, step / 200.0) * 53.0330086 * 1.167;
    return juce::String ((int) (ms * 0.85689802913 + 0.5));
}

void drawSettingsScales (juce::Graphics& g)
{
    // Reference knob (24, 34): the reference level in dBFS, 0 .. 24 on the knob.
    drawReferenceKnobScale (g, 24, 34);
    drawLegend (g, "REFERENCE", { 0.0f, 5.0f, 91.0f, 12.0f }, juce::Justification::centred);

    // Integration knob (105, 33): integration time in ms.
    drawTwentyStepKnobScale (g, 105, 33, integrationLabel);
    drawLegend (g, "INTEGRATION", { 82.0f, 5.0f, 90.0f, 12.0f }, juce::Justification::centred);

    // Backlight knob (195, 33): five lamp colours.
    {
        // The five swatches sit at knob frames 15 to 35, five frames apart, each a dark ring with
        // the lamp colour of face 0 to 4 inside.
        const double cx = 195 + knobCentreX, cy = 33 + knobCentreY;
        const int frames[] = { 15, 20, 25, 30, 35 };

        for (int face = 0; face < 5; ++face)
        {
            const auto p = knobPoint (cx, cy, 22.5, knobAngle (frames[face]));
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillEllipse (p.x - 3.6f, p.y - 3.4f, 7.2f, 7.2f);
            g.setColour (backlightCentreColour (face).toColour());
            g.fillEllipse (p.x - 2.7f, p.y - 2.7f, 5.4f, 5.4f);
        }

        drawLegend (g, "BACKLIGHT", { 172.0f, 5.0f, 90.0f, 12.0f }, juce::Justification::centred);
    }

    // Hold time knob (64, 108): seconds.
    drawTwentyStepKnobScale (g, 64, 108, holdSecondsLabel);
    drawLegend (g, "HOLD", { 4.0f, 118.0f, 46.0f, 11.0f }, juce::Justification::centred);
    drawLegend (g, "TIME", { 4.0f, 129.0f, 46.0f, 11.0f }, juce::Justification::centred);

    // Over reference knob (434, 33): what counts as an over.
    drawOverReferenceKnobScale (g, 434, 33, "+8VU");
    drawLegend (g, "OVER LEVEL", { 400.0f, 5.0f, 111.0f, 12.0f }, juce::Justification::centred);

    // Over count knob (475, 109): consecutive samples, 1 .. 10.
    drawOverCountKnobScale (g, 475, 109);
    drawLegend (g, "OVER COUNT", { 436.0f, 86.0f, 104.0f, 12.0f }, juce::Justification::centred);

    // Meter type button (140, 125) and M switch (215, 125).
    drawLegend (g, "METER TYPE", { 128.0f, 112.0f, 89.0f, 12.0f }, juce::Justification::centred);
    drawLegend (g, "MID LEVEL dB", { 205.0f, 112.0f, 90.0f, 12.0f }, juce::Justification::centred);
}

void drawDial (juce::Graphics& g, int x, int y)
{
    // The bezel is drawn before the face, so the face covers the bezel's fill inside the window.
    drawDialBezel (g, { x, y, dialWidth, dialHeight });
    g.setOpacity (1.0f); // images are drawn with the opacity of the last colour set
    g.drawImageAt (makeDialFace (0), x, y);
}
} // namespace

// Knob frames of the four over-reference marks, in order: the relative label, −3, −1 and 0.
const int overReferenceFrames[4] = { 6, 19, 32, 44 };
const int overCountFrames[10] = { 2, 8, 12, 18, 23, 28, 33, 37, 42, 48 };

juce::String holdSecondsLabel (int knobValue)
{
    // The time the hold-type dials show at this knob position, in seconds, with
    // as few digits as read well on a scale.
    const double seconds = zdk::holdMsForStep (zdk::applyHoldCorrection ((float) knobValue)) * 0.001;
    // One value under a second keeps two decimals, longer ones keep one; the loop then strips
    // trailing zeros and a bare point, so 0.50 gives "0.5" and 2.0 gives "2".
    auto text = juce::String (seconds, seconds < 1.0 ? 2 : 1);

    // The loop runs only while a point is present, so a whole number such as "10" keeps its zero.
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);

    return text;
}

void drawTwentyStepKnobScale (juce::Graphics& g, int knobX, int knobY, juce::String (*label) (int))
{
    std::vector<KnobMark> marks;
    juce::Array<int> minor;

    // Labelled marks at knob values 0, 5, 10, 15 and 20, each labelled by the supplied function;
    // every one of the 21 values also gets a minor tick.
    for (int v = 0; v <= 20; v += 5)
        marks.push_back ({ uniformKnobFrame (v, 20.0), label (v) });

    for (int v = 0; v <= 20; ++v)
        minor.add (uniformKnobFrame (v, 20.0));

    drawKnobScale (g, knobX, knobY, marks, minor, true);
}

void drawReferenceKnobScale (juce::Graphics& g, int knobX, int knobY)
{
    std::vector<KnobMark> marks;
    juce::Array<int> minor;

    // Knob value v shows the reference level v − 24, so the labels read −24, −18, −12, −6 and 0;
    // minor ticks fall every 2 values.
    for (int v = 0; v <= 24; v += 6)
        marks.push_back ({ referenceKnobFrame (v), v == 24 ? juce::String ("0") : minus (juce::String (24 - v)) });

    for (int v = 0; v <= 24; v += 2)
        minor.add (referenceKnobFrame (v));

    drawKnobScale (g, knobX, knobY, marks, minor, true);
}

void drawOverReferenceKnobScale (juce::Graphics& g, int knobX, int knobY, const juce::String& relativeLabel)
{
    const std::vector<KnobMark> marks { { overReferenceFrames[0], relativeLabel }, { overReferenceFrames[1], minus ("3") },
                                        { overReferenceFrames[2], minus ("1") }, { overReferenceFrames[3], "0" } };
    // No minor ticks and no arc here, only the four labelled marks.
    drawKnobScale (g, knobX, knobY, marks, {}, false);
    drawLegend (g, "dBFS", { (float) knobX + 1.5f, (float) knobY + 42.0f, 40.0f, 9.0f }, juce::Justification::centred, 7.0f);
}

void drawOverCountKnobScale (juce::Graphics& g, int knobX, int knobY)
{
    std::vector<KnobMark> marks;

    for (int v = 0; v < 10; ++v)
        marks.push_back ({ overCountFrames[v], juce::String (v + 1) });

    // Labels 1 to 10 at the table frames, with a label radius of 23.
    drawKnobScale (g, knobX, knobY, marks, {}, false, 23.0f);
}

juce::Image makeStereoMeterBackground (MeterCaptions captions)
{
    juce::Image image (juce::Image::ARGB, 540, 167, true);
    shadePanel (image);
    juce::Graphics g (image);

    // The two dials sit 265 pixels apart, each with its bezel and face 0.
    drawDial (g, 12, 16);
    drawDial (g, 277, 16);

    // Mid/side captions replace left/right; the rest of the face stays the same.
    const bool ms = captions == MeterCaptions::midSide;
    drawLegend (g, ms ? "MID" : "LEFT", { 100.0f, 147.0f, 110.0f, 14.0f }, juce::Justification::centred, 10.5f);
    drawLegend (g, ms ? "SIDE" : "RIGHT", { 334.0f, 147.0f, 72.0f, 14.0f }, juce::Justification::centred, 10.5f);
    drawLegend (g, "HOLD", { 402.0f, 148.0f, 37.0f, 12.0f }, juce::Justification::centredRight, 8.0f);
    drawNamePlate (g, { 222.0f, 144.0f, 102.0f, 21.0f }, "ZDK ORLO", "STEREO VU METER");
    return image;
}

juce::Image makeStereoSettingsBackground()
{
    return makeSettingsFace ({ 407.5f, 2.5f, 129.0f, 162.0f }, drawSettingsScales, 345.0f, "ZDK ORLO", "VU METER SETTINGS");
}

juce::Image makeSettingsFace (juce::Rectangle<float> overGroup, void (*drawScales) (juce::Graphics&),
                              float titleCentreX, const juce::String& name, const juce::String& subtitle)
{
    juce::Image image (juce::Image::ARGB, 540, 167, true);
    shadePanel (image);
    juce::Graphics g (image);

    // The over settings form a group of their own.
    drawInsetFrame (g, overGroup);
    // The group frame is drawn before the scales, so anything the scales draw there lies over the
    // frame.
    drawScales (g);

    // The maker's plate, above the version text that the face prints.
    const float c = titleCentreX;
    // The name, subtitle and rule are all centred on titleCentreX: the name box spans 55 pixels
    // either side, the rule 33.
    drawMakerTitle (g, { c - 55.0f, 38.0f, 110.0f, 20.0f }, name, { c - 65.0f, 60.0f, 130.0f, 10.0f }, subtitle,
                    c - 33.0f, c + 33.0f);
    drawLegend (g, "CLICK THE PANEL TO RETURN", { c - 65.0f, 148.0f, 130.0f, 10.0f }, juce::Justification::centred, 6.5f);
    return image;
}

juce::Image makeSingleMeterBackground()
{
    juce::Image image (juce::Image::ARGB, 274, 167, true);
    shadePanel (image);
    juce::Graphics g (image);

    // The dial is placed at the shared single-dial origin constants from the zdk namespace.
    drawDial (g, zdk::singleDialOriginX, zdk::singleDialOriginY);
    drawSingleFaceControls (g, "ZDK ORLOM", "VU METER");
    return image;
}

void drawSingleFaceControls (juce::Graphics& g, const juce::String& name, const juce::String& subtitle)
{
    drawLegend (g, "HOLD", { 130.0f, 148.0f, 42.0f, 12.0f }, juce::Justification::centredRight, 8.0f);
    drawNamePlate (g, { 12.0f, 144.0f, 104.0f, 21.0f }, name, subtitle);
}

juce::Image makeSingleVersionBackground (const juce::String& name, const juce::String& subtitle)
{
    juce::Image image (juce::Image::ARGB, 274, 167, true);
    shadePanel (image);
    juce::Graphics g (image);

    // The frame runs 8 pixels inside every edge; the name box, 59 to 215, is centred on the face's
    // middle at x 137.
    drawInsetFrame (g, { 8.0f, 8.0f, 258.0f, 151.0f });
    drawMakerTitle (g, { 59.0f, 38.0f, 156.0f, 20.0f }, name, { 74.0f, 60.0f, 126.0f, 10.0f }, subtitle, 106.0f, 172.0f);
    drawLegend (g, "CLICK TO RETURN", { 74.0f, 148.0f, 126.0f, 10.0f }, juce::Justification::centred, 6.5f);
    return image;
}
} // namespace zdk::art
