#pragma once

#include "COldVuMeter2.h"
#include "ControlLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlo
{
/** The meter face of the stereo VU window: two needle meters over the dial
    artwork, the LR/MS button, the three-way hold switch and the help button.

    It tells the editor about a changed control (controlsChanged) or a click on the
    name plate (flipRequested) through a change broadcast; the editor reads and
    clears the flags. The chosen backlight face is drawn into the background
    itself, so painting stays one image copy. */
class FrontPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Slider::Listener,
                   public juce::Button::Listener
{
public:
    FrontPanel();
    ~FrontPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    void setBacklightFace (int face) noexcept { backlightFace = face; }

    /** Draws backlight face backlightFace (limited to the strip's five faces) behind
        both meters of the background chosen by lrmsButton, and repaints. */
    void showBacklightFace();

    /** The name plate between the LR/MS button and the hold switch. */
    static bool isInFlipArea (juce::Point<int> position) noexcept;

    static constexpr int width = 540, height = 167;
    static constexpr int numBacklightFaces = 5;

    std::unique_ptr<zdk::COldVuMeter2> meterA, meterB;
    juce::Image background, backgroundLR, backgroundMS, backlightStrip;
    zdk::SliderHoldLook holdLook;
    juce::File manualPath;
    std::unique_ptr<juce::ToggleButton> helpButton;
    zdk::ButtonHelpLook helpLook;
    std::unique_ptr<juce::Slider> holdSwitch;
    zdk::ButtonLook1 lrmsLook;
    std::unique_ptr<juce::ToggleButton> lrmsButton;

    bool flipRequested = false;
    int backlightFace = 2;
    bool controlsChanged = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
} // namespace orlo
