#pragma once

#include "BackPanel.h"
#include "FrontPanel.h"
#include "MeterEditor.h"
#include "ZdkKettaAudioProcessor.h"

/** The stereo PPM window: the meter editor core with the PPM's faces and a 30 ms
    tick. Opening it applies the controls once, so the host parameters take the
    positions the controls show. */
class ZdkKettaAudioProcessorEditor : public zdk::MeterEditor
{
public:
    /** clock: seconds on the processor's block time base (tests inject their own). */
    explicit ZdkKettaAudioProcessorEditor (ZdkKettaAudioProcessor&, Clock clock = zdk::millisecondClockSeconds);

    static constexpr int tickMilliseconds = 30;

    /** The two faces, owned by the editor core. */
    ketta::FrontPanel* frontPanel = nullptr;
    ketta::BackPanel* backPanel = nullptr;

protected:
    float storedSetting (int setting) const override;
    void storeSetting (float value, int setting) override;
    juce::String settingText (int textIndex) const override;
    double overCountThreshold() const override;
    void saveSettings() override;

private:
    ZdkKettaAudioProcessor& ppmProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkKettaAudioProcessorEditor)
};
