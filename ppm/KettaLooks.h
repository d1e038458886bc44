#pragma once

#include "ControlLooks.h"
#include "KettaMeterLaw.h"
#include "FineAdjustSliders.h"

namespace ketta
{
/** The PPM needle law (makePpmMeterLaw) with the stereo PPM's LED strip. */
const zdk::NeedleMeterLaw& ppmMeterLaw();

/** Integration, hold-time and return knobs, 0 .. 20: the frame in proportion to
    the range, as the VU's integration knob. */
class Slider1Look : public zdk::SliderUniLook
{
};

/** Over-reference knob, 0 .. 3 (frames 6, 19, 32, 44). */
class Slider2Look : public zdk::SliderRefLedLook
{
};

/** Over-count knob, 0 .. 9 (frames 2, 8, 12, 18, 23, 28, 33, 37, 42, 48). */
class Slider3Look : public zdk::SliderOverLedLook
{
};

/** The M switch of the stereo PPM, 70 x 67: frames for values 0, 1, 2 in strip
    order, each carrying the switch's label and scale. */
class SliderMidAttenLook : public zdk::SwitchStripLook
{
public:
    SliderMidAttenLook();
};

/** Reference knob of the stereo PPM: 0 .. 24, tenths of a dB while Shift is held. */
class mySlider1 : public zdk::FineAdjustSlider
{
public:
    mySlider1() : FineAdjustSlider (24.0, 0.1) {}
};
} // namespace ketta
