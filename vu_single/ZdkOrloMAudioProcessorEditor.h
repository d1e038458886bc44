#pragma once

#include "SingleMeterEditor.h"
#include "ZdkOrloMAudioProcessor.h"

/** The single VU window: the single-meter editor core with a half-width meter face
    of one VU meter, its version face, a 20 ms tick and the backlight: the lit dial
    that the stereo VU's backlight setting chooses is drawn behind the needle. The
    hold needle shows whenever the Hold parameter stands for Infinity or On. */
class ZdkOrloMAudioProcessorEditor : public zdk::SingleMeterEditor
{
public:
    /** clock: seconds on the processor's block time base (tests inject their own). */
    explicit ZdkOrloMAudioProcessorEditor (ZdkOrloMAudioProcessor&, Clock clock = zdk::millisecondClockSeconds);

    static constexpr int tickMilliseconds = 20;

protected:
    void loadSharedSettings() override;
    double overCountThreshold() const override;
    float storedSetting (int setting) const override;

private:
    ZdkOrloMAudioProcessor& vuProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloMAudioProcessorEditor)
};
