#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zdk
{
/** A rotary knob with whole-number steps that takes fine steps while Shift is
    held: the same range with a smaller step, and four times the drag distance so
    that a fine step needs as much mouse travel as before.

    Nothing is remembered about Shift: each modifier change applies one of the two
    configurations in full, so repeated Shift events never multiply the distance.
    Changing the range snaps the value to the new step without telling listeners;
    the face reads the knob when it needs the value. */
class FineAdjustSlider : public juce::Slider
{
public:
    /** Pixels for a drag over the whole range with whole steps. The owning face
        sets it right after configuring the knob; until then it is the framework's
        default distance. */
    int defaultDragDistance;

    void modifierKeysChanged (const juce::ModifierKeys&) override;

    /** The step taken while Shift is held. */
    double getFineStep() const noexcept { return fineStep; }

protected:
    FineAdjustSlider (double rangeMaximum, double fineStep);

private:
    const double rangeMaximum;
    const double fineStep;
};

/** Integration knob (stereo VU), hold-time and return knobs (stereo PPM): 0 .. 20. */
class mySlider : public FineAdjustSlider
{
public:
    mySlider() : FineAdjustSlider (20.0, 0.25) {}
};

/** Hold-time knob of the stereo VU: 0 .. 20, the same behaviour as mySlider. */
class myholdSlider : public FineAdjustSlider
{
public:
    myholdSlider() : FineAdjustSlider (20.0, 0.25) {}
};

/** Integration knob of the stereo PPM: 0 .. 20, the same behaviour as mySlider. */
class mySlider2 : public FineAdjustSlider
{
public:
    mySlider2() : FineAdjustSlider (20.0, 0.25) {}
};

/** Reference knob of the stereo VU: 0 .. 24. */
class mySlider1 : public FineAdjustSlider
{
public:
    mySlider1() : FineAdjustSlider (24.0, 0.25) {}
};
} // namespace zdk
