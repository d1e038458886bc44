#include "ZdkOrloMAudioProcessor.h"

#include "ZdkOrloMAudioProcessorEditor.h"

#include "MeterBlocks.h"
#include "OrloMSharedSettings.h"

namespace
{
/** The held maximum starts at 0; choosing Infinity again keeps the maximum shown,
    and the one needle has no range check. */
const ZdkOrloMAudioProcessor::Identity orloM { "ZDK ORLOM", "ZDKORLOMsettings", " ", { 0.0, -1, false } };
} // namespace

ZdkOrloMAudioProcessor::ZdkOrloMAudioProcessor()
    : SingleMeterProcessor (orloM)
{
    // Every instance reads the stereo VU's values; what it derives from them is
    // defined at 44100 Hz until the host prepares it.
    applySharedSettings (zdk::loadRegistrySettings (orlom::layout));
    ballistics.derive (orlom::sharedSettings(), meters);
}

// This edition never writes the registry.
ZdkOrloMAudioProcessor::~ZdkOrloMAudioProcessor() = default;

juce::AudioProcessorEditor* ZdkOrloMAudioProcessor::createEditor()
{
    return new ZdkOrloMAudioProcessorEditor (*this);
}

//==============================================================================
void ZdkOrloMAudioProcessor::prepareMetering (double hostRate, double sampleRate)
{
    meters[0].setSampleRate (hostRate);
    ballistics.prepare (sampleRate, orlom::sharedSettings(), meters);
    inputFilters.setSampleRate (hostRate);
}

void ZdkOrloMAudioProcessor::releaseMetering()
{
    meters[0].reset();
    inputFilters.reset();
}

void ZdkOrloMAudioProcessor::meterBlock (const float* const (&inputs)[2], int numInputs, int n) noexcept
{
    const auto& s = orlom::sharedSettings();
    ballistics.follow (s, meters);

    display.beginBlock (n, getSampleRate());

    if (numInputs == 0 || n == 0)
        return;

    // Both inputs are averaged; a single one (the {1, 1} and {1, 2} configurations)
    // is metered alone. The settings are read once per block, and the hold falls
    // with this instance's single-precision decay.
    zdk::meterSingleVu (inputFilters, meters[0], inputs, numInputs, n, ballistics.blockSettings (s));
}

//==============================================================================
void ZdkOrloMAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    auto& s = orlom::sharedSettings();

    if (orlo::storeSetting (s, orlom::layout.wholeSetIndex (settingIndex), value))
        ballistics.followNowIfIdle (s, meters, getCallbackLock());
}

bool ZdkOrloMAudioProcessor::loadSharedSettings()
{
    applySharedSettings (zdk::loadRegistrySettings (orlom::layout));
    return true;
}

void ZdkOrloMAudioProcessor::applySharedSettings (const zdk::LoadedSettings& loaded)
{
    for (const auto& [settingIndex, value] : loaded)
        setSharedSetting (value, settingIndex);
}
