#include "ZdkOrloAudioProcessor.h"

#include "ZdkOrloAudioProcessorEditor.h"

#include "HoldMode.h"
#include "MeterBlocks.h"
#include "OrloSharedSettings.h"
#include "ProcessorSupport.h"

#include <cmath>

namespace
{
constexpr double constructionRate = 44100.0;

/** The first instance of the process reads the registry; an instance constructed
    at the same time waits and then finds the values loaded. */
zdk::OncePerProcess sharedSettingsLoaded;

/** Setting Hold restarts both held maxima, whatever mode it chooses; meter B drops
    a maximum outside (-0.05, 3). */
constexpr zdk::DisplayRules displayRules { 0.0, 1, true };
} // namespace

ZdkOrloAudioProcessor::ZdkOrloAudioProcessor()
    : zdk::MeterProcessor ("ZDKORLOsettings", { { "hold", holdParameter }, { "LRMS", lrmsParameter } }),
      display (meters, getCallbackLock(), displayRules)
{
    sharedSettingsLoaded.run ([this] { loadSharedSettings(); });

    lrmsParam = 0.0f;
    holdParam = 0.0f;

    // Defined until the host prepares us.
    const auto& s = orlo::sharedSettings();
    holdSamples = (float) (s.holdMs * 0.001 * constructionRate);
    holdDecay = 1.0 - std::pow (0.0625, 1.0 / (s.integrationMs * constructionRate * 0.001));
}

ZdkOrloAudioProcessor::~ZdkOrloAudioProcessor()
{
    orlo::saveSharedSettings();
}

//==============================================================================
const juce::String ZdkOrloAudioProcessor::getName() const { return "ZDK ORLO"; }

void ZdkOrloAudioProcessor::prepareToPlay (double sampleRate, int)
{
    if (! zdk::isUsableRate (sampleRate))
        return;

    const auto limitedRate = juce::jlimit (22050.0, 192000.0, sampleRate);
    const auto hostRate = zdk::isUsableRate (getSampleRate()) ? getSampleRate() : sampleRate;

    {
        const juce::ScopedLock lock (getCallbackLock());
        for (auto& m : meters)
            m.setSampleRate (hostRate);
    }

    updateBallistics();

    const juce::ScopedLock lock (getCallbackLock());
    inputFilters.setSampleRate (hostRate);

    const auto& s = orlo::sharedSettings();
    holdSamples = (float) (s.holdMs * 0.001 * sampleRate);
    // After the hold time the hold value falls by 24 dB in one integration time.
    holdDecay = 1.0 - std::pow (0.0625, 1.0 / (s.integrationMs * limitedRate * 0.001));
}

void ZdkOrloAudioProcessor::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());

    for (auto& m : meters)
        m.reset();

    inputFilters.reset();
}

void ZdkOrloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    zdk::routeChannels (buffer, numIn, numOut);
    display.beginBlock (n, getSampleRate());

    if (retunePending.exchange (false, std::memory_order_acquire))
        retuneBallistics();

    if (numIn == 0 || n == 0)
        return;

    // The settings are read once per block: a change made during a block takes
    // effect with the next one.
    const auto& s = orlo::sharedSettings();
    const auto inputGain = s.inputGain.get();
    const zdk::VuBlockSettings settings { zdk::vuCalibration (s.meterType), inputGain,
                                          zdk::overThreshold (s.overReferenceMode, inputGain, zdk::vuReferenceOverLevel),
                                          s.overCountThreshold, holdSamples, holdDecay };

    zdk::VuMeterKernel* const needles[2] = { &meters[0], &meters[1] };
    const float* const inputs[2] = { buffer.getReadPointer (0), buffer.getReadPointer (numIn >= 2 ? 1 : 0) };
    zdk::meterStereoVu (inputFilters, needles, inputs, juce::jmin (numIn, 2), n, settings,
                        lrmsParam.get() > 0.5f, zdk::midScale (s.midAttenuation.get()));
}

void ZdkOrloAudioProcessor::updateBallistics()
{
    // Never wait for the audio thread: retune now when no block is running,
    // otherwise let the next block retune before it runs the filters.
    const juce::ScopedTryLock lock (getCallbackLock());

    if (lock.isLocked())
        retuneBallistics();
    else
        retunePending.store (true, std::memory_order_release);
}

void ZdkOrloAudioProcessor::retuneBallistics() noexcept
{
    const auto& s = orlo::sharedSettings();
    const auto typeA = s.meterType.get() < 0.5f;
    lastMeterType = typeA ? 0.0f : 1.0f;

    for (auto& m : meters)
        m.tune (zdk::VuTuning::forType (typeA, s.integrationMs.get()));
}

//==============================================================================

juce::AudioProcessorEditor* ZdkOrloAudioProcessor::createEditor()
{
    return new ZdkOrloAudioProcessorEditor (*this);
}

//==============================================================================
int ZdkOrloAudioProcessor::getNumParameters() { return numParameters; }

const juce::String ZdkOrloAudioProcessor::getParameterName (int index)
{
    switch (index)
    {
        case lrmsParameter: return " LR/MS ";
        case holdParameter: return "Hold";
        default:            return " ";
    }
}

float ZdkOrloAudioProcessor::getParameter (int index)
{
    switch (index)
    {
        case lrmsParameter: return lrmsParam;
        case holdParameter: return holdParam;
        default:            return 0.0f;
    }
}

const juce::String ZdkOrloAudioProcessor::getParameterText (int index)
{
    switch (index)
    {
        // The text reads MS from 0.5 on, while the meters switch above 0.5.
        case lrmsParameter: return lrmsParam.get() >= 0.5f ? " MS " : " LR ";
        case holdParameter: return zdk::holdModeText (display.getHoldMode());
        default:            return " ";
    }
}

void ZdkOrloAudioProcessor::setParameter (int index, float newValue)
{
    float x;

    if (! zdk::screenParameterValue (newValue, x))
        return;

    if (index == lrmsParameter)
        lrmsParam = x;
    else if (index == holdParameter)
        setHoldParameter (x);
}

void ZdkOrloAudioProcessor::setHoldParameter (float x) noexcept
{
    holdParam = x;
    display.setHoldMode (zdk::holdModeForParameter (x));
}

//==============================================================================
void ZdkOrloAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    if (orlo::storeSetting (orlo::sharedSettings(), settingIndex, value))
        updateBallistics();
}

float ZdkOrloAudioProcessor::getSharedSetting (int panelIndex) const
{
    return orlo::storedSetting (orlo::sharedSettings(), panelIndex);
}

juce::String ZdkOrloAudioProcessor::getSettingText (int panelIndex) const
{
    return orlo::settingText (orlo::sharedSettings(), panelIndex);
}

void ZdkOrloAudioProcessor::loadSharedSettings()
{
    for (auto panelIndex : orlo::storageOrder)
        if (auto* row = orlo::registryRow (panelIndex))
            setSharedSetting (zdk::loadRegistrySetting (zdk::registryKeys::vuSettings, *row),
                              panelIndex - orlo::panelIndexOffset);
}

