#pragma once

#include "KettaSharedSettings.h"

/** The single-meter PPM edition's settings: the PPM settings without the mid
    attenuation (one needle meters no mid/side), with the stereo PPM's formulas and
    correction tables. This library holds its own set, shared by every single-meter
    PPM instance in the host process and by nothing else: a stereo PPM instance in
    the same process keeps its own. The values come only from the registry key the
    stereo PPM edition writes; this edition reads it (zdk::loadRegistrySettings and
    zdk::readRegistrySetting with the layout below) and never writes it. Its
    midAttenuation field stays unused. */
namespace kettam
{
ketta::SharedSettings& sharedSettings() noexcept;

/** The six settings of the stereo PPM's key, setting indices 0..5 as the stereo
    edition numbers them (reference, integration, hold time, return time, over
    count, over reference), panel indices 2..7, loaded in the stereo order. */
inline constexpr zdk::SettingsLayout layout { zdk::registryKeys::ppmSettings, ketta::storedSettingRows, ketta::numSettings,
                                              ketta::midAttenuationSetting, 2 };

static_assert (layout.numSettings() == 6 && layout.wholeSetIndex (5) == ketta::overReferenceSetting);
} // namespace kettam
