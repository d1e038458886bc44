#pragma once

#include "MeterFace.h"

namespace ketta
{
/** The meter face of the stereo PPM window: the shared meter face laid out with
    the two PPM dials and their left/right and mid/side pictures. */
class FrontPanel : public zdk::MeterFace
{
public:
    FrontPanel();

    static constexpr int width = 540, height = 167;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
} // namespace ketta
