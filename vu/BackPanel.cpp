/*
 * Builds the VU settings face from a table: a list of looks, then one row per control giving its
 * type, slider style, bounds, look, numbers, setting, binding, step, command and value-text box.
 * The shared SettingsFace base turns that table into controls. The constructor then takes a typed
 * pointer to each created control, and a reference to each of the three value texts, by the
 * header's Row enum. The table rows, the Look order and the Row enum must stay in the same order,
 * because controls and looks are found by position.
 */
#include "BackPanel.h"

#include "OrloImages.h"
#include "OrloSharedSettings.h"

namespace orlo
{
namespace
{
    // Indices into the looks list built below, so each enumerator's position must match its
    // makeLook entry; for example, midLook is 4 and picks SliderMidAttenLook.
    enum Look
    {
        backlightLook,
        knobLook,       // integration and hold time
        referenceLook,
        meterTypeLook,
        midLook,
        overReferenceLook,
        overCountLook
    };

    zdk::SettingsFaceLayout vuSettingsFaceLayout()
    {
        using zdk::SettingBinding;
        using zdk::makeControl;
        constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
        constexpr auto linear = juce::Slider::LinearHorizontal;
        // noCommand and noText mark rows that post no command and show no value text; those rows
        // also pass an empty text box.
        constexpr int noCommand = 0, noText = -1;

        zdk::SettingsFaceLayout l;
        l.background = { OrloImages::settings_background_png, OrloImages::settings_background_pngSize };
        l.versionBox = { 290, 84, 110, 14 };
        l.looks = { zdk::makeLook<zdk::Slider1Look>, zdk::makeLook<zdk::SliderUniLook>, zdk::makeLook<zdk::SliderRefLook>,
                    zdk::makeLook<zdk::ButtonLook>, zdk::makeLook<zdk::SliderMidAttenLook>,
                    zdk::makeLook<zdk::SliderRefLedLook>, zdk::makeLook<zdk::SliderOverLedLook> };

        // The knobs store their position times a single-precision step, so the
        // top position of a discrete knob is 0.999 and a push back rounds to it;
        // the reference's step is 0.041666, not 1 / 24.
        l.controls = {
            { "backlight", makeControl<juce::Slider>, rotary, { 195, 33, 43, 41 }, backlightLook,
              4.0, 2.0, 0.45, backlightSetting, SettingBinding::roundedNotifying, 0.25f, noCommand, noText, {} },
            { "integration", makeControl<zdk::mySlider>, rotary, { 105, 33, 43, 41 }, knobLook,
              20.0, 10.0, 1.0, integrationSetting, SettingBinding::fineWithText, 0.05f,
              BackPanel::integrationCommand, integrationSetting + panelIndexOffset, { 100, 72, 52, 14 } },
            { "reference", makeControl<zdk::mySlider1>, rotary, { 24, 34, 43, 41 }, referenceLook,
              24.0, 12.0, 1.0, referenceSetting, SettingBinding::fineWithText, 0.041666f,
              BackPanel::referenceCommand, referenceSetting + panelIndexOffset, { 14, 73, 62, 14 } },
            { "meter type", makeControl<juce::ToggleButton>, rotary, { 140, 125, 65, 41 }, meterTypeLook,
              1.0, 0.0, 1.0, meterTypeSetting, SettingBinding::toggle, 1.0f, noCommand, noText, {} },
            { "mid", makeControl<juce::Slider>, linear, { 215, 125, 70, 41 }, midLook,
              2.0, 0.0, 1.0, midAttenuationSetting, SettingBinding::rounded, 0.5f, noCommand, noText, {} },
            { "hold time", makeControl<zdk::myholdSlider>, rotary, { 64, 108, 43, 41 }, knobLook,
              20.0, 10.0, 1.0, holdTimeSetting, SettingBinding::fineWithText, 0.05f,
              BackPanel::holdTimeCommand, holdTimeSetting + panelIndexOffset, { 59, 147, 52, 14 } },
            { "over reference", makeControl<juce::Slider>, rotary, { 434, 33, 43, 41 }, overReferenceLook,
              3.0, 3.0, 0.48, overReferenceSetting, SettingBinding::scaled, 0.333f, noCommand, noText, {} },
            { "over count", makeControl<juce::Slider>, rotary, { 475, 109, 43, 41 }, overCountLook,
              9.0, 2.0, 1.0, overCountSetting, SettingBinding::scaled, 0.111f, noCommand, noText, {} },
        };

        return l;
    }

} // namespace

// The base is built first, so every control exists before controlAs fetches it. Each template type
// must be the type its table row created; for example, integrationRow is zdk::mySlider. The text
// ids in the table are panel indices and equal the header's commands: integration 3 + 3 = 6,
// reference 2 + 3 = 5, hold time 5 + 3 = 8.
BackPanel::BackPanel()
    : zdk::SettingsFace (vuSettingsFaceLayout()),
      backlightKnob (controlAs<juce::Slider> (backlightRow)),
      integrationKnob (controlAs<zdk::mySlider> (integrationRow)),
      referenceKnob (controlAs<zdk::mySlider1> (referenceRow)),
      meterTypeButton (controlAs<juce::ToggleButton> (meterTypeRow)),
      midSwitch (controlAs<juce::Slider> (midRow)),
      holdTimeKnob (controlAs<zdk::myholdSlider> (holdTimeRow)),
      overReferenceKnob (controlAs<juce::Slider> (overReferenceRow)),
      overCountKnob (controlAs<juce::Slider> (overCountRow)),
      integrationText (text (integrationRow)),
      referenceText (text (referenceRow)),
      holdText (text (holdTimeRow))
{
}
} // namespace orlo
