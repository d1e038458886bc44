#pragma once

#include "COldVuMeter2.h"

#include <cstddef>

namespace ketta
{
/** The PPM needle law on the shared needle meter, for both PPM editions:
    logarithmic, 3.75 degrees per dB between the stops at 150 and 30 degrees,
    values kept within 0.16 .. 32, a cream needle and a red hold needle, the over
    LED drawn over the needles at the dial's top right from the edition's own LED
    strip, and the editor writing showHold itself. */
zdk::NeedleMeterLaw makePpmMeterLaw (const void* ledPngData, size_t ledPngSize);
} // namespace ketta
