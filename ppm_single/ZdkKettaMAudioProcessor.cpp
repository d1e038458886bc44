/*
 * Ties the single PPM processor to this library's process-wide settings. Construction and
 * loadSharedSettings read the registry values and store each one through setSharedSetting.
 * prepareMetering sets the filter and ballistics rates, and meterBlock meters input channel 0 with
 * coefficients that are refreshed from the shared settings at the start of each block.
 */
#include "ZdkKettaMAudioProcessor.h"

#include "ZdkKettaMAudioProcessorEditor.h"

#include "KettaMSharedSettings.h"
#include "MeterBlocks.h"

namespace
{
/** The held maximum starts at 0. */
const ZdkKettaMAudioProcessor::Identity kettaM { "ZDK KETTAM", "ZDKKETTAMsettings", "", { 0.0, -1, false } };
} // namespace

ZdkKettaMAudioProcessor::ZdkKettaMAudioProcessor()
    : SingleMeterProcessor (kettaM)
{
    // Every instance reads the stereo PPM's values; its coefficients follow at the
    // construction rate until the host prepares it.
    applySharedSettings (zdk::loadRegistrySettings (kettam::layout));
    ballistics.derive (kettam::sharedSettings());
}

// This edition never writes the registry.
ZdkKettaMAudioProcessor::~ZdkKettaMAudioProcessor() = default;

juce::AudioProcessorEditor* ZdkKettaMAudioProcessor::createEditor()
{
    return new ZdkKettaMAudioProcessorEditor (*this);
}

//==============================================================================
void ZdkKettaMAudioProcessor::prepareMetering (double hostRate, double sampleRate)
{
    // The high-pass runs at hostRate while the ballistics use sampleRate, the two rates the base
    // class passes in.
    inputFilters.setSampleRate (hostRate);
    ballistics.prepare (sampleRate, kettam::sharedSettings());
}

void ZdkKettaMAudioProcessor::releaseMetering()
{
    inputFilters.reset();
    // Only meter 0 is cleared, because it is the only meter that meterBlock feeds.
    meters[0].clear();
}

void ZdkKettaMAudioProcessor::meterBlock (const float* const (&inputs)[2], int numInputs, int n) noexcept
{
    const auto& s = kettam::sharedSettings();
    // Following before beginBlock lets a time changed by another instance reach this block.
    ballistics.follow (s);

    display.beginBlock (n, getSampleRate());

    // beginBlock still runs for an empty block or a block with no inputs, so only the metering
    // itself is skipped.
    if (numInputs == 0 || n == 0)
        return;

    // Channel 0 alone; the settings are read once per block.
    const auto inputGain = s.inputGain.get();
    zdk::meterSinglePpm (inputFilters, meters[0], inputs[0], n, ballistics.blockSettings (s, inputGain), inputGain);
}

//==============================================================================
void ZdkKettaMAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    auto& s = kettam::sharedSettings();

    // Only a setting that storeSetting reports as changed reaches followNowIfIdle, which is handed
    // the callback lock.
    if (ketta::storeSetting (s, kettam::layout.wholeSetIndex (settingIndex), value))
        ballistics.followNowIfIdle (s, getCallbackLock());
}

void ZdkKettaMAudioProcessor::loadSharedSettings()
{
    applySharedSettings (zdk::loadRegistrySettings (kettam::layout));
}

void ZdkKettaMAudioProcessor::applySharedSettings (const zdk::LoadedSettings& loaded)
{
    // Each loaded index is a setting index, which setSharedSetting maps through the layout.
    for (const auto& [settingIndex, value] : loaded)
        setSharedSetting (value, settingIndex);
}
