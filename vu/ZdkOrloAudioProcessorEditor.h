#pragma once

#include "BackPanel.h"
#include "FrontPanel.h"
#include "MeterEditor.h"
#include "ZdkOrloAudioProcessor.h"

/** The stereo VU window: the meter editor core with the VU's faces, a 20 ms tick,
    and what the VU adds: the backlight face drawn into the meter face. The
    processors follow a changed meter type or integration time themselves. */
class ZdkOrloAudioProcessorEditor : public zdk::MeterEditor
{
public:
    /** clock: seconds on the processor's block time base (tests inject their own). */
    explicit ZdkOrloAudioProcessorEditor (ZdkOrloAudioProcessor&, Clock clock = zdk::millisecondClockSeconds);

    static constexpr int tickMilliseconds = 20;

    /** The two faces, owned by the editor core. */
    orlo::FrontPanel* frontPanel = nullptr;
    orlo::BackPanel* backPanel = nullptr;

protected:
    float storedSetting (int setting) const override;
    void storeSetting (float value, int setting) override;
    juce::String settingText (int textIndex) const override;
    double overCountThreshold() const override;
    void saveSettings() override;

private:
    ZdkOrloAudioProcessor& vuProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloAudioProcessorEditor)
};
