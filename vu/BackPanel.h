#pragma once

#include "SettingsFace.h"

namespace orlo
{
/** The settings face of the stereo VU window: the shared settings face built from
    the VU's table (six knobs, the M switch, the meter type button and the value
    texts), with each control also reachable by its name. */
class BackPanel : public zdk::SettingsFace
{
public:
    /** Command ids posted to the parent: the panel index of the setting the knob stores. */
    enum Command
    {
        referenceCommand = 5,
        integrationCommand = 6,
        holdTimeCommand = 8
    };

    /** The rows of the table, in the order the controls are created. */
    enum Row
    {
        backlightRow,
        integrationRow,
        referenceRow,
        meterTypeRow,
        midRow,
        holdTimeRow,
        overReferenceRow,
        overCountRow,
        numRows
    };

    BackPanel();

    static constexpr int width = 540, height = 167;

    juce::Slider* const backlightKnob;
    zdk::mySlider* const integrationKnob;
    zdk::mySlider1* const referenceKnob;
    juce::ToggleButton* const meterTypeButton;
    juce::Slider* const midSwitch;
    zdk::myholdSlider* const holdTimeKnob;
    juce::Slider* const overReferenceKnob;
    juce::Slider* const overCountKnob;
    juce::String& integrationText;
    juce::String& referenceText;
    juce::String& holdText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
} // namespace orlo
