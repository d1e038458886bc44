#pragma once

#include "ArtworkCanvas.h"

namespace zdk::art
{
juce::Image makeKnobStrip();
juce::Image makeHelpButtonStrip();
juce::Image makeTypeButtonStrip();
juce::Image makeLrmsButtonStrip();
juce::Image makeHoldSwitchStrip();

/** The M switch has no alpha channel, so its frames carry the part of the settings
    face that lies behind the switch at topLeft. */
juce::Image makeMSwitchStrip (const juce::Image& settingsFace, juce::Point<int> topLeft);

/** The lit amber of active selector segments, shared with the faces' legends. */
juce::Colour selectorLitTextColour();

/** One frame of a rotary knob, drawn into g with its centre at (cx, cy); used for the
    strip and for the knobs printed on previews. */
void drawKnob (juce::Graphics& g, juce::Image& target, double cx, double cy, double angle);
} // namespace zdk::art
