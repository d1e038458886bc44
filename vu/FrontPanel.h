#pragma once

#include "MeterFace.h"

namespace orlo
{
/** The meter face of the stereo VU window: the shared meter face laid out with the
    VU dials and pictures, and the backlight strip whose chosen face is drawn
    behind both meters. */
class FrontPanel : public zdk::MeterFace
{
public:
    FrontPanel();

    static constexpr int width = 540, height = 167;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
} // namespace orlo
