#include "COldVuMeter2.h"

#include "NeedleLaw.h"
#include "ZdkSharedImages.h"

#include <cmath>
#include <cstring>

namespace zdk
{
juce::Rectangle<int> NeedleZones::choose (float a, float b) const noexcept
{
    // 0.5 is compared as a float, 1.1 as a double: the float nearest 1.1 lies
    // just above it and so already belongs to the high band.
    if (a < 0.5f && b < 0.5f)
        return low;

    if ((double) a >= 1.1 && (double) b >= 1.1)
        return high;

    if (a >= 0.5f && (double) a < 1.1 && b >= 0.5f && (double) b < 1.1)
        return mid;

    return wide;
}

const NeedleMeterLaw& vuMeterLaw()
{
    static const NeedleMeterLaw law = []
    {
        NeedleMeterLaw l;
        l.needleAngle = [] (double v) { return vuNeedleAngle (v); };
        l.startValue = 0.05f;
        l.storedMinimum = -0.05f;
        l.storedMaximum = 3.0f;
        l.paintedMinimum = -0.05f;
        l.paintedMaximum = 1.5f;

        // With the VU geometry (pivot (128, 155), radii up to 134) a needle stays
        // inside x 26 .. 114 below 0.5, x 80 .. 173 up to 1.1 and x 142 .. 230
        // above, and below y 20. At the 1.5 stop the antialiased corner of both
        // needles' tips covers column 230 (about a quarter, the hold needle a
        // third of a pixel), so the high zone takes 101 columns instead of 100:
        // with 100 that column kept a ghost of the tip after the needle left.
        const NeedleZones zones { { 20, 20, 120, 96 },
                                  { 70, 20, 110, 96 },
                                  { 130, 20, 101, 96 },
                                  { 20, 20, 220, 96 } };
        l.needleZones = zones;
        l.holdZones = zones;

        l.ledArea = { 181, 90, 20, 20 };
        l.ledOnTop = false;
        l.needleColour = juce::Colour (0, 0, 0);
        l.holdColour = juce::Colour (220, 0, 0);
        l.ledPngData = ZdkSharedImages::led_strip_png;
        l.ledPngSize = (size_t) ZdkSharedImages::led_strip_pngSize;
        return l;
    }();

    return law;
}

//==============================================================================
COldVuMeter2::COldVuMeter2 (juce::Point<float> pivotToUse,
                            float needleInner, float needleOuter,
                            float holdInner, float holdOuter,
                            const NeedleMeterLaw& lawToUse)
    : law (lawToUse),
      ledImage (juce::ImageFileFormat::loadFrom (lawToUse.ledPngData, lawToUse.ledPngSize)),
      needleInnerRadius (needleInner),
      needleOuterRadius (needleOuter),
      holdInnerRadius (holdInner),
      holdOuterRadius (holdOuter),
      pivot (pivotToUse),
      needleValue (lawToUse.startValue),
      holdValue (lawToUse.startValue),
      lastNeedleValue (lawToUse.startValue),
      lastHoldValue (lawToUse.startValue)
{
}

COldVuMeter2::~COldVuMeter2() = default;

float COldVuMeter2::limitStored (float value) const noexcept
{
    if (std::isnan (value))
        return law.storedMinimum;

    if ((double) value < (double) law.storedMinimum)
        return law.storedMinimum;

    if (value > law.storedMaximum)
        return law.storedMaximum;

    return value;
}

float COldVuMeter2::limitPainted (float value) const noexcept
{
    if ((double) value < (double) law.paintedMinimum)
        return law.paintedMinimum;

    if (value > law.paintedMaximum)
        return law.paintedMaximum;

    return value;
}

void COldVuMeter2::setMeterValues (float needle, float hold, float holdMode, float newOverState)
{
    needleValue = limitStored (needle);
    holdValue = limitStored (hold);
    showHold = holdMode >= 1.0f;
    overState = newOverState;
}

void COldVuMeter2::setMeterValues (float level, float newOverState, float hold)
{
    // Truncated toward zero; a state too large for that (or no number at all)
    // becomes one that draws no LED.
    overState = std::abs (newOverState) < 2.0f ? (float) (int) newOverState : 2.0f;
    needleValue = limitStored (level);
    holdValue = limitStored (hold);
}

void COldVuMeter2::show (float needle, float hold, int holdMode, float newOverState)
{
    if (law.editorSetsShowHold)
    {
        showHold = holdMode != 0;
        setMeterValues (needle, newOverState, hold);
    }
    else
    {
        setMeterValues (needle, hold, (float) holdMode, newOverState);
    }
}

double COldVuMeter2::angleOf (float value) const noexcept
{
    return law.needleAngle ((double) limitPainted (value));
}

bool COldVuMeter2::hasVisibleChange() const noexcept
{
    constexpr auto minimumTurn = minimumVisibleTurnDegrees * 3.14159265358979323846 / 180.0;
    const auto turned = [this, minimumTurn] (float from, float to)
    {
        return ! (std::abs (angleOf (to) - angleOf (from)) < minimumTurn);
    };

    // Compared bit for bit: a state that is not a number never equals itself.
    const auto ledChanged = std::memcmp (&overState, &lastOverState, sizeof (float)) != 0;

    return ! zonesEverRepainted || ledChanged || showHold != lastShowHold
        || turned (lastNeedleValue, needleValue)
        || (showHold && turned (lastHoldValue, holdValue));
}

COldVuMeter2::RepaintZones COldVuMeter2::getRepaintZones() const noexcept
{
    RepaintZones zones;
    zones.areas[(size_t) zones.count++] = law.needleZones.choose (lastNeedleValue, needleValue);

    // The PPM meters invalidate the LED before the hold zone, the VU meters after.
    if (law.ledOnTop)
        zones.areas[(size_t) zones.count++] = law.ledArea;

    // A hold needle drawn at the last repaint and hidden now must be erased from
    // where it stood, whatever hid it (the switch, host automation, a restored
    // state); one hidden throughout has nothing on screen to erase.
    if (showHold || lastShowHold)
        zones.areas[(size_t) zones.count++] = law.holdZones.choose (lastHoldValue, holdValue);

    if (! law.ledOnTop)
        zones.areas[(size_t) zones.count++] = law.ledArea;

    return zones;
}

void COldVuMeter2::repaintMeterZones()
{
    const auto zones = getRepaintZones();

    for (int i = 0; i < zones.count; ++i)
        repaint (zones.areas[(size_t) i]);

    // Remembered even while the hold needle is hidden, so that showing it again
    // starts from where it really is.
    lastNeedleValue = needleValue;
    lastHoldValue = holdValue;
    lastOverState = overState;
    lastShowHold = showHold;
    zonesEverRepainted = true;
}

void COldVuMeter2::mouseDown (const juce::MouseEvent&)
{
    holdResetRequested = true;
    overClearRequested = true;
}

void COldVuMeter2::drawLed (juce::Graphics& g) const
{
    int sourceY;

    if (overState == 1.0f)
        sourceY = 40;
    else if (overState == 0.0f)
        sourceY = 20;
    else if (overState == -1.0f)
        sourceY = 0;
    else
        return;

    g.drawImage (ledImage,
                 law.ledArea.getX(), law.ledArea.getY(), 20, 20,
                 0, sourceY, 20, 20);
}

void COldVuMeter2::buildNeedlePath (juce::Path& path, float value, float innerRadius, float outerRadius) const
{
    const auto angle = law.needleAngle ((double) value);
    const auto inner = needlePoint (pivot.x, pivot.y, innerRadius, angle);
    const auto outer = needlePoint (pivot.x, pivot.y, outerRadius, angle);

    path.clear();
    path.startNewSubPath (inner.x, inner.y);
    path.lineTo (outer.x, outer.y);
    path.closeSubPath();
}

void COldVuMeter2::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);

    buildNeedlePath (needlePath, limitPainted (needleValue), needleInnerRadius, needleOuterRadius);
    buildNeedlePath (holdPath, limitPainted (holdValue), holdInnerRadius, holdOuterRadius);

    if (! law.ledOnTop)
        drawLed (g);

    g.setColour (law.needleColour);
    g.strokePath (needlePath, juce::PathStrokeType (law.needleThickness));

    if (showHold)
    {
        g.setColour (law.holdColour);
        g.strokePath (holdPath, juce::PathStrokeType (law.holdThickness));
    }

    if (law.ledOnTop)
        drawLed (g);
}
} // namespace zdk
