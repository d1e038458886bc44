/*
 * Draws JUCE controls from PNG film strips. Each look loads its strip once, picks a frame index
 * from the control's state, and draws that frame's rows, starting at frame × frame height, through
 * ImageStripLook::drawFrame. Toggle looks choose by toggle state or hover. Switch looks map the
 * slider value to one of three positions and then through a per-look frame table. Knob looks map
 * the value or the proportional position to a frame. A frame of noFrame means nothing is drawn.
 */
#include "ControlLooks.h"

#include "ZdkSharedImages.h"

#include <cmath>

namespace zdk
{
ImageStripLook::ImageStripLook (const void* pngData, size_t pngSize)
    : filmstrip (juce::ImageFileFormat::loadFrom (pngData, pngSize))
{
}

void ImageStripLook::drawFrame (juce::Graphics& g, juce::Rectangle<int> destination,
                                int sourceY, int sourceWidth, int sourceHeight) const
{
    // drawImage paints with the context's current opacity, so it is reset to fully opaque here and
    // the frame is not faded by state left from earlier drawing.
    g.setOpacity (1.0f);

    // The source may reach past the strip (the hold switch asks for 87 of its 86
    // columns): the framework clips it to the image and keeps the scale that the
    // two rectangles give, which is 1 in every use.
    g.drawImage (filmstrip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, sourceY, sourceWidth, sourceHeight,
                 false);
}

//==============================================================================
ToggleStripLook::ToggleStripLook (const void* pngData, size_t pngSize, int width, int height)
    : ImageStripLook (pngData, pngSize),
      frameWidth (width),
      frameHeight (height)
{
}

juce::Rectangle<int> ToggleStripLook::destinationFor (const juce::ToggleButton&) const
{
    return { 0, 0, frameWidth, frameHeight };
}

void ToggleStripLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                        bool isMouseOverButton, bool /*isButtonDown*/)
{
    const auto frame = frameFor (button, isMouseOverButton);

    // With noFrame the button paints nothing, and whatever lies beneath it stays visible.
    if (frame == noFrame)
        return;

    // Frame n is read from row n × frameHeight, so ButtonLook's "on" frame 1 starts at source y
    // 41.
    drawFrame (g, destinationFor (button), frame * frameHeight, frameWidth, frameHeight);
}

//==============================================================================
SwitchStripLook::SwitchStripLook (const void* pngData, size_t pngSize, int width, int height,
                                  std::array<int, 3> frames, Placement placementToUse)
    : ImageStripLook (pngData, pngSize),
      frameWidth (width),
      frameHeight (height),
      frameOfPosition (frames),
      placement (placementToUse)
{
}

// Only exactly 0 and exactly 2 select the end positions; any other value, such as 1, 0.5 or
// not-a-number, selects the middle position 1.
int SwitchStripLook::positionFor (double value) noexcept
{
    if (value == 0.0)
        return 0;

    if (value == 2.0)
        return 2;

    return 1;
}

void SwitchStripLook::drawLinearSlider (juce::Graphics& g, int x, int y, int, int,
                                        float, float, float,
                                        juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The table maps position to strip frame: for SliderHoldLook's { 0, 2, 1 }, value 1 shows
    // frame 2 and value 2 shows frame 1.
    const auto frame = frameOfPosition[(size_t) positionFor (slider.getValue())];
    // trackOrigin draws at the track's x and y as the slider reports them; topLeft draws at the
    // component's own origin, ignoring the track.
    const auto destination = placement == Placement::trackOrigin
                                 ? juce::Rectangle<int> (x, y, frameWidth, frameHeight)
                                 : juce::Rectangle<int> (0, 0, frameWidth, frameHeight);

    drawFrame (g, destination, frame * frameHeight, frameWidth, frameHeight);
}

//==============================================================================
KnobStripLook::KnobStripLook()
    : KnobStripLook (ZdkSharedImages::knob_strip_png, (size_t) ZdkSharedImages::knob_strip_pngSize)
{
}

KnobStripLook::KnobStripLook (const void* pngData, size_t pngSize)
    : ImageStripLook (pngData, pngSize)
{
}

void KnobStripLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPosProportional, float, float, juce::Slider& slider)
{
    const auto frame = frameFor (slider, sliderPosProportional);

    if (frame == noFrame)
        return;

    drawFrame (g, { x, y, width, height }, frame * frameHeight, frameWidth, frameHeight);
}

// 50 equal steps over 0 .. maximum. For example, value 3 with maximum 12 gives floor (12.5) = 12,
// and the maximum itself gives frame 50.
int KnobStripLook::proportionalFrame (double value, double maximum) noexcept
{
    return (int) std::floor (value * 50.0 / maximum);
}

int KnobStripLook::overReferenceFrame (float p) noexcept
{
    // The tests are compared in double precision, so the float 0.6f, which lies just above 0.6,
    // already gets frame 32. Values strictly between 0 and 0.3, negatives and not-a-number all get
    // noFrame.
    if (p == 1.0f)             return 44;
    if ((double) p >= 0.6)     return 32;
    if ((double) p >= 0.3)     return 19;
    if (p == 0.0f)             return 6;
    return noFrame;
}

int KnobStripLook::overCountFrame (float p) noexcept
{
    // The exact ends are tested first, then the float thresholds from the top down. For example,
    // 0.75 gives 37, 0.05 gives noFrame, and anything above 1 falls to 42.
    if (p == 0.0f)   return 2;
    if (p == 1.0f)   return 48;
    if (p >= 0.8f)   return 42;
    if (p >= 0.7f)   return 37;
    if (p >= 0.6f)   return 33;
    if (p >= 0.5f)   return 28;
    if (p >= 0.4f)   return 23;
    if (p >= 0.3f)   return 18;
    if (p >= 0.2f)   return 12;
    if (p >= 0.1f)   return 8;
    return noFrame;
}

//==============================================================================
ButtonHelpLook::ButtonHelpLook()
    : ToggleStripLook (ZdkSharedImages::help_button_strip_png,
                       (size_t) ZdkSharedImages::help_button_strip_pngSize, 11, 11)
{
}

int ButtonHelpLook::frameFor (const juce::ToggleButton&, bool isMouseOverButton) const
{
    // Frame 1 is the hover frame.
    return isMouseOverButton ? 1 : 0;
}

ButtonLook::ButtonLook()
    : ToggleStripLook (ZdkSharedImages::type_button_strip_png,
                       (size_t) ZdkSharedImages::type_button_strip_pngSize, 65, 41)
{
}

int ButtonLook::frameFor (const juce::ToggleButton& button, bool) const
{
    // Frame 1 is drawn while toggled on.
    return button.getToggleState() ? 1 : 0;
}

juce::Rectangle<int> ButtonLook::destinationFor (const juce::ToggleButton& button) const
{
    // The destination is the whole button, while the source stays one 65 × 41 frame of the strip.
    return { 0, 0, button.getWidth(), button.getHeight() };
}

ButtonLook1::ButtonLook1()
    : ToggleStripLook (ZdkSharedImages::lrms_button_strip_png,
                       (size_t) ZdkSharedImages::lrms_button_strip_pngSize, 87, 24)
{
}

int ButtonLook1::frameFor (const juce::ToggleButton& button, bool) const
{
    // Frame 1 is drawn while toggled on.
    return button.getToggleState() ? 1 : 0;
}

SliderHoldLook::SliderHoldLook()
    : SwitchStripLook (ZdkSharedImages::hold_switch_strip_png,
                       (size_t) ZdkSharedImages::hold_switch_strip_pngSize,
                       87, 24, { 0, 2, 1 }, Placement::trackOrigin)
{
}

SliderMidAttenLook::SliderMidAttenLook()
    : SwitchStripLook (ZdkSharedImages::m_switch_strip_png,
                       (size_t) ZdkSharedImages::m_switch_strip_pngSize,
                       70, 41, { 0, 1, 2 }, Placement::topLeft)
{
}

//==============================================================================
int Slider1Look::frameFor (const juce::Slider& slider, float) const
{
    const auto v = slider.getValue();

    // Only the whole values 0 to 4 have frames, five apart. A fractional value draws nothing.
    if (v == 0.0)   return 15;
    if (v == 1.0)   return 20;
    if (v == 2.0)   return 25;
    if (v == 3.0)   return 30;
    if (v == 4.0)   return 35;
    return noFrame;
}

int SliderRefLook::frameFor (const juce::Slider& slider, float) const
{
    // The factor is the float 2.09 widened, not 50 / 24: 24 x 2.09 = 50.16 still
    // lands on the last frame, and the top quarter steps share it.
    return (int) std::floor (slider.getValue() * (double) 2.09f);
}

int SliderUniLook::frameFor (const juce::Slider& slider, float) const
{
    // The frame follows the slider's own maximum, so a range of 0 .. 12 still spans all 50 steps.
    return proportionalFrame (slider.getValue(), slider.getMaximum());
}

int SliderRefLedLook::frameFor (const juce::Slider&, float p) const
{
    // The proportional position p, not the value, decides the frame.
    return overReferenceFrame (p);
}

int SliderOverLedLook::frameFor (const juce::Slider&, float p) const
{
    // The proportional position p, not the value, decides the frame.
    return overCountFrame (p);
}
} // namespace zdk
