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
    frontPanel = front.get();
    backPanel = back.get();
    open (std::move (front), std::move (back));
}

float ZdkOrloAudioProcessorEditor::storedSetting (int setting) const
{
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

void ZdkOrloAudioProcessorEditor::fineKnobPushed (const zdk::SettingControl& control)
{
    // A time changed in another instance: this instance's filters follow it.
    if (control.setting == orlo::integrationSetting)
        vuProcessor.updateBallistics();
}

void ZdkOrloAudioProcessorEditor::controlsPushed()
{
    // The button shows type B above 0.5, while the meter runs type B from 0.5 on;
    // a retune follows the meter's own rule, so the filters always match the
    // calibration processBlock applies.
    const auto storedType = storedSetting (orlo::meterTypeSetting);

    if ((storedType >= 0.5f ? 1.0f : 0.0f) != vuProcessor.lastMeterType.get())
        vuProcessor.updateBallistics();
}
