#pragma once

#include "ControlLooks.h"
#include "FineAdjustSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlo
{
/** The settings face of the stereo VU window: six knobs, the M switch, the meter
    type button and the value texts. It holds no settings of its own: the editor
    pushes the model into the controls and reads them back. Every control change
    sets controlsChanged and broadcasts; the integration, reference and hold-time
    knobs also post their command to the editor; a click on the face itself asks
    to leave the settings. */
class BackPanel : public juce::Component,
                  public juce::Slider::Listener,
                  public juce::ChangeBroadcaster,
                  public juce::Button::Listener
{
public:
    /** Command ids posted to the parent: the panel index of the setting the knob stores. */
    enum Command
    {
        referenceCommand = 5,
        integrationCommand = 6,
        holdTimeCommand = 8
    };

    BackPanel();
    ~BackPanel() override;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr int width = 540, height = 167;

    bool flipRequested = false;
    std::unique_ptr<juce::Slider> backlightKnob;
    std::unique_ptr<zdk::mySlider> integrationKnob;
    std::unique_ptr<zdk::mySlider1> referenceKnob;
    std::unique_ptr<juce::ToggleButton> meterTypeButton;
    std::unique_ptr<juce::Slider> overReferenceKnob;
    std::unique_ptr<juce::Slider> overCountKnob;
    juce::Image backgroundImage;
    zdk::Slider1Look backlightLook;
    zdk::ButtonLook meterTypeLook;
    zdk::SliderMidAttenLook midLook;
    zdk::SliderRefLook referenceLook;
    std::unique_ptr<juce::Slider> midSwitch;
    std::unique_ptr<zdk::myholdSlider> holdTimeKnob;
    zdk::SliderUniLook knobLook;
    bool controlsChanged = false;
    juce::String integrationText, referenceText, holdText;
    zdk::SliderRefLedLook overReferenceLook;
    zdk::SliderOverLedLook overCountLook;

    /** Where the texts are drawn, and what the editor repaints when one changes. */
    static juce::Rectangle<int> referenceTextArea() noexcept   { return { 21, 70, 50, 20 }; }
    static juce::Rectangle<int> integrationTextArea() noexcept { return { 109, 67, 40, 20 }; }
    static juce::Rectangle<int> holdTextArea() noexcept        { return { 66, 146, 40, 20 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
} // namespace orlo
