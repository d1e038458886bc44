#pragma once

#include "ArtworkCanvas.h"

#include <vector>

namespace zdk::art
{
enum class MeterCaptions
{
    leftRight,
    midSide
};

juce::Image makeStereoMeterBackground (MeterCaptions captions);
juce::Image makeStereoSettingsBackground();
juce::Image makeSingleMeterBackground();

/** The back face of a single-meter edition: its name, what it is, and room for the
    version text that the face prints at (82 .. 84, 84, 110, 14). */
juce::Image makeSingleVersionBackground (const juce::String& name, const juce::String& subtitle);

/** Where the M switch sits on the settings face: its frames carry that part of it. */
constexpr int mSwitchX = 215;
constexpr int mSwitchY = 125;

//==============================================================================
// The parts every face of the family is built from, so the editions share one
// panel, one lettering and one way of printing knob scales.

/** A settings face: the panel, the frame around the over settings, the edition's
    scales, and the maker's title centred over the version text that the face
    prints at titleCentreX. */
juce::Image makeSettingsFace (juce::Rectangle<float> overGroup, void (*drawScales) (juce::Graphics&),
                              float titleCentreX, const juce::String& name, const juce::String& subtitle);

/** Engraved legends, the knob scales and their ticks. */
juce::Colour legendColour();
juce::Colour scaleColour();
juce::Colour tickColour();

/** A number with a typographic minus in front. */
juce::String minus (const juce::String& digits);

/** Dark anodised panel with a fine horizontal brush, over the whole image. */
void shadePanel (juce::Image& image);

/** The recessed metal rim around a meter window. */
void drawDialBezel (juce::Graphics& g, juce::Rectangle<int> window);

/** A thin line cut around a part of the panel. */
void drawInsetFrame (juce::Graphics& g, juce::Rectangle<float> box);

/** An engraved name plate, the flip area of the meter faces. */
void drawNamePlate (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& name, const juce::String& subtitle);

void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                 juce::Justification justification, float height = 9.0f);

/** The maker's name and the edition engraved above the version text of a back
    face, with a short rule under them at y 76. */
void drawMakerTitle (juce::Graphics& g, juce::Rectangle<float> nameBox, const juce::String& name,
                     juce::Rectangle<float> subtitleBox, const juce::String& subtitle,
                     float ruleLeft, float ruleRight);

/** A labelled mark of a knob scale, at the knob frame that the control's look
    draws for that value. */
struct KnobMark
{
    int frame;
    juce::String label;
};

/** Marks and labels around a knob whose strip frames are drawn at (knobX, knobY). */
void drawKnobScale (juce::Graphics& g, int knobX, int knobY, const std::vector<KnobMark>& marks,
                    const juce::Array<int>& minorFrames, bool arc, float labelRadius = 23.5f);

/** The single-meter faces' hold legend beside the switch at (167, 142) and their
    name plate over the flip area at the bottom left. */
void drawSingleFaceControls (juce::Graphics& g, const juce::String& name, const juce::String& subtitle);

/** The time a hold-type knob (hold time, return time: 0.1 .. 10 s) stands for at a
    whole knob value 0 .. 20, as a scale label in seconds ("0.32", "1", "10"). */
juce::String holdSecondsLabel (int knobValue);

/** The scale of a 0 .. 20 knob drawn by the uniform rule: a labelled mark every
    five steps and a small one at every step. */
void drawTwentyStepKnobScale (juce::Graphics& g, int knobX, int knobY, juce::String (*label) (int));

/** The reference knob's scale in dBFS: -24 .. 0 for knob values 0 .. 24. */
void drawReferenceKnobScale (juce::Graphics& g, int knobX, int knobY);

/** The over reference knob's scale: a level relative to the reference (value 0),
    then -3, -1 and 0 dBFS, with "dBFS" under the knob. */
void drawOverReferenceKnobScale (juce::Graphics& g, int knobX, int knobY, const juce::String& relativeLabel);

/** The over count knob's scale: 1 .. 10 consecutive samples at the frames its look draws. */
void drawOverCountKnobScale (juce::Graphics& g, int knobX, int knobY);

/** The knob frames the over-reference and over-count looks draw for values 0 .. 3 and 0 .. 9. */
extern const int overReferenceFrames[4];
extern const int overCountFrames[10];
} // namespace zdk::art
