/*
 * Builds the stereo PPM's needle law and the look of its M switch from the edition's embedded
 * images.
 */
#include "KettaLooks.h"

#include "KettaImages.h"

namespace ketta
{
const zdk::NeedleMeterLaw& ppmMeterLaw()
{
    // Built once, on the first call, and every caller gets the same law.
    static const auto law = makePpmMeterLaw (KettaImages::ppm_led_strip_png, (size_t) KettaImages::ppm_led_strip_pngSize);
    return law;
}

SliderMidAttenLook::SliderMidAttenLook()
    : zdk::SwitchStripLook (KettaImages::ppm_mid_switch_strip_png, (size_t) KettaImages::ppm_mid_switch_strip_pngSize,
                            70, 67, { 0, 1, 2 }, Placement::topLeft)
{
}
} // namespace ketta
