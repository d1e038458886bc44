#pragma once

#include "ArtworkCanvas.h"

namespace zdk::art
{
enum class MeterCaptions
{
    leftRight,
    midSide
};

juce::Image makeStereoMeterBackground (MeterCaptions captions);
juce::Image makeStereoSettingsBackground();
juce::Image makeSingleMeterBackground();
juce::Image makeSingleVersionBackground();

/** Where the M switch sits on the settings face: its frames carry that part of it. */
constexpr int mSwitchX = 215;
constexpr int mSwitchY = 125;
} // namespace zdk::art
