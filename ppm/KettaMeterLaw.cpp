#include "KettaMeterLaw.h"

#include "NeedleLaw.h"

namespace ketta
{
zdk::NeedleMeterLaw makePpmMeterLaw (const void* ledPngData, size_t ledPngSize)
{
    zdk::NeedleMeterLaw l;
    l.needleAngle = [] (double v) { return zdk::ppmNeedleAngle (v); };
    l.startValue = 0.19f;
    l.storedMinimum = 0.16f;
    l.storedMaximum = 32.0f;
    l.paintedMinimum = 0.16f;
    l.paintedMaximum = 32.0f;

    // With the stereo face's geometry a needle stays inside x 22 .. 112 below
    // 0.5, x 80 .. 134 up to 1.1 and x 128 .. 231 above, and below y 28. At
    // the 30-degree stop meter B's tip (its pivot a pixel further right) and
    // its stroke reach column 233, so the high needle zone takes 115 columns,
    // as the hold zone does: with 110 it ended at 229 and left a ghost of the
    // tip behind when the needle fell from the stop.
    l.needleZones = { { 20, 28, 120, 87 }, { 70, 28, 110, 87 }, { 120, 28, 115, 87 }, { 18, 28, 217, 87 } };
    l.holdZones = { { 20, 28, 120, 87 }, { 70, 28, 110, 87 }, { 120, 28, 115, 87 }, { 18, 28, 217, 87 } };

    l.ledArea = { 210, 14, 20, 20 };
    l.ledOnTop = true;
    l.editorSetsShowHold = true;
    l.needleColour = juce::Colour (229, 218, 202);
    l.holdColour = juce::Colour (255, 0, 0);
    l.ledPngData = ledPngData;
    l.ledPngSize = ledPngSize;
    return l;
}
} // namespace ketta
