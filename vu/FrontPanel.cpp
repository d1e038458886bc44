/*
 * Lays out the VU meter face with the VU meter law, one VU dial per stereo dial origin, and the
 * L/R, M/S and backlight pictures, then hands that layout to the shared MeterFace base.
 */
#include "FrontPanel.h"

#include "OrloImages.h"

namespace orlo
{
namespace
{
    zdk::MeterFaceLayout vuMeterFaceLayout()
    {
        zdk::MeterFaceLayout l;
        l.law = &zdk::vuMeterLaw();

        for (const auto x : zdk::stereoDialOriginX)
            l.meters.push_back ({ { x, zdk::stereoDialOriginY }, zdk::vuDial });

        l.backgroundLR = { OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize };
        l.backgroundMS = { OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize };
        l.backlightStrip = { OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize };
        return l;
    }
} // namespace

FrontPanel::FrontPanel()
    : zdk::MeterFace (vuMeterFaceLayout())
{
}
} // namespace orlo
