#pragma once

#include "ArtworkCanvas.h"
#include "PanelArtwork.h"
#include "DialGeometry.h"

namespace zdk::art
{
/** A needle meter's dial at its place on a face: how the meter turns its needles,
    and where its top left lies on the face. */
struct PlacedDial
{
    zdk::DialGeometry dial;
    int x, y;
};

/** The PPM meters: A and B of the stereo face, and the single face's one meter,
    which lies where the stereo face's meter A lies and turns like it. */
inline const PlacedDial ppmStereoDialA { zdk::ppmDialA, zdk::stereoDialOriginX[0], zdk::stereoDialOriginY };
inline const PlacedDial ppmStereoDialB { zdk::ppmDialB, zdk::stereoDialOriginX[1], zdk::stereoDialOriginY };
inline const PlacedDial ppmSingleDial { zdk::ppmDialA, zdk::singleDialOriginX, zdk::singleDialOriginY };

/** Where the PPM meter draws its 20 x 20 over LED over the needles, in the
    meter's coordinates. */
constexpr int ppmLedX = 210;
constexpr int ppmLedY = 14;
constexpr int ppmLedSize = 20;

/** The PPM dial reads in dB relative to the reference level, the level that the
    meter shows as 1.0. Its 120 degree sweep covers -16 .. +16 dB (3.75 degrees a
    dB), and the scale runs from -15 to +15 dB: a tick every dB, a longer one every
    2 dB, a numbered one every 4 dB, the reference marked 0. From +8 dB, where the
    edition's over LED lights by default, marks and numbers are red. */
constexpr int ppmScaleLowestDb = -15;
constexpr int ppmScaleHighestDb = 15;
constexpr int ppmLabelEveryDb = 4;
constexpr int ppmRedFromDb = 8;

/** Radii of the scale around the meter's pivot: the needle (out to 121) reaches
    into the ticks, which start at the arc. */
constexpr double ppmScaleArcRadius = 116.0;
constexpr double ppmLabelledTickOuterRadius = 127.0;
constexpr double ppmEvenTickOuterRadius = 123.5;
constexpr double ppmTickOuterRadius = 120.5;
constexpr double ppmLabelRadius = 136.0;

/** The meter's value for a level in dB relative to the reference. */
double ppmValueOfDb (double dB) noexcept;

/** The dark dial of one PPM meter, drawn into a face at the meter's bounds, its
    scale laid out around the meter's own pivot by the PPM needle law. The caption
    names what the meter shows (empty for none). */
void drawPpmDial (juce::Image& face, const PlacedDial& meter, const juce::String& caption);

/** The PPM over LED: 20 x 60, frames top dark, middle latched, bottom new over. */
juce::Image makePpmLedStrip();

juce::Image makePpmStereoMeterBackground (MeterCaptions captions);
juce::Image makePpmSettingsBackground();
juce::Image makePpmSingleMeterBackground();

/** Where the mid switch sits on the PPM settings face. Its strip has no alpha, so
    each frame carries that part of the face: the switch's label, scale and slot,
    with the lever at the left (value 0), middle (1) or right (2). */
constexpr int ppmMidSwitchX = 200;
constexpr int ppmMidSwitchY = 34;
constexpr int ppmMidSwitchWidth = 70;
constexpr int ppmMidSwitchHeight = 67;
juce::Image makePpmMidSwitchStrip (const juce::Image& settingsFace);
} // namespace zdk::art
