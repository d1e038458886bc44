#include "ZdkOrloAudioProcessor.h"

#include "ZdkOrloAudioProcessorEditor.h"

#include "HoldMode.h"
#include "OrloSharedSettings.h"
#include "ProcessorSupport.h"

#include <cmath>

namespace
{
constexpr const char* stateTag = "ZDKORLOsettings";

// The ballistics pairs start at the default integration time until the settings
// tune them; the input high-pass removes DC and rumble below the meter's range.
constexpr double initialBallisticsHz = 1.5003750937734435; // 1 / 0.6665 s
constexpr double initialBallisticsQ = 0.53;
constexpr double inputHighPassHz = 4.0;
constexpr double inputHighPassQ = 0.5;
constexpr double constructionRate = 44100.0;

/** The first instance of the process reads the registry; an instance constructed
    at the same time waits and then finds the values loaded. */
zdk::OncePerProcess sharedSettingsLoaded;
} // namespace

ZdkOrloAudioProcessor::ZdkOrloAudioProcessor()
    : attackFilterA (constructionRate, zdk::FilterType::LowPass, initialBallisticsHz, initialBallisticsQ, 0.0),
      attackFilterB (constructionRate, zdk::FilterType::LowPass, initialBallisticsHz, initialBallisticsQ, 0.0),
      releaseFilterA (constructionRate, zdk::FilterType::LowPass, initialBallisticsHz, initialBallisticsQ, 0.0),
      releaseFilterB (constructionRate, zdk::FilterType::LowPass, initialBallisticsHz, initialBallisticsQ, 0.0),
      inputFilterA (constructionRate, zdk::FilterType::HighPass, inputHighPassHz, inputHighPassQ, 0.0),
      inputFilterB (constructionRate, zdk::FilterType::HighPass, inputHighPassHz, inputHighPassQ, 0.0)
{
    sharedSettingsLoaded.run ([this] { loadSharedSettings(); });

    lrmsParam = 0.0f;
    holdParam = 0.0f;
    holdMode = 0.0f;

    for (auto& m : meters)
    {
        m.level = 0.0f;
        m.holdLevel = 0.0f;
        m.holdCounter = 0.0f;
        m.holdMax = 0.0;
        m.overCounter = 0.0;
    }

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
        attackFilterA.setSampleRate (hostRate);
        attackFilterB.setSampleRate (hostRate);
        releaseFilterA.setSampleRate (hostRate);
        releaseFilterB.setSampleRate (hostRate);
    }

    updateBallistics();

    const juce::ScopedLock lock (getCallbackLock());
    inputFilterA.setSampleRate (hostRate);
    inputFilterB.setSampleRate (hostRate);

    const auto& s = orlo::sharedSettings();
    holdSamples = (float) (s.holdMs * 0.001 * sampleRate);
    // After the hold time the hold value falls by 24 dB in one integration time.
    holdDecay = 1.0 - std::pow (0.0625, 1.0 / (s.integrationMs * limitedRate * 0.001));
}

void ZdkOrloAudioProcessor::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());

    for (auto* f : { &attackFilterA, &attackFilterB, &releaseFilterA, &releaseFilterB, &inputFilterA, &inputFilterB })
    {
        f->reset();
        f->design();
    }

    for (auto& m : meters)
    {
        m.level = 0.0f;
        m.holdLevel = 0.0f;
        m.holdCounter = 0.0f;
        m.overCounter = 0.0;
    }
}

void ZdkOrloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    zdk::routeChannels (buffer, numIn, numOut);

    for (auto& m : meters)
    {
        m.prevLevel = m.level;
        m.prevHold = m.holdLevel;
    }

    const auto rate = getSampleRate();
    blockDuration = zdk::isUsableRate (rate) ? n / rate : 0.0;
    blockStartTime = juce::Time::getMillisecondCounter() * 0.001;

    if (retunePending.exchange (false, std::memory_order_acquire))
        retuneBallistics();

    if (numIn == 0 || n == 0)
        return;

    const auto* in0 = buffer.getReadPointer (0);
    const auto* in1 = numIn >= 2 ? buffer.getReadPointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const auto a = (float) inputFilterA.tick (zdk::meterableSample (in0[i]));
        const auto b = in1 != nullptr ? (float) inputFilterB.tick (zdk::meterableSample (in1[i])) : a;
        meterSample (a, b);
    }
}

void ZdkOrloAudioProcessor::meterSample (float a, float b) noexcept
{
    const auto& s = orlo::sharedSettings();
    const auto inputGain = s.inputGain.get();
    const auto typeB = s.meterType.get() >= 0.5f;

    float signalA = a, signalB = b;

    if (lrmsParam.get() > 0.5f)
    {
        const double mid = s.midAttenuation.get();
        const auto k = mid >= 0.6 ? 0.5f : (mid >= 0.3 ? 0.708f : 1.0f);
        signalA = (a + b) * k;
        signalB = a - b;
    }

    const float rectified[2] = { std::abs (signalA), std::abs (signalB) };

    // Ballistics: the attack filter rises, the release filter falls, and both
    // continue from one shared history so the needle never jumps when they swap.
    // The constants scale a sine's rectified mean to its RMS and calibrate the
    // meter type's needle to 0 VU at the reference level.
    const auto calibration = typeB ? 1.096 : 1.114;
    zdk::BiquadFilter* attack[2] = { &attackFilterA, &attackFilterB };
    zdk::BiquadFilter* release[2] = { &releaseFilterA, &releaseFilterB };

    for (int m = 0; m < 2; ++m)
    {
        auto& meter = meters[m];
        const auto in = (double) rectified[m] * 1.4142136 * calibration * inputGain * 0.8 * 1.033;

        auto& running = in > meter.level ? *attack[m] : *release[m];
        auto& other = in > meter.level ? *release[m] : *attack[m];
        meter.level = (float) running.tickBiquad (in);
        other.copyStateFrom (running);
    }

    // Overs: consecutive samples at or above the threshold. A run shorter than the
    // over count is forgotten at the first sample below it; a complete run stays.
    const auto mode = s.overReferenceMode.get();
    const auto threshold = mode < 0.25 ? 2.51188643150958 // +8 dB above the reference
                         : mode < 0.5  ? inputGain * 0.7071 // -3 dBFS
                         : mode < 0.75 ? inputGain * 0.8912509381337456 // -1 dBFS
                                       : inputGain; // 0 dBFS
    const auto overCount = s.overCountThreshold.get();

    for (int m = 0; m < 2; ++m)
    {
        auto& meter = meters[m];
        const auto v = (float) (rectified[m] * inputGain);

        if (v >= threshold)
            meter.overCounter += 1.0;
        else if (meter.overCounter < overCount)
            meter.overCounter = 0.0;
    }

    // Peak hold: the held value follows every new peak, waits for the hold time,
    // then falls towards zero.
    for (auto& meter : meters)
    {
        if (meter.level >= meter.holdLevel)
        {
            meter.holdLevel = meter.level;
            meter.holdCounter = 0.0f;
        }

        if (meter.holdCounter >= holdSamples)
            meter.holdLevel = (float) (meter.holdLevel + (0.0 - meter.holdLevel) * holdDecay);

        meter.holdCounter += 1.0f;
    }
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
    const auto t = s.integrationMs.get();
    const auto typeA = s.meterType.get() < 0.5f;

    const auto attackHz = (typeA ? 857.6 : 804.0) / t;
    const auto attackQ = typeA ? 0.57 : 0.5;
    const auto releaseHz = (typeA ? 536.0 : 469.0) / t;
    const auto releaseQ = typeA ? 0.68 : 0.8972;

    lastMeterType = typeA ? 0.0f : 1.0f;

    for (auto* f : { &attackFilterA, &releaseFilterA, &attackFilterB, &releaseFilterB })
    {
        const auto isAttack = f == &attackFilterA || f == &attackFilterB;
        f->setQ (isAttack ? attackQ : releaseQ);
        f->setFrequency (isAttack ? attackHz : releaseHz);
        f->design();
    }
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
        case holdParameter: return zdk::holdModeText (holdMode);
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

    for (auto& m : meters)
        m.holdMax = restartedHoldMax;

    holdMode = zdk::holdModeForParameter (x);
}

//==============================================================================
void ZdkOrloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    zdk::writeParameterState (destData, stateTag, { { "hold", holdParam.get() }, { "LRMS", lrmsParam.get() } });
}

void ZdkOrloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Values are applied as the host would set the parameters, so a reopened
    // project runs the hold mode it was saved with.
    zdk::readParameterState (data, sizeInBytes, stateTag, { { "hold", holdParameter }, { "LRMS", lrmsParameter } },
                             [this] (int index, float value) { setParameter (index, value); });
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

//==============================================================================
float ZdkOrloAudioProcessor::getDisplayLevel (int meterIndex, float c)
{
    auto& m = meters[meterIndex & 1];
    // A rising level is shown at once; a falling one glides along the line from
    // the previous block's value.
    m.displayLevel = m.level > m.prevLevel ? m.level : (1.0f - c) * m.prevLevel + c * m.level;
    return m.displayLevel;
}

float ZdkOrloAudioProcessor::getDisplayHold (int meterIndex, float c)
{
    auto& m = meters[meterIndex & 1];
    const auto v = m.holdLevel > m.prevHold ? m.holdLevel : (1.0f - c) * m.prevHold + c * m.holdLevel;
    m.displayHold = v;

    if (holdMode.get() != 1.0f)
        return v;

    if (meterIndex == 1)
    {
        const auto held = m.holdMax.get();
        if (! (held > restartedHoldMax && held < 3.0))
            m.holdMax = restartedHoldMax;
    }

    if (m.holdMax.get() < v)
    {
        m.holdMax = (double) v;
        return v;
    }

    m.displayHold = (float) m.holdMax.get();
    return m.displayHold;
}

void ZdkOrloAudioProcessor::resetHoldDisplays (float c)
{
    if (holdMode.get() != 1.0f)
        return;

    for (int meterIndex : { 1, 0 })
    {
        auto& m = meters[meterIndex];

        if (m.holdMax.get() != restartedHoldMax)
            m.holdMax = (double) getDisplayLevel (meterIndex, c);
    }

    for (auto& m : meters)
    {
        m.holdCounter = 0.0f;
        m.holdLevel = (float) m.holdMax.get();
    }
}
