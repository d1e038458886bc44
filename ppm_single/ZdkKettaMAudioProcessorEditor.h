#pragma once

#include "SingleMeterEditor.h"
#include "ZdkKettaMAudioProcessor.h"

/** The single PPM window: the single-meter editor core with a half-width meter
    face of one PPM meter, its back face with the version text and a 30 ms tick.
    The hold needle shows whenever the processor's hold mode is not Off. */
class ZdkKettaMAudioProcessorEditor : public zdk::SingleMeterEditor
{
public:
    /** clock: seconds on the processor's block time base (tests inject their own). */
    explicit ZdkKettaMAudioProcessorEditor (ZdkKettaMAudioProcessor&, Clock clock = zdk::millisecondClockSeconds);

    static constexpr int tickMilliseconds = 30;

    /** The PPM needle law with this edition's LED strip. */
    static const zdk::NeedleMeterLaw& meterLaw();

protected:
    void loadSharedSettings() override;
    double overCountThreshold() const override;

private:
    ZdkKettaMAudioProcessor& ppmProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkKettaMAudioProcessorEditor)
};
