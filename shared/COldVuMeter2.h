#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

namespace zdk
{
/** The invalidation rectangles for one needle, one per pair of value bands.

    The bands are the same for every law: low below 0.5 (compared in single
    precision), high from 1.1 up (compared in double precision, so the float
    nearest 1.1 already counts as high), mid in between. A move inside one band
    repaints that band's rectangle; a move across bands repaints the wide one. */
struct NeedleZones
{
    juce::Rectangle<int> low, mid, high, wide;

    /** The rectangle that covers a needle moving from value a to value b. */
    juce::Rectangle<int> choose (float a, float b) const noexcept;
};

/** Everything in which the meters of the editions differ, so that one component
    class serves every edition: the law turning a value into a needle angle, the
    ranges values are limited to, the repaint zones, where the LED sits and how it
    is layered, the colours, and the LED artwork of the edition.

    The VU law is vuMeterLaw(); the PPM editions fill the same fields with their
    own law (logarithmic angle held between its stops, its start value and range,
    its zones, its LED place on top of the needles, its colours and LED strip). */
struct NeedleMeterLaw
{
    /** Needle angle in radians, anticlockwise from the positive x axis. */
    double (*needleAngle) (double value) = nullptr;

    /** The value both needles show before the first setMeterValues. */
    float startValue = 0.0f;

    /** setMeterValues limits both values to this range; not-a-number becomes storedMinimum. */
    float storedMinimum = 0.0f, storedMaximum = 1.0f;

    /** paint limits both values to this range before taking the angle. */
    float paintedMinimum = 0.0f, paintedMaximum = 1.0f;

    NeedleZones needleZones, holdZones;

    /** Where the 20 x 20 LED frame is drawn, and repainted on every tick. */
    juce::Rectangle<int> ledArea;

    /** False: the LED lies beneath the needles; true: it is drawn over them. */
    bool ledOnTop = false;

    /** How the editor feeds the meter. False: setMeterValues (needle, hold, hold
        mode, over state), the hold needle shown from hold mode 1 up, the over
        state stored as it is. True: setMeterValues (level, over state, hold), the
        over state truncated to a whole number and showHold written by the editor
        (shown for any hold mode but Off). */
    bool editorSetsShowHold = false;

    juce::Colour needleColour, holdColour;
    float needleThickness = 2.4f, holdThickness = 2.8f;

    /** The edition's LED strip: 20 x 60, frames top dark, middle latched, bottom new over. */
    const void* ledPngData = nullptr;
    size_t ledPngSize = 0;
};

/** The law of the VU editions: power-law scale sweeping 91 degrees. */
const NeedleMeterLaw& vuMeterLaw();

//==============================================================================
/** The analogue needle meter: a needle, an optional hold needle and a three-state
    over LED, laid over a dial that the face beneath it paints.

    It computes nothing about audio. The editor hands it display values on every
    tick and then lets it invalidate only the fixed zone of the dial that holds the
    old and the new needle position, plus the LED. A click raises two request flags
    that the editor consumes. */
class COldVuMeter2 : public juce::Component
{
public:
    /** Geometry in component coordinates; the pivot may lie outside the component. */
    COldVuMeter2 (juce::Point<float> pivot,
                  float needleInnerRadius, float needleOuterRadius,
                  float holdInnerRadius, float holdOuterRadius,
                  const NeedleMeterLaw& law = vuMeterLaw());
    ~COldVuMeter2() override;

    /** Stores the needle and hold values (limited to the law's stored range), shows
        the hold needle for a hold mode of at least 1, and stores the over state
        unchanged (1 new over, 0 latched, -1 dark, anything else: no LED).
        Invalidates nothing. */
    void setMeterValues (float needle, float hold, float holdMode, float newOverState);

    /** The feeding of the meters whose law has editorSetsShowHold: stores level
        and hold (limited to the law's stored range) and the over state truncated
        toward zero; showHold is left as the editor set it. Invalidates nothing. */
    void setMeterValues (float level, float newOverState, float hold);

    /** One tick's values, fed the way this meter's law asks for. */
    void show (float needle, float hold, int holdMode, float newOverState);

    /** Whether repainting now would change any pixel: a needle or the shown hold
        needle turned by at least minimumVisibleTurn since the last
        repaintMeterZones, or the LED state or the hold needle's visibility
        changed. A smaller turn moves a needle tip by less than a fiftieth of a
        pixel, which no antialiased stroke shows. */
    bool hasVisibleChange() const noexcept;

    static constexpr double minimumVisibleTurnDegrees = 0.01;

    /** The rectangles repaintMeterZones invalidates for the current values. */
    struct RepaintZones
    {
        std::array<juce::Rectangle<int>, 3> areas;
        int count = 0;
    };

    RepaintZones getRepaintZones() const noexcept;

    /** Invalidates the needle zone, the hold zone while the hold needle is shown
        or was shown at the last call, and the LED, then remembers the values for
        the next call. */
    void repaintMeterZones();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    float getNeedleValue() const noexcept    { return needleValue; }
    float getHoldValue() const noexcept      { return holdValue; }
    const juce::Image& getLedImage() const noexcept { return ledImage; }
    const NeedleMeterLaw& getLaw() const noexcept   { return law; }

    /** The hold needle is drawn. Set by setMeterValues. */
    bool showHold = false;

    /** Raised by a click; the editor reads and clears them. */
    bool holdResetRequested = false;
    bool overClearRequested = false;

    /** The LED frame drawn: 1 new over, 0 latched, -1 dark; any other value draws
        no LED. Starts dark, so that a paint before the first update is defined. */
    float overState = -1.0f;

private:
    float limitStored (float value) const noexcept;
    float limitPainted (float value) const noexcept;
    void buildNeedlePath (juce::Path&, float value, float innerRadius, float outerRadius) const;
    void drawLed (juce::Graphics&) const;

    const NeedleMeterLaw& law;

    juce::Image ledImage;

    const float needleInnerRadius, needleOuterRadius;
    const float holdInnerRadius, holdOuterRadius;
    const juce::Point<float> pivot;

    double angleOf (float value) const noexcept;

    float needleValue, holdValue;
    float lastNeedleValue, lastHoldValue;

    // What the last repaintMeterZones left on screen besides the values; until
    // the first one, whatever the face's first paint showed counts as unknown.
    float lastOverState = overState;
    bool lastShowHold = false;
    bool zonesEverRepainted = false;

    juce::Path needlePath, holdPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COldVuMeter2)
};
} // namespace zdk
