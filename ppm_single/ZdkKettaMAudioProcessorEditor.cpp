/*
 * Builds the single PPM window on the shared single-meter editor: a fixed window configuration, a
 * meter face and a version face drawn from this library's embedded images, and two hooks that
 * reload the settings and read the over threshold from the library-wide set. One poll-role object
 * in this file is passed to every editor of this class.
 */
#include "ZdkKettaMAudioProcessorEditor.h"

#include "KettaMImages.h"
#include "KettaMSharedSettings.h"
#include "KettaMeterLaw.h"

namespace
{
zdk::MeterEditor::Configuration singlePpmWindowConfiguration()
{
    zdk::MeterEditor::Configuration c;
    c.tickMilliseconds = ZdkKettaMAudioProcessorEditor::tickMilliseconds;
    c.holdParameter = ZdkKettaMAudioProcessor::holdParameter;
    // -1 because this single meter has no LR/MS parameter.
    c.lrmsParameter = -1;
    c.applyControlsOnOpening = true;
    c.zeroMetersOnOpening = false;
    c.settingsFaceDestroyedFirst = true;
    return c;
}

/** The meter face: the PPM dial, its meter laid out as the stereo face's meter A. */
zdk::MeterFaceLayout meterFaceLayout()
{
    return zdk::singleMeterFaceLayout (ZdkKettaMAudioProcessorEditor::meterLaw(), zdk::ppmDialA,
                                       { KettaMImages::ppm_single_meter_background_png,
                                         KettaMImages::ppm_single_meter_background_pngSize });
}

/** The back face, which takes the keyboard focus when shown. */
zdk::SettingsFaceLayout versionFaceLayout()
{
    // The box 82, 84, 110, 14 is the same box the artwork tool's preview prints the version text
    // into.
    return zdk::versionFaceLayout ({ KettaMImages::ppm_single_version_background_png,
                                     KettaMImages::ppm_single_version_background_pngSize },
                                   { 82, 84, 110, 14 }, true);
}

/** The polling role of this library's editors. */
zdk::RegistryPollRole editorsPollRole;
} // namespace

const zdk::NeedleMeterLaw& ZdkKettaMAudioProcessorEditor::meterLaw()
{
    // Built on the first call and then shared by every editor; the strip size is cast to size_t
    // for the law.
    static const auto law = ketta::makePpmMeterLaw (KettaMImages::ppm_led_strip_png,
                                                    (size_t) KettaMImages::ppm_led_strip_pngSize);
    return law;
}

ZdkKettaMAudioProcessorEditor::ZdkKettaMAudioProcessorEditor (ZdkKettaMAudioProcessor& p, Clock clockToUse)
    : zdk::SingleMeterEditor (p, p.getMeterDisplay(), singlePpmWindowConfiguration(), std::move (clockToUse), editorsPollRole),
      ppmProcessor (p)
{
    openFaces (meterFaceLayout(), versionFaceLayout());
}

void ZdkKettaMAudioProcessorEditor::loadSharedSettings()
{
    ppmProcessor.loadSharedSettings();
}

double ZdkKettaMAudioProcessorEditor::overCountThreshold() const
{
    // Read from the library-wide settings, so every window of this library sees the same
    // threshold.
    return kettam::sharedSettings().overCountThreshold.get();
}
