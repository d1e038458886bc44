#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

namespace zdk
{
/** A look that draws a control by copying one frame of a vertical image strip.

    Every control on the faces is artwork: the look chooses a frame from the
    control's value or state and copies it unscaled; where its rule yields no
    frame it draws nothing. The strip is decoded once, when the look is built;
    a strip that fails to decode stays empty and then draws nothing.

    The looks derive from LookAndFeel_V2 because its slider layout (the thumb
    radius min (7, h / 2, w / 2) + 2 indenting a linear track) is the geometry the
    switch artwork is placed by. They are plain member objects of the faces that
    use them, so they must not also be registered for deletion at shutdown. */
class ImageStripLook : public juce::LookAndFeel_V2
{
public:
    /** The rule's answer when no frame matches. */
    static constexpr int noFrame = -1;

    juce::Image filmstrip;

protected:
    ImageStripLook (const void* pngData, size_t pngSize);

    /** Copies the source rectangle (0, sourceY, sourceWidth, sourceHeight) of the
        strip to the destination, at full opacity. */
    void drawFrame (juce::Graphics&, juce::Rectangle<int> destination,
                    int sourceY, int sourceWidth, int sourceHeight) const;
};

//==============================================================================
/** A toggle button drawn from a strip of equal frames. */
class ToggleStripLook : public ImageStripLook
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool isMouseOverButton, bool isButtonDown) override;

protected:
    ToggleStripLook (const void* pngData, size_t pngSize, int frameWidth, int frameHeight);

    /** The frame index for the button's state. */
    virtual int frameFor (const juce::ToggleButton&, bool isMouseOverButton) const = 0;

    /** Where the frame goes; by default the frame's own size at the top-left corner. */
    virtual juce::Rectangle<int> destinationFor (const juce::ToggleButton&) const;

    const int frameWidth, frameHeight;
};

/** A three-position linear switch (0 .. 2 step 1) drawn from a strip of three
    frames. Values 0 and 2 pick their frames exactly; any other value picks the
    middle position's frame, whatever order the strip keeps them in. */
class SwitchStripLook : public ImageStripLook
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Switch positions 0, 1 and 2 of a value, by the exact comparisons with 0 and 2. */
    static int positionFor (double value) noexcept;

protected:
    enum class Placement
    {
        trackOrigin,    // at the x and y of the track area the framework passes
        topLeft         // at the switch's top-left corner, whatever the track
    };

    /** frameOfPosition: the strip frame showing each switch position 0, 1, 2. */
    SwitchStripLook (const void* pngData, size_t pngSize, int frameWidth, int frameHeight,
                     std::array<int, 3> frameOfPosition, Placement);

    const int frameWidth, frameHeight;
    const std::array<int, 3> frameOfPosition;
    const Placement placement;
};

/** A rotary knob drawn from the 51-frame knob strip (43 x 41 frames), frame
    copied unscaled to the bounds the framework passes. */
class KnobStripLook : public ImageStripLook
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    static constexpr int frameWidth = 43, frameHeight = 41;

    /** Frame rules shared by the knob looks of several editions. */
    /** n = floor (value x 50 / maximum): the knob turned in proportion to the range. */
    static int proportionalFrame (double value, double maximum) noexcept;
    /** The over-reference knob (4 positions): p = 1: 44, >= 0.6: 32, >= 0.3: 19, = 0: 6. */
    static int overReferenceFrame (float proportion) noexcept;
    /** The over-count knob (10 positions): 2, 8, 12, 18, 23, 28, 33, 37, 42, 48. */
    static int overCountFrame (float proportion) noexcept;

protected:
    KnobStripLook();
    KnobStripLook (const void* pngData, size_t pngSize);

    virtual int frameFor (const juce::Slider&, float sliderPosProportional) const = 0;
};

//==============================================================================
/** Help button, 16 x 14: the lower frame while the pointer is over it. */
class ButtonHelpLook : public ToggleStripLook
{
public:
    ButtonHelpLook();

protected:
    int frameFor (const juce::ToggleButton&, bool isMouseOverButton) const override;
};

/** Meter type button: the lower frame while on, stretched to the button. */
class ButtonLook : public ToggleStripLook
{
public:
    ButtonLook();

protected:
    int frameFor (const juce::ToggleButton&, bool isMouseOverButton) const override;
    juce::Rectangle<int> destinationFor (const juce::ToggleButton&) const override;
};

/** LR/MS button: the lower frame while on (" MS "). */
class ButtonLook1 : public ToggleStripLook
{
public:
    ButtonLook1();

protected:
    int frameFor (const juce::ToggleButton&, bool isMouseOverButton) const override;
};

/** Hold switch, 87 x 24: the strip keeps "Off", "On", "Infinity" (values 0, 2, 1),
    drawn at the track origin, 9 pixels in from the left edge. */
class SliderHoldLook : public SwitchStripLook
{
public:
    SliderHoldLook();
};

/** M switch of the stereo VU, 70 x 41: frames for values 0, 1, 2 in strip order. */
class SliderMidAttenLook : public SwitchStripLook
{
public:
    SliderMidAttenLook();
};

/** Backlight knob, 0 .. 4: values 0 .. 4 show frames 15, 20, 25, 30, 35; others nothing. */
class Slider1Look : public KnobStripLook
{
protected:
    int frameFor (const juce::Slider&, float sliderPosProportional) const override;
};

/** Reference knob, 0 .. 24: n = floor (value x 2.09f), so 24 reaches frame 50. */
class SliderRefLook : public KnobStripLook
{
protected:
    int frameFor (const juce::Slider&, float sliderPosProportional) const override;
};

/** Integration and hold-time knobs: frame in proportion to the range maximum. */
class SliderUniLook : public KnobStripLook
{
protected:
    int frameFor (const juce::Slider&, float sliderPosProportional) const override;
};

/** Over-reference knob, 0 .. 3. */
class SliderRefLedLook : public KnobStripLook
{
protected:
    int frameFor (const juce::Slider&, float sliderPosProportional) const override;
};

/** Over-count knob, 0 .. 9. */
class SliderOverLedLook : public KnobStripLook
{
protected:
    int frameFor (const juce::Slider&, float sliderPosProportional) const override;
};
} // namespace zdk
