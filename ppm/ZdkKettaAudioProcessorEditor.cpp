/*
 * Ties the stereo PPM window core to its processor. The configuration sets the tick, the two
 * parameter indices and what happens on opening. The setting hooks the core calls are passed to
 * the processor or read from the process-wide settings, so a change made in the window reaches
 * every instance.
 */
#include "ZdkKettaAudioProcessorEditor.h"

#include "KettaSharedSettings.h"

namespace
{
zdk::MeterEditor::Configuration ppmWindowConfiguration()
{
    zdk::MeterEditor::Configuration c;
    c.tickMilliseconds = ZdkKettaAudioProcessorEditor::tickMilliseconds;
    c.holdParameter = ZdkKettaAudioProcessor::holdParameter;
    c.lrmsParameter = ZdkKettaAudioProcessor::lrmsParameter;
    c.lastMeterRepaintedFirst = true;
    c.repaintSettingsAfterCommand = true;
    c.applyControlsOnOpening = true;
    c.zeroMetersOnOpening = false;
    return c;
}
} // namespace

ZdkKettaAudioProcessorEditor::ZdkKettaAudioProcessorEditor (ZdkKettaAudioProcessor& p, Clock clockToUse)
    : zdk::MeterEditor (p, p.getMeterDisplay(), ppmWindowConfiguration(), std::move (clockToUse)),
      ppmProcessor (p)
{
    // The raw pointers are taken before open receives ownership, so the editor can still reach
    // both faces afterwards.
    auto front = std::make_unique<ketta::FrontPanel>();
    auto back = std::make_unique<ketta::BackPanel>();
    frontPanel = front.get();
    backPanel = back.get();
    open (std::move (front), std::move (back));
}

float ZdkKettaAudioProcessorEditor::storedSetting (int setting) const
{
    return ppmProcessor.getSharedSetting (setting);
}

void ZdkKettaAudioProcessorEditor::storeSetting (float value, int setting)
{
    ppmProcessor.setSharedSetting (value, setting);
}

juce::String ZdkKettaAudioProcessorEditor::settingText (int textIndex) const
{
    return ppmProcessor.getSettingText (textIndex);
}

double ZdkKettaAudioProcessorEditor::overCountThreshold() const
{
    // Read straight from the process-wide settings, not through the processor.
    return ketta::sharedSettings().overCountThreshold.get();
}

void ZdkKettaAudioProcessorEditor::saveSettings()
{
    ketta::saveSharedSettings();
}
