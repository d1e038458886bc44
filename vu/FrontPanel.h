#pragma once

#include "MeterFace.h"

namespace orlo
{
/** The meter face of the stereo VU window: the shared meter face laid out with the
    VU dials and pictures, and the backlight: the chosen backlight face is drawn
    into the background itself, so painting stays one image copy. */
class FrontPanel : public zdk::MeterFace
{
public:
    FrontPanel();

    void setBacklightFace (int face) noexcept { backlightFace = face; }

    /** Draws backlight face backlightFace (limited to the strip's five faces) behind
        both meters of the background chosen by lrmsButton, and repaints. */
    void showBacklightFace();
    void showBackground() override { showBacklightFace(); }

    static constexpr int width = 540, height = 167;
    static constexpr int numBacklightFaces = 5;

    juce::Image backlightStrip;
    int backlightFace = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
} // namespace orlo
