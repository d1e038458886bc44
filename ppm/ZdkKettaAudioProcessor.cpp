#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaAudioProcessorEditor.h"

#include "HoldMode.h"
#include "MeterBlocks.h"
#include "KettaSharedSettings.h"
#include "ProcessorSupport.h"

#include <cmath>
#include <limits>

namespace
{
constexpr const char* stateTag = "ZDKKETTAsettings";

/** The first instance of the process reads the registry; an instance constructed
    at the same time waits and then finds the values loaded. */
zdk::OncePerProcess sharedSettingsLoaded;

/** The held maxima start restarted; both meters behave alike. */
constexpr zdk::DisplayRules displayRules { zdk::restartedHoldMax, -1, false };
} // namespace

ZdkKettaAudioProcessor::ZdkKettaAudioProcessor()
    : display (meters, getCallbackLock(), displayRules)
{
    sharedSettingsLoaded.run ([this] { loadSharedSettings(); });

    lrmsParam = 0.0;
    lrmsMode = 0.0;
    holdParam = 0.0f;

    deriveBallistics();
}

ZdkKettaAudioProcessor::~ZdkKettaAudioProcessor()
{
    ketta::saveSharedSettings();
}

//==============================================================================
const juce::String ZdkKettaAudioProcessor::getName() const { return "ZDK KETTA"; }

void ZdkKettaAudioProcessor::prepareToPlay (double sampleRate, int)
{
    if (! zdk::isUsableRate (sampleRate))
        return;

    const auto hostRate = zdk::isUsableRate (getSampleRate()) ? getSampleRate() : sampleRate;

    const juce::ScopedLock lock (getCallbackLock());
    inputFilters.setSampleRate (hostRate);
    preparedRate = sampleRate;
    deriveBallistics();
}

void ZdkKettaAudioProcessor::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());

    inputFilters.reset();

    for (auto& m : meters)
        m.clear();
}

void ZdkKettaAudioProcessor::deriveBallistics() noexcept
{
    const auto& s = ketta::sharedSettings();
    // Read the generation first: the times read after it are at least that new,
    // and a change made meanwhile shows as a newer generation at the next block.
    const auto generation = s.timesGeneration.load (std::memory_order_acquire);

    ballistics.attackCoef = ketta::attackCoefficient (s.integrationMs, preparedRate);
    ballistics.releaseCoef = ketta::releaseCoefficient (s.returnMs, preparedRate);
    ballistics.holdSamples = ketta::holdLengthInSamples (s.holdMs, preparedRate);
    ballisticsGeneration = generation;
}

void ZdkKettaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    zdk::routeChannels (buffer, numIn, numOut);

    const auto& s = ketta::sharedSettings();

    if (s.timesGeneration.load (std::memory_order_acquire) != ballisticsGeneration)
        deriveBallistics();

    display.beginBlock (n, getSampleRate());

    if (numIn == 0 || n == 0)
        return;

    // The settings are read once per block: a change made during a block takes
    // effect with the next one.
    const auto inputGain = s.inputGain.get();
    const zdk::PpmBlockSettings settings { zdk::overThreshold (s.overReferenceMode, inputGain, zdk::ppmReferenceOverLevel),
                                           s.overCountThreshold, ballistics.attackCoef, ballistics.releaseCoef,
                                           ballistics.holdSamples };

    // A single input (the {1, 1} and {1, 2} configurations) meters channel 0 on both
    // meters; only with two inputs is there a channel 1 to read.
    zdk::PpmMeterKernel* const needles[2] = { &meters[0], &meters[1] };
    const float* const inputs[2] = { buffer.getReadPointer (0), buffer.getReadPointer (numIn >= 2 ? 1 : 0) };
    zdk::meterStereoPpm (inputFilters, needles, inputs, juce::jmin (numIn, 2), n, settings, inputGain,
                         lrmsParam.get() > 0.5, zdk::midScale (s.midAttenuation.get()));
}

//==============================================================================

juce::AudioProcessorEditor* ZdkKettaAudioProcessor::createEditor()
{
    return new ZdkKettaAudioProcessorEditor (*this);
}

//==============================================================================
int ZdkKettaAudioProcessor::getNumParameters() { return numParameters; }

const juce::String ZdkKettaAudioProcessor::getParameterName (int index)
{
    switch (index)
    {
        case holdParameter: return "Hold";
        case lrmsParameter: return " LR/MS ";
        default:            return {};
    }
}

float ZdkKettaAudioProcessor::getParameter (int index)
{
    switch (index)
    {
        case holdParameter: return holdParam;
        case lrmsParameter: return (float) lrmsParam.get();
        default:            return 0.0f;
    }
}

const juce::String ZdkKettaAudioProcessor::getParameterText (int index)
{
    switch (index)
    {
        case holdParameter: return zdk::holdModeText (display.getHoldMode());
        // The text reads MS from 0.5 on, while the meters switch above 0.5.
        case lrmsParameter: return lrmsMode.get() >= 0.5 ? " MS " : " LR ";
        default:            return {};
    }
}

void ZdkKettaAudioProcessor::setParameter (int index, float newValue)
{
    float x;

    if (! zdk::screenParameterValue (newValue, x))
        return;

    if (index == holdParameter)
    {
        holdParam = x;
        // Off and On start the holds again from the current levels; Infinity keeps
        // the maximum it shows.
        display.setHoldMode (zdk::holdModeForParameter (x));
    }
    else if (index == lrmsParameter)
    {
        lrmsParam = (double) x;
        lrmsMode = (double) (int) ((double) x + 0.5);
    }
}

//==============================================================================
void ZdkKettaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    zdk::writeParameterState (destData, stateTag, { { "hold", holdParam.get() }, { "LRMS", lrmsParam.get() } });
}

void ZdkKettaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Values are applied as the host would set the parameters, so a reopened
    // project runs the hold mode and the LR/MS choice it was saved with.
    zdk::readParameterState (data, sizeInBytes, stateTag, { { "hold", holdParameter }, { "LRMS", lrmsParameter } },
                             [this] (int index, float value) { setParameter (index, value); });
}

//==============================================================================
void ZdkKettaAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    ketta::storeSetting (ketta::sharedSettings(), settingIndex, value);

    if (settingIndex == ketta::integrationSetting || settingIndex == ketta::holdTimeSetting
        || settingIndex == ketta::returnTimeSetting)
    {
        // Never wait for the audio thread: when a block is running, the next one
        // sees the new generation of the times and derives them itself.
        const juce::ScopedTryLock lock (getCallbackLock());

        if (lock.isLocked())
            deriveBallistics();
    }
}

float ZdkKettaAudioProcessor::getSharedSetting (int settingIndex) const
{
    return ketta::storedSetting (ketta::sharedSettings(), settingIndex);
}

juce::String ZdkKettaAudioProcessor::getSettingText (int panelIndex) const
{
    return ketta::settingText (ketta::sharedSettings(), panelIndex);
}

void ZdkKettaAudioProcessor::loadSharedSettings()
{
    for (const auto& row : ketta::storedSettingRows)
        setSharedSetting (zdk::loadRegistrySetting (zdk::registryKeys::ppmSettings, row.registry), row.setting);
}

