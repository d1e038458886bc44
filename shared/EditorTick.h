#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zdk
{
/** Pieces every meter editor repeats on its timer tick, its flips and its help
    button, kept in one place so the editions differ only where they should. */

/** The elapsed fraction of the last audio block at time now (seconds): 0 at the
    block's start, 1 one block later, not limited above so a falling needle keeps
    gliding when blocks stop arriving. Negative becomes 0. A block of no length
    (or none yet) gives no usable fraction: the needles then show the newest
    values, as at c = 1. */
float blockFraction (double nowSeconds, double blockStartTime, double blockDuration) noexcept;

/** The editors' clock in seconds: JUCE's millisecond counter, as the processors
    stamp their blocks with it. */
double millisecondClockSeconds() noexcept;

/** The over LED of one needle meter across ticks: a completed over run shows as a
    new over on one tick and as latched afterwards, until a click has turned it
    dark. */
class OverLedLatch
{
public:
    /** The LED state for this tick (1 new over, 0 latched, -1 dark). A run that
        reached overCountThreshold is taken from the processor (zeroed).
        shownState is the state the meter showed since the last tick. */
    float next (double& overCounter, double overCountThreshold, float shownState) noexcept;

private:
    bool latched = false;
};

/** A click on a meter turns latched LEDs dark; a new over stays new. */
inline float clearedOverState (float state) noexcept { return state == 0.0f ? -1.0f : state; }

/** The integer part of x limited to 0 .. highest; 0 for a value that is not a
    number. What a window derives from a stored value is always one of its
    choices, whatever the value: a switch position, a hold mode, a lit dial. */
inline int wholeStep (double x, int highest) noexcept
{
    if (! (x >= 0.0))
        return 0;

    return x >= (double) highest ? highest : (int) x;
}

/** The position of the three-way hold switch (0 Off, 1 Infinity, 2 On) for a Hold
    parameter value, and the parameter value for a switch position. */
inline int holdSwitchPosition (float holdParameter) noexcept { return wholeStep (2.0 * holdParameter + 0.5, 2); }
inline float holdParameterForSwitch (double switchValue) noexcept { return (float) (switchValue * 0.5); }

/** The hold mode a Hold parameter value stands for (the integer part of 2x + 0.5,
    2x in single precision), limited to 0 .. 2. */
inline int holdModeOfParameter (float holdParameter) noexcept { return wholeStep ((double) (holdParameter * 2.0f) + 0.5, 2); }

/** The lit dial (0 .. numFaces - 1) a backlight setting of 0 .. 1 chooses: the
    nearest of the faces spread evenly over the range. */
inline int backlightFaceFor (float setting, int numFaces) noexcept
{
    return wholeStep ((double) (numFaces - 1) * setting + 0.5, numFaces - 1);
}

/** Flips between a window's two faces, leaving the wanted one in front with the
    keyboard focus and the other hidden behind it. */
void showSettingsFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace);
void showMeterFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace);

/** Opens the user manual with the desktop's default application. Only an absolute
    path to an existing file or folder is opened; it is never executed, and no
    shell sees it. Returns false when nothing was opened; failures are otherwise
    absorbed. */
bool openManual (const juce::File& manual);

/** Starts a program with its arguments (no shell), its standard streams on the
    null device, and reaps it on the message thread once it has finished, so that
    a host never keeps a finished child as a zombie. Returns the child's process
    id, or 0 when it could not be started. Outside Linux it starts nothing. */
int startDetached (const juce::StringArray& command);

/** Replaces what openManual uses to hand a file to the desktop (tests install a
    recorder so nothing is ever launched); an empty function restores the default. */
void setManualOpener (std::function<bool (const juce::File&)> opener);
} // namespace zdk
