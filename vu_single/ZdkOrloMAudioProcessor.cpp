#include "ZdkOrloMAudioProcessor.h"

#include "ZdkOrloMAudioProcessorEditor.h"

#include "MeterBlocks.h"
#include "OrloMSharedSettings.h"

namespace
{
constexpr double constructionRate = 44100.0;

/** The held maximum starts at 0; choosing Infinity again keeps the maximum shown,
    and the one needle has no range check. */
const ZdkOrloMAudioProcessor::Identity orloM { "ZDK ORLOM", "ZDKORLOMsettings", " ", { 0.0, -1, false } };
} // namespace

ZdkOrloMAudioProcessor::ZdkOrloMAudioProcessor()
    : SingleMeterProcessor (orloM)
{
    // Every instance reads the stereo VU's values. Setting the integration tunes
    // the ballistics with the meter type held at that moment; prepareToPlay tunes
    // them again before the first block.
    applySharedSettings (zdk::loadRegistrySettings (orlom::layout));

    // Defined until the host prepares us.
    const auto& s = orlom::sharedSettings();
    holdSamples = (float) orlo::holdSamplesAt (s, constructionRate);
    holdDecay = (float) orlo::holdDecayAt (s, constructionRate);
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
    retuneBallistics();
    inputFilters.setSampleRate (hostRate);

    const auto& s = orlom::sharedSettings();
    holdSamples = (float) orlo::holdSamplesAt (s, sampleRate);
    holdDecay = (float) orlo::holdDecayAt (s, sampleRate);
}

void ZdkOrloMAudioProcessor::releaseMetering()
{
    meters[0].reset();
    inputFilters.reset();
}

void ZdkOrloMAudioProcessor::meterBlock (const float* const (&inputs)[2], int numInputs, int n) noexcept
{
    display.beginBlock (n, getSampleRate());
    retune.runPending ([this] { retuneBallistics(); });

    if (numInputs == 0 || n == 0)
        return;

    // Both inputs are averaged; a single one (the {1, 1} and {1, 2} configurations)
    // is metered alone. The settings are read once per block, and the hold falls
    // with this instance's single-precision decay.
    const auto settings = orlo::blockSettings (orlom::sharedSettings(), holdSamples, (double) holdDecay);
    zdk::meterSingleVu (inputFilters, meters[0], inputs, numInputs, n, settings);
}

void ZdkOrloMAudioProcessor::updateBallistics()
{
    retune.request (getCallbackLock(), [this] { retuneBallistics(); });
}

void ZdkOrloMAudioProcessor::retuneBallistics() noexcept
{
    meters[0].tune (orlo::ballisticsTuning (orlom::sharedSettings()));
}

//==============================================================================
void ZdkOrloMAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    if (orlo::storeSetting (orlom::sharedSettings(), orlom::layout.wholeSetIndex (settingIndex), value))
        updateBallistics();
}

bool ZdkOrloMAudioProcessor::loadSharedSettings()
{
    applySharedSettings (zdk::loadRegistrySettings (orlom::layout));
    // The meter type was loaded after the integration: tune for both.
    updateBallistics();
    return true;
}

void ZdkOrloMAudioProcessor::applySharedSettings (const zdk::LoadedSettings& loaded)
{
    for (const auto& [settingIndex, value] : loaded)
        setSharedSetting (value, settingIndex);
}
