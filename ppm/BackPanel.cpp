/*
 * Builds the PPM settings face from a single table and hands it to zdk::SettingsFace. The layout
 * supplies the background picture, the version box, five looks and seven controls. Each control
 * has its kind, bounds, look, range, setting, binding, step, command and text box. The constructor
 * then fetches the created controls and the four texts back by row. It does this through controlAs
 * and text, so the table's rows must stay in the order of BackPanel::Row.
 */
#include "BackPanel.h"

#include "KettaImages.h"
#include "KettaSharedSettings.h"

namespace ketta
{
namespace
{
    // Listed in the same order as the looks in l.looks below, so adding or moving a look means
    // changing both lists.
    enum Look
    {
        referenceLook,
        knobLook,       // integration, hold time and return
        overReferenceLook,
        overCountLook,
        midLook
    };

    zdk::SettingsFaceLayout ppmSettingsFaceLayout()
    {
        using zdk::SettingBinding;
        using zdk::makeControl;
        constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
        constexpr auto linear = juce::Slider::LinearHorizontal;
        // The rows for over reference, over count and mid post no command and show no text, so
        // they pass these values and an empty text box.
        constexpr int noCommand = 0, noText = -1;

        zdk::SettingsFaceLayout l;
        l.background = { KettaImages::ppm_settings_background_png, KettaImages::ppm_settings_background_pngSize };
        l.versionBox = { 280, 84, 110, 14 };
        l.wantsKeyboardFocus = true;
        // The makeLook entries follow the order of the Look enum above.
        l.looks = { zdk::makeLook<zdk::SliderRefLook>, zdk::makeLook<Slider1Look>, zdk::makeLook<Slider2Look>,
                    zdk::makeLook<Slider3Look>, zdk::makeLook<SliderMidAttenLook> };

        // The knobs store their position times a single-precision step, so the
        // top position of a discrete knob is 0.999 and a push back rounds to it;
        // the reference's step is 0.041666, not 1 / 24. The text indices are the
        // settings' panel indices.
        l.controls = {
            { "reference", makeControl<mySlider1>, rotary, { 24, 34, 43, 41 }, referenceLook,
              24.0, 12.0, 1.0, referenceSetting, SettingBinding::fineWithText, 0.041666f,
              BackPanel::referenceCommand, referenceSetting + panelIndexOffset, { 14, 73, 62, 14 } },
            { "integration", makeControl<zdk::mySlider2>, rotary, { 136, 33, 43, 41 }, knobLook,
              20.0, 10.0, 1.0, integrationSetting, SettingBinding::fineWithText, 0.05f,
              BackPanel::integrationCommand, integrationSetting + panelIndexOffset, { 132, 72, 52, 14 } },
            { "hold time", makeControl<zdk::mySlider>, rotary, { 80, 109, 43, 41 }, knobLook,
              20.0, 10.0, 1.0, holdTimeSetting, SettingBinding::fineWithText, 0.05f,
              BackPanel::holdTimeCommand, holdTimeSetting + panelIndexOffset, { 75, 147, 52, 14 } },
            { "return", makeControl<zdk::mySlider>, rotary, { 192, 109, 43, 41 }, knobLook,
              20.0, 10.0, 1.0, returnTimeSetting, SettingBinding::fineWithText, 0.05f,
              BackPanel::returnCommand, returnTimeSetting + panelIndexOffset, { 187, 147, 52, 14 } },
            { "over reference", makeControl<juce::Slider>, rotary, { 418, 33, 43, 41 }, overReferenceLook,
              3.0, 3.0, 0.48, overReferenceSetting, SettingBinding::scaled, 0.333f, noCommand, noText, {} },
            { "over count", makeControl<juce::Slider>, rotary, { 475, 109, 43, 41 }, overCountLook,
              9.0, 2.0, 1.0, overCountSetting, SettingBinding::scaled, 0.111f, noCommand, noText, {} },
            { "mid", makeControl<juce::Slider>, linear, { 200, 34, 70, 67 }, midLook,
              2.0, 0.0, 1.0, midAttenuationSetting, SettingBinding::rounded, 0.5f, noCommand, noText, {} },
        };

        // The layout is returned by value and only passed to the base class constructor, so
        // nothing here keeps a copy.
        return l;
    }
} // namespace

// The base class is built first and creates every control from the table. Only after that can the
// members fetch them. The type each controlAs asks for matches the makeControl type of that row in
// the table: mySlider1 for reference, zdk::mySlider2 for integration, zdk::mySlider for hold and
// return, and juce::Slider for the rest.
BackPanel::BackPanel()
    : zdk::SettingsFace (ppmSettingsFaceLayout()),
      referenceKnob (controlAs<mySlider1> (referenceRow)),
      integrationKnob (controlAs<zdk::mySlider2> (integrationRow)),
      holdTimeKnob (controlAs<zdk::mySlider> (holdTimeRow)),
      returnKnob (controlAs<zdk::mySlider> (returnRow)),
      overReferenceKnob (controlAs<juce::Slider> (overReferenceRow)),
      overCountKnob (controlAs<juce::Slider> (overCountRow)),
      midSwitch (controlAs<juce::Slider> (midRow)),
      referenceText (text (referenceRow)),
      integrationText (text (integrationRow)),
      holdText (text (holdTimeRow)),
      returnText (text (returnRow))
{
}
} // namespace ketta
