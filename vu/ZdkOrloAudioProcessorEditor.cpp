/*
 * Wires the stereo VU processor into the shared meter editor core. The configuration gives the
 * core the tick, both host parameter indices and the backlight setting. The constructor hands both
 * faces to the core. The overrides pass setting reads, writes and texts to the processor, and take
 * the over-count threshold and saving from the process-wide settings.
 */
#include "ZdkOrloAudioProcessorEditor.h"

#include "OrloSharedSettings.h"

namespace
{
zdk::MeterEditor::Configuration vuWindowConfiguration()
{
    zdk::MeterEditor::Configuration c;
    c.tickMilliseconds = ZdkOrloAudioProcessorEditor::tickMilliseconds;
    c.holdParameter = ZdkOrloAudioProcessor::holdParameter;
    c.lrmsParameter = ZdkOrloAudioProcessor::lrmsParameter;
    c.backlightSetting = orlo::backlightSetting;
    return c;
}
} // namespace

ZdkOrloAudioProcessorEditor::ZdkOrloAudioProcessorEditor (ZdkOrloAudioProcessor& p, Clock clockToUse)
    : zdk::MeterEditor (p, p.getMeterDisplay(), vuWindowConfiguration(), std::move (clockToUse)),
      vuProcessor (p)
{
    auto front = std::make_unique<orlo::FrontPanel>();
    auto back = std::make_unique<orlo::BackPanel>();
    // The raw pointers are taken before the move, because the move leaves front and back empty.
    frontPanel = front.get();
    backPanel = back.get();
    open (std::move (front), std::move (back));
}

float ZdkOrloAudioProcessorEditor::storedSetting (int setting) const
{
    // getSharedSetting subtracts panelIndexOffset again, so this reads the stored value of setting
    // index setting.
    return vuProcessor.getSharedSetting (setting + orlo::panelIndexOffset);
}

void ZdkOrloAudioProcessorEditor::storeSetting (float value, int setting)
{
    vuProcessor.setSharedSetting (value, setting);
}

juce::String ZdkOrloAudioProcessorEditor::settingText (int textIndex) const
{
    return vuProcessor.getSettingText (textIndex);
}

double ZdkOrloAudioProcessorEditor::overCountThreshold() const
{
    return orlo::sharedSettings().overCountThreshold.get();
}

void ZdkOrloAudioProcessorEditor::saveSettings()
{
    orlo::saveSharedSettings();
}
