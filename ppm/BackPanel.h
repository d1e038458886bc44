#pragma once

#include "KettaLooks.h"
#include "SettingsFace.h"

namespace ketta
{
/** The settings face of the stereo PPM window: the shared settings face built from
    the PPM's table (reference, integration, hold and return knobs with their
    texts, over reference, over count and the M switch), with each control also
    reachable by its name. */
class BackPanel : public zdk::SettingsFace
{
public:
    /** Command ids posted to the parent: the panel index of the setting the knob stores. */
    enum Command
    {
        referenceCommand = 3,
        integrationCommand = 4,
        holdTimeCommand = 5,
        returnCommand = 6
    };

    /** The rows of the table, in the order the controls are created. */
    enum Row
    {
        referenceRow,
        integrationRow,
        holdTimeRow,
        returnRow,
        overReferenceRow,
        overCountRow,
        midRow,
        numRows
    };

    BackPanel();

    static constexpr int width = 540, height = 167;

    mySlider1* const referenceKnob;
    zdk::mySlider2* const integrationKnob;
    zdk::mySlider* const holdTimeKnob;
    zdk::mySlider* const returnKnob;
    juce::Slider* const overReferenceKnob;
    juce::Slider* const overCountKnob;
    juce::Slider* const midSwitch;
    juce::String& referenceText;
    juce::String& integrationText;
    juce::String& holdText;
    juce::String& returnText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
} // namespace ketta
