/*
 * Builds a settings face from a SettingsFaceLayout: its size, the decoded background, one look per
 * look factory and one control per layout row. Each control is set up as either a slider or a
 * toggle button. Control changes set controlsChanged, and a click on the face itself sets
 * flipRequested; both then broadcast a change message, and listeners read the flags. paint draws
 * the background, the version text and the text of each row that has one.
 */
#include "SettingsFace.h"

namespace zdk
{
SettingsFace::SettingsFace (const SettingsFaceLayout& layoutToUse)
    : layout (layoutToUse)
{
    setSize (layout.width, layout.height);
    backgroundImage = layout.background.decode();
    setWantsKeyboardFocus (layout.wantsKeyboardFocus);

    // Looks are built before any control, because each row picks its look by index.
    for (auto* makeLookFor : layout.looks)
        looks.push_back (makeLookFor());

    // texts keeps one entry per row, by the same index as controls and layout.controls.
    texts.resize (layout.controls.size());

    for (const auto& r : layout.controls)
    {
        auto c = r.make();
        // r.look must index an existing look; nothing here checks the range.
        auto& look = *looks[(size_t) r.look];

        if (auto* knob = dynamic_cast<juce::Slider*> (c.get()))
        {
            knob->setSliderStyle (r.style);
            knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob->setBounds (r.bounds);
            // Whole steps only: a slider goes from 0 to r.maximum in steps of 1.
            knob->setRange (0.0, r.maximum, 1.0);
            // No notification goes out, and the listener is added only afterwards, so construction
            // fires no sliderValueChanged.
            knob->setValue (0.0, juce::dontSendNotification);
            knob->setDoubleClickReturnValue (true, r.doubleClickValue);
            knob->setLookAndFeel (&look);
            addAndMakeVisible (*knob);
            knob->addListener (this);

            // The sensitivity is scaled by dragShare: 250 with a share of 0.5 gives 125 pixels.
            if (r.dragShare != 1.0)
                knob->setMouseDragSensitivity ((int) (knob->getMouseDragSensitivity() * r.dragShare));

            // The fine-adjust knobs start their Shift handling from the distance
            // they were set up with.
            if (auto* fine = dynamic_cast<FineAdjustSlider*> (knob))
                fine->defaultDragDistance = fine->getMouseDragSensitivity();
        }
        else if (auto* toggle = dynamic_cast<juce::Button*> (c.get()))
        {
            toggle->setClickingTogglesState (true);
            toggle->setBounds (r.bounds);
            toggle->setLookAndFeel (&look);
            addAndMakeVisible (*toggle);
            toggle->addListener (this);
        }

        // Controls are stored in row order, which keeps indexOf's result valid for row() and
        // layout.controls.
        controls.push_back (std::move (c));
    }
}

SettingsFace::~SettingsFace()
{
    // The controls hold plain pointers to the looks: they go first.
    controls.clear();
}

// A linear search by pointer; it returns -1 for a component that is not one of this face's
// controls.
int SettingsFace::indexOf (const juce::Component* c) const noexcept
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == c)
            return (int) i;

    return -1;
}

void SettingsFace::sliderValueChanged (juce::Slider* changed)
{
    const auto index = indexOf (changed);

    // Sliders whose row has commandId 0 post nothing. The parent receives the command through
    // JUCE's asynchronous command message.
    if (index >= 0 && row (index).commandId != 0)
        if (auto* parent = getParentComponent())
            parent->postCommandMessage (row (index).commandId);

    // sendChangeMessage is asynchronous and coalesces, so listeners check the flags rather than
    // count the messages.
    controlsChanged = true;
    sendChangeMessage();
}

void SettingsFace::buttonClicked (juce::Button*)
{
    controlsChanged = true;
    sendChangeMessage();
}

// Only clicks that reach the face itself, not those on its controls, request a flip.
void SettingsFace::mouseDown (const juce::MouseEvent&)
{
    flipRequested = true;
    sendChangeMessage();
}

void SettingsFace::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());

    g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
    g.setFont (10.0f);

    const auto drawText = [&g] (const juce::String& text, juce::Rectangle<int> box)
    {
        // Each text is fitted to one line, squeezed horizontally down to 70% before it is
        // shortened.
        g.drawFittedText (text, box, juce::Justification::centredBottom, 1, 0.7f);
    };

    // ZDK_VERSION is joined to "v." as a string literal at compile time.
    drawText ("v." ZDK_VERSION, layout.versionBox);

    // This relies on controls and layout.controls having the same length, which the constructor
    // guarantees. A negative textIndex marks a row with no text.
    for (size_t i = 0; i < controls.size(); ++i)
        if (layout.controls[i].textIndex >= 0)
            drawText (texts[i], layout.controls[i].textBox);
}

// Gives a fixed 274 by 167 face with no looks or controls: just the background, the version box
// and the keyboard focus choice.
SettingsFaceLayout versionFaceLayout (EmbeddedImage background, juce::Rectangle<int> versionBox, bool wantsKeyboardFocus)
{
    SettingsFaceLayout l;
    l.width = 274;
    l.height = 167;
    l.background = background;
    l.versionBox = versionBox;
    l.wantsKeyboardFocus = wantsKeyboardFocus;
    return l;
}
} // namespace zdk
