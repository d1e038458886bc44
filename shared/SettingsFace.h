#pragma once

#include "EditorTick.h"
#include "FineAdjustSliders.h"
#include "MeterFace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zdk
{
/** How a control shows its setting and how the setting is taken back from it. */
enum class SettingBinding
{
    /** A knob of whole steps: shows maximum x setting (the whole step rounds it);
        the setting is knob x step, taken when the controls are applied. */
    scaled,
    /** A knob or switch of whole steps: shows the integer part of maximum x
        setting + 0.5; the setting is knob x step, taken when the controls are
        applied. */
    rounded,
    /** The same, pushed with asynchronous notification, so that a push that moves
        it comes back as a change and its application redraws what depends on it. */
    roundedNotifying,
    /** A fine-adjust knob with a value text: moved only when the setting's text
        changed, landing on the fine grid first and then on a whole step; the
        setting is knob x step, taken at once through the knob's command. */
    fineWithText,
    /** A toggle button: on above 0.5; the setting is 1 when on, else 0. */
    toggle
};

/** One control of a settings face bound to its setting: the one place that
    holds the control's kind, place, range, step, look and text. */
struct SettingControl
{
    const char* name;
    /** Makes the control: a juce::Slider, a FineAdjustSlider or a juce::ToggleButton. */
    std::unique_ptr<juce::Component> (*make)();
    /** Slider style (ignored for a button). */
    juce::Slider::SliderStyle style;
    juce::Rectangle<int> bounds;
    /** Index into the face's list of looks. */
    int look;

    /** The range is 0 .. maximum in whole steps. */
    double maximum;
    double doubleClickValue;
    /** The full-range drag distance as a share of the framework's default (truncated). */
    double dragShare;

    int setting;
    SettingBinding binding;
    /** The single-precision factor that turns the control's value into the setting. */
    float step;

    /** Posted to the editor when the control changes (0: none). */
    int commandId;
    /** The editor's index of the setting's text (-1: no text). */
    int textIndex;
    /** Where that text is drawn, and what is repainted when it changes. */
    juce::Rectangle<int> textBox;
};

template <typename Control>
std::unique_ptr<juce::Component> makeControl()
{
    return std::make_unique<Control>();
}

/** Everything in which the settings faces of the editions differ. */
struct SettingsFaceLayout
{
    int width = 540, height = 167;
    EmbeddedImage background;
    /** Makes the face's looks, in the order the table's look indices count them;
        one look may serve several controls. */
    std::vector<std::unique_ptr<juce::LookAndFeel> (*)()> looks;
    std::vector<SettingControl> controls;
    /** Where the version text is drawn. */
    juce::Rectangle<int> versionBox;
    bool wantsKeyboardFocus = false;
};

template <typename Look>
std::unique_ptr<juce::LookAndFeel> makeLook()
{
    return std::make_unique<Look>();
}

/** The version face of the single-meter editions: half the width of the stereo
    faces, the version text and no controls, so that a press anywhere on it asks
    to return to the meter face. */
SettingsFaceLayout versionFaceLayout (EmbeddedImage background, juce::Rectangle<int> versionBox, bool wantsKeyboardFocus);

//==============================================================================
/** The settings face of the stereo windows, built from the edition's table, and
    the version face of the single-meter windows (a table without controls).

    It holds no settings of its own: the editor pushes the model into the controls
    and texts and reads the controls back. Every control change sets
    controlsChanged and broadcasts a change; a control with a command id also
    posts it to the editor first; a press on the face itself (not on a control)
    asks to leave the settings. */
class SettingsFace : public juce::Component,
                     public juce::Slider::Listener,
                     public juce::ChangeBroadcaster,
                     public juce::Button::Listener
{
public:
    explicit SettingsFace (const SettingsFaceLayout&);
    ~SettingsFace() override;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int getNumControls() const noexcept { return (int) controls.size(); }
    const SettingControl& row (int index) const noexcept { return layout.controls[(size_t) index]; }
    juce::Component& control (int index) const noexcept { return *controls[(size_t) index]; }
    /** The control as a slider; null for a button. */
    juce::Slider* slider (int index) const noexcept { return dynamic_cast<juce::Slider*> (controls[(size_t) index].get()); }
    juce::Button* button (int index) const noexcept { return dynamic_cast<juce::Button*> (controls[(size_t) index].get()); }
    /** The control as its own class; null if it is not one. */
    template <typename Control>
    Control* controlAs (int index) const noexcept { return dynamic_cast<Control*> (controls[(size_t) index].get()); }
    /** The text shown under control index (empty for one without a text). */
    juce::String& text (int index) noexcept { return texts[(size_t) index]; }
    /** The row whose control this is, -1 for none. */
    int indexOf (const juce::Component*) const noexcept;

    const SettingsFaceLayout layout;
    juce::Image backgroundImage;

    bool flipRequested = false;
    bool controlsChanged = false;

private:
    std::vector<std::unique_ptr<juce::LookAndFeel>> looks;
    // After the looks: destroyed first, as they hold plain pointers to them.
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<juce::String> texts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFace)
};
} // namespace zdk
