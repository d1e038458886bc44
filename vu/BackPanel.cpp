#include "BackPanel.h"

#include "OrloImages.h"

namespace orlo
{
namespace
{
    void setUpKnob (juce::Component& face, juce::Slider& knob, juce::Rectangle<int> bounds,
                    juce::Slider::SliderStyle style, double maximum, juce::LookAndFeel& look,
                    double doubleClickValue, juce::Slider::Listener& listener)
    {
        knob.setSliderStyle (style);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setBounds (bounds);
        knob.setRange (0.0, maximum, 1.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.setDoubleClickReturnValue (true, doubleClickValue);
        knob.setLookAndFeel (&look);
        face.addAndMakeVisible (knob);
        knob.addListener (&listener);
    }

    void scaleDragDistance (juce::Slider& knob, double factor)
    {
        knob.setMouseDragSensitivity ((int) (knob.getMouseDragSensitivity() * factor));
    }

    void recordDragDistance (zdk::FineAdjustSlider& knob)
    {
        knob.defaultDragDistance = knob.getMouseDragSensitivity();
    }
} // namespace

BackPanel::BackPanel()
{
    setSize (width, height);
    backgroundImage = juce::ImageFileFormat::loadFrom (OrloImages::settings_background_png,
                                                       (size_t) OrloImages::settings_background_pngSize);

    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;

    backlightKnob = std::make_unique<juce::Slider>();
    setUpKnob (*this, *backlightKnob, { 195, 33, 43, 41 }, rotary, 4.0, backlightLook, 2.0, *this);
    scaleDragDistance (*backlightKnob, 0.45);

    integrationKnob = std::make_unique<zdk::mySlider>();
    setUpKnob (*this, *integrationKnob, { 105, 33, 43, 41 }, rotary, 20.0, knobLook, 10.0, *this);
    recordDragDistance (*integrationKnob);

    referenceKnob = std::make_unique<zdk::mySlider1>();
    setUpKnob (*this, *referenceKnob, { 24, 34, 43, 41 }, rotary, 24.0, referenceLook, 12.0, *this);
    recordDragDistance (*referenceKnob);

    meterTypeButton = std::make_unique<juce::ToggleButton>();
    meterTypeButton->setClickingTogglesState (true);
    meterTypeButton->setBounds (140, 125, 65, 41);
    meterTypeButton->setLookAndFeel (&meterTypeLook);
    addAndMakeVisible (*meterTypeButton);
    meterTypeButton->addListener (this);

    midSwitch = std::make_unique<juce::Slider>();
    setUpKnob (*this, *midSwitch, { 215, 125, 70, 41 }, juce::Slider::LinearHorizontal, 2.0, midLook, 0.0, *this);

    holdTimeKnob = std::make_unique<zdk::myholdSlider>();
    setUpKnob (*this, *holdTimeKnob, { 64, 108, 43, 41 }, rotary, 20.0, knobLook, 10.0, *this);
    recordDragDistance (*holdTimeKnob);

    overReferenceKnob = std::make_unique<juce::Slider>();
    setUpKnob (*this, *overReferenceKnob, { 434, 33, 43, 41 }, rotary, 3.0, overReferenceLook, 3.0, *this);
    scaleDragDistance (*overReferenceKnob, 0.48);

    overCountKnob = std::make_unique<juce::Slider>();
    setUpKnob (*this, *overCountKnob, { 475, 109, 43, 41 }, rotary, 9.0, overCountLook, 2.0, *this);
}

BackPanel::~BackPanel()
{
    // The controls hold plain pointers to the looks: they go first.
    backlightKnob.reset();
    referenceKnob.reset();
    integrationKnob.reset();
    meterTypeButton.reset();
    overCountKnob.reset();
    overReferenceKnob.reset();
    midSwitch.reset();
    holdTimeKnob.reset();
}

void BackPanel::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parent = getParentComponent())
    {
        if (slider == integrationKnob.get())
            parent->postCommandMessage (integrationCommand);
        else if (slider == referenceKnob.get())
            parent->postCommandMessage (referenceCommand);
        else if (slider == holdTimeKnob.get())
            parent->postCommandMessage (holdTimeCommand);
    }

    controlsChanged = true;
    sendChangeMessage();
}

void BackPanel::buttonClicked (juce::Button*)
{
    controlsChanged = true;
    sendChangeMessage();
}

void BackPanel::mouseDown (const juce::MouseEvent&)
{
    flipRequested = true;
    sendChangeMessage();
}

void BackPanel::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, width, height, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());

    g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
    g.setFont (10.0f);

    const auto drawText = [&g] (const juce::String& text, juce::Rectangle<int> box)
    {
        g.drawFittedText (text, box, juce::Justification::centredBottom, 1, 0.7f);
    };

    drawText ("v." ZDK_VERSION, { 290, 84, 110, 14 });
    drawText (referenceText, { 14, 73, 62, 14 });
    drawText (integrationText, { 100, 72, 52, 14 });
    drawText (holdText, { 59, 147, 52, 14 });
}
} // namespace orlo
