/*
 * Builds the PPM meter face layout and passes it to zdk::MeterFace. The layout has the PPM law,
 * the two dials and the left/right and mid/side backgrounds.
 */
#include "FrontPanel.h"

#include "KettaImages.h"
#include "KettaLooks.h"

namespace ketta
{
namespace
{
    zdk::MeterFaceLayout ppmMeterFaceLayout()
    {
        zdk::MeterFaceLayout l;
        l.law = &ppmMeterLaw();
        // The two dials share one vertical origin and take the left and right horizontal origins
        // from stereoDialOriginX.
        l.meters = { { { zdk::stereoDialOriginX[0], zdk::stereoDialOriginY }, zdk::ppmDialA },
                     { { zdk::stereoDialOriginX[1], zdk::stereoDialOriginY }, zdk::ppmDialB } };
        l.backgroundLR = { KettaImages::ppm_meter_background_lr_png, KettaImages::ppm_meter_background_lr_pngSize };
        l.backgroundMS = { KettaImages::ppm_meter_background_ms_png, KettaImages::ppm_meter_background_ms_pngSize };
        return l;
    }
} // namespace

FrontPanel::FrontPanel()
    : zdk::MeterFace (ppmMeterFaceLayout())
{
}
} // namespace ketta
