#include "PpmArtwork.h"

#include "ControlArtwork.h"
#include "KettaSharedSettings.h"

#include <cmath>

namespace zdk::art
{
namespace
{
/** The integration time (0 .. 100 ms) at a whole knob value 0 .. 20, as a scale
    label in ms: one decimal below 10 ms, whole numbers above. */
juce::String integrationLabel (int knobValue)
{
    const double ms = ketta::integrationMsForStep (ketta::applyIntegrationCorrection ((float) knobValue));

    if (ms < 9.95)
    {
        auto text = juce::String (ms, 1);
        return text.endsWith (".0") ? text.dropLastCharacters (2) : text;
    }

    return juce::String (juce::roundToInt (ms));
}

/** Label, scale and slot of the mid switch, printed on the face where the switch
    sits; the switch's frames carry this part of the face under their lever. */
void drawMidSwitchPlate (juce::Graphics& g)
{
    const float x = (float) ppmMidSwitchX, y = (float) ppmMidSwitchY, w = (float) ppmMidSwitchWidth;

    drawLegend (g, "MID LEVEL dB", { x - 6.0f, y + 1.0f, w + 12.0f, 10.0f }, juce::Justification::centred, 8.0f);

    const juce::String labels[] = { "0", minus ("3"), minus ("6") };
    const auto font = boldFont (7.5f);

    for (int position = 0; position < 3; ++position)
    {
        const float cx = x + 12.0f + 23.0f * (float) position;
        drawCentredText (g, labels[position], { cx, y + 18.5f }, font, scaleColour());
        g.setColour (tickColour());
        g.fillRect (cx - 0.7f, y + 23.5f, 1.4f, 4.0f);
    }

    // The slot the lever runs in: a recessed well with a darker groove.
    const juce::Rectangle<float> well (x + 3.0f, y + 31.0f, w - 6.0f, 24.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (well.translated (0.0f, 1.0f), 4.5f);
    g.setColour (juce::Colour (12, 11, 10));
    g.fillRoundedRectangle (well, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (well.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (4, 4, 4));
    g.fillRoundedRectangle (well.reduced (6.0f, 9.5f), 2.0f);
}

/** The switch's lever at position 0 (left), 1 or 2 (right), its lit index
    pointing at the scale mark above. */
void drawMidSwitchLever (juce::Graphics& g, float left, float top, int position)
{
    const float cx = left + 12.0f + 23.0f * (float) position;
    const juce::Rectangle<float> body (cx - 8.5f, top + 29.0f, 17.0f, 28.0f);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (body.translated (0.0f, 1.5f).expanded (0.5f), 3.5f);

    juce::ColourGradient plastic (juce::Colour (92, 89, 84), 0.0f, body.getY(), juce::Colour (34, 32, 30), 0.0f,
                                  body.getBottom(), false);
    g.setGradientFill (plastic);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (body.reduced (0.5f), 3.0f, 1.0f);

    // Grip ridges across the lower part of the lever.
    for (int ridge = 0; ridge < 4; ++ridge)
    {
        const float ry = body.getY() + 14.0f + 3.0f * (float) ridge;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (body.getX() + 3.0f, ry, body.getWidth() - 6.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (body.getX() + 3.0f, ry + 1.0f, body.getWidth() - 6.0f, 1.0f);
    }

    // The index, lit amber like the family's active selector keys.
    g.setColour (juce::Colour (255, 170, 60).withAlpha (0.35f));
    g.fillRoundedRectangle (cx - 2.5f, body.getY() + 2.0f, 5.0f, 10.0f, 2.0f);
    g.setColour (selectorLitTextColour());
    g.fillRoundedRectangle (cx - 1.25f, body.getY() + 2.5f, 2.5f, 9.0f, 1.2f);
}

void drawSettingsScales (juce::Graphics& g)
{
    // Reference knob (24, 34): the level that reads 0 on the dials, in dBFS.
    drawReferenceKnobScale (g, 24, 34);
    drawLegend (g, "REFERENCE", { 0.0f, 5.0f, 91.0f, 12.0f }, juce::Justification::centred);

    // Integration knob (136, 33): how fast the reading rises, 0 .. 100 ms.
    drawTwentyStepKnobScale (g, 136, 33, integrationLabel);
    drawLegend (g, "INTEGRATION", { 112.5f, 5.0f, 90.0f, 12.0f }, juce::Justification::centred);

    // Hold time knob (80, 109) and return time knob (192, 109): 0.1 .. 10 s.
    drawTwentyStepKnobScale (g, 80, 109, holdSecondsLabel);
    drawLegend (g, "HOLD", { 10.0f, 118.0f, 48.0f, 11.0f }, juce::Justification::centred);
    drawLegend (g, "TIME", { 10.0f, 129.0f, 48.0f, 11.0f }, juce::Justification::centred);

    drawTwentyStepKnobScale (g, 192, 109, holdSecondsLabel);
    drawLegend (g, "RETURN", { 250.0f, 118.0f, 52.0f, 11.0f }, juce::Justification::centred);
    drawLegend (g, "TIME", { 250.0f, 129.0f, 52.0f, 11.0f }, juce::Justification::centred);

    drawMidSwitchPlate (g);

    // Over reference knob (418, 33): 8 dB above the reference, or -3, -1, 0 dBFS.
    drawOverReferenceKnobScale (g, 418, 33, "REF+8");
    drawLegend (g, "OVER LEVEL", { 394.5f, 5.0f, 90.0f, 12.0f }, juce::Justification::centred);

    // Over count knob (475, 109): consecutive samples, 1 .. 10.
    drawOverCountKnobScale (g, 475, 109);
    drawLegend (g, "OVER COUNT", { 451.5f, 87.0f, 90.0f, 12.0f }, juce::Justification::centred);
    drawLegend (g, "SAMPLES", { 456.5f, 153.0f, 80.0f, 9.0f }, juce::Justification::centred, 7.0f);
}
} // namespace

juce::Image makePpmStereoMeterBackground (MeterCaptions captions)
{
    juce::Image image (juce::Image::ARGB, 540, 167, true);
    shadePanel (image);

    const bool ms = captions == MeterCaptions::midSide;
    drawPpmDial (image, ppmStereoDialA, ms ? "MID" : "LEFT");
    drawPpmDial (image, ppmStereoDialB, ms ? "SIDE" : "RIGHT");

    juce::Graphics g (image);
    drawLegend (g, "MODE", { 100.0f, 148.0f, 60.0f, 12.0f }, juce::Justification::centredLeft, 8.0f);
    drawLegend (g, "HOLD", { 392.0f, 148.0f, 46.0f, 12.0f }, juce::Justification::centredRight, 8.0f);
    drawNamePlate (g, { 222.0f, 144.0f, 102.0f, 21.0f }, "ZDK KETTA", "STEREO PPM");
    return image;
}

juce::Image makePpmSettingsBackground()
{
    // The title sits over the version text that the face prints at (280, 84, 110, 14).
    return makeSettingsFace ({ 392.5f, 2.5f, 144.0f, 162.0f }, drawSettingsScales, 335.0f, "ZDK KETTA", "PPM SETTINGS");
}

juce::Image makePpmMidSwitchStrip (const juce::Image& settingsFace)
{
    constexpr int width = ppmMidSwitchWidth, height = ppmMidSwitchHeight;
    juce::Image strip (juce::Image::RGB, width, height * 3, true);
    juce::Graphics g (strip);

    // Frames: value 0 (mid at full level), 1 (-3 dB), 2 (-6 dB).
    for (int frame = 0; frame < 3; ++frame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * height, width, height);
        g.setOpacity (1.0f);
        g.drawImage (settingsFace, 0, frame * height, width, height, ppmMidSwitchX, ppmMidSwitchY, width, height);
        drawMidSwitchLever (g, 0.0f, (float) (frame * height), frame);
    }

    return strip;
}

juce::Image makePpmSingleMeterBackground()
{
    juce::Image image (juce::Image::ARGB, 274, 167, true);
    shadePanel (image);
    drawPpmDial (image, ppmSingleDial, {});

    juce::Graphics g (image);
    drawSingleFaceControls (g, "ZDK KETTAM", "PPM");
    return image;
}
} // namespace zdk::art
