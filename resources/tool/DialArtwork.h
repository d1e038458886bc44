#pragma once

#include "ArtworkCanvas.h"
#include "DialGeometry.h"

namespace zdk::art
{
/** The dial behind a needle meter: a 250 x 122 face whose origin is the meter
    component's origin, so the meter's pivot and needle law place the scale. */
constexpr int dialWidth = 250;
constexpr int dialHeight = 122;
constexpr int backlightFaces = 5;
constexpr double dialPivotX = zdk::vuDial.pivotX;
constexpr double dialPivotY = zdk::vuDial.pivotY;

/** Radii of the scale around the pivot. */
constexpr double scaleArcRadius = 118.0;
constexpr double majorTickOuterRadius = 129.0;

/** The lamp colour of backlight face 0 (most saturated) to 4 (palest). */
Rgba backlightCentreColour (int face) noexcept;

juce::Image makeDialFace (int face);
juce::Image makeBacklightStrip();
juce::Image makeLedStrip();
} // namespace zdk::art
