#pragma once

#include "OrloSharedSettings.h"

/** The single-meter VU edition's settings: the VU settings without the mid
    attenuation (one needle meters no mid/side), with the same stored widths and
    derivations. This library holds its own set, shared by every single-meter VU
    instance in the host process and by nothing else: a stereo VU instance in the
    same process keeps its own. The values come only from the registry key the
    stereo VU edition writes; this edition reads it (zdk::loadRegistrySettings and
    zdk::readRegistrySetting with the layout below) and never writes it. */
namespace orlom
{
orlo::SharedSettings& sharedSettings() noexcept;

/** The seven settings of the stereo VU's key, panel indices 2..8, loaded in the
    stereo edition's order without the mid attenuation. This edition's setting
    indices 0..6 are type, reference, integration, backlight, hold time, over
    count and over reference (layout.settingIndexOf gives them from the VU set's). */
inline constexpr zdk::SettingsLayout layout { zdk::registryKeys::vuSettings, orlo::storedSettingRows, orlo::numSettings,
                                              orlo::midAttenuationSetting, 2 };

static_assert (layout.numSettings() == 7 && layout.settingIndexOf (orlo::backlightSetting) == 3);

/** The stored value of this edition's setting index 0..6 (double values narrowed;
    the hold time comes back quantised); 0 for any other index. */
float getSharedSetting (int settingIndex) noexcept;
} // namespace orlom
