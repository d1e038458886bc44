/*
 * Builds the single VU window on the single-meter editor core. The configuration gives one hold
 * parameter and no LR/MS parameter, applies the controls and zeroes the meters on opening, and
 * lets the hold needle follow the parameter. The constructor opens the meter face and the version
 * face. The overrides reload the settings through the processor and read the threshold and stored
 * values from this library's own set.
 */
#include "ZdkOrloMAudioProcessorEditor.h"

#include "OrloMImages.h"
#include "OrloMSharedSettings.h"

namespace
{
zdk::MeterEditor::Configuration singleVuWindowConfiguration()
{
    zdk::MeterEditor::Configuration c;
    c.tickMilliseconds = ZdkOrloMAudioProcessorEditor::tickMilliseconds;
    c.holdParameter = ZdkOrloMAudioProcessor::holdParameter;
    c.lrmsParameter = -1;
    c.applyControlsOnOpening = true;
    c.zeroMetersOnOpening = true;
    // The core gets this edition's index of the backlight setting, which the static_assert in
    // OrloMSharedSettings.h fixes at 3, not the stereo set's index.
    c.backlightSetting = orlom::layout.settingIndexOf (orlo::backlightSetting);
    c.holdNeedleFollowsParameter = true;
    return c;
}

/** The meter face: the VU dial, lit by the backlight strip's chosen face. */
zdk::MeterFaceLayout meterFaceLayout()
{
    return zdk::singleMeterFaceLayout (zdk::vuMeterLaw(), zdk::vuDial,
                                       { OrloMImages::single_meter_background_png, OrloMImages::single_meter_background_pngSize },
                                       { OrloMImages::backlight_strip_png, OrloMImages::backlight_strip_pngSize });
}

zdk::SettingsFaceLayout versionFaceLayout()
{
    return zdk::versionFaceLayout ({ OrloMImages::single_version_background_png, OrloMImages::single_version_background_pngSize },
                                   { 84, 84, 110, 14 }, false);
}

/** The polling role of this library's editors. */
zdk::RegistryPollRole editorsPollRole;
} // namespace

ZdkOrloMAudioProcessorEditor::ZdkOrloMAudioProcessorEditor (ZdkOrloMAudioProcessor& p, Clock clockToUse)
    : zdk::SingleMeterEditor (p, p.getMeterDisplay(), singleVuWindowConfiguration(), std::move (clockToUse), editorsPollRole),
      vuProcessor (p)
{
    openFaces (meterFaceLayout(), versionFaceLayout());
}

void ZdkOrloMAudioProcessorEditor::loadSharedSettings()
{
    vuProcessor.loadSharedSettings();
}

double ZdkOrloMAudioProcessorEditor::overCountThreshold() const
{
    return orlom::sharedSettings().overCountThreshold.get();
}

float ZdkOrloMAudioProcessorEditor::storedSetting (int setting) const
{
    // The setting is this edition's index 0..6; any other index reads 0.
    return orlom::getSharedSetting (setting);
}
