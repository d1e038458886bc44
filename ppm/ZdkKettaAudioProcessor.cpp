#include "ZdkKettaAudioProcessor.h"

#include "HoldMode.h"
#include "KettaSharedSettings.h"
#include "ProcessorSupport.h"

#include <cmath>
#include <limits>

namespace
{
constexpr const char* stateTag = "ZDKKETTAsettings";

// The input high-pass removes DC and rumble below the meter's range.
constexpr double inputHighPassHz = 4.0;
constexpr double inputHighPassQ = 0.5;

// Added and taken away again after every update of a level: a decaying value
// becomes exactly 0 once it falls below the offset's resolution instead of
// sinking into the slow denormal range.
constexpr double flushOffset = 1.0e-14;

inline double flushed (double v) noexcept { return (v + flushOffset) - flushOffset; }

/** The over threshold on the gained (reference-relative) value. */
double overThreshold (double overReferenceMode, double inputGain) noexcept
{
    if (overReferenceMode < 0.25)
        return 2.5556419010641385;            // 10^(8.15/20): 8.15 dB above the reference level
    if (overReferenceMode < 0.5)
        return inputGain * 0.7071;            // an input at -3 dBFS
    if (overReferenceMode < 0.75)
        return inputGain * 0.8912509381337456; // an input at -1 dBFS
    return inputGain;                         // an input at 0 dBFS
}

/** The first instance of the process reads the registry; an instance constructed
    at the same time waits and then finds the values loaded. */
zdk::OncePerProcess sharedSettingsLoaded;
} // namespace

ZdkKettaAudioProcessor::ZdkKettaAudioProcessor()
    : inputFilterA (constructionRate, zdk::FilterType::HighPass, inputHighPassHz, inputHighPassQ, 0.0),
      inputFilterB (constructionRate, zdk::FilterType::HighPass, inputHighPassHz, inputHighPassQ, 0.0)
{
    sharedSettingsLoaded.run ([this] { loadSharedSettings(); });

    lrmsParam = 0.0;
    lrmsMode = 0.0;
    holdParam = 0.0f;
    holdMode = 0.0f;

    for (auto& m : meters)
        m.holdMax = restartedHoldMax;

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
    inputFilterA.setSampleRate (hostRate);
    inputFilterB.setSampleRate (hostRate);
    preparedRate = sampleRate;
    deriveBallistics();
}

void ZdkKettaAudioProcessor::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());

    for (auto* f : { &inputFilterA, &inputFilterB })
    {
        f->reset();
        f->design();
    }

    for (auto& m : meters)
    {
        m.level = 0.0;
        m.holdLevel = 0.0;
        m.overCounter = 0.0;
    }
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

    if (holdRestartPending.load (std::memory_order_relaxed) && holdRestartPending.exchange (false))
        restartHolds();

    const auto& s = ketta::sharedSettings();

    if (s.timesGeneration.load (std::memory_order_acquire) != ballisticsGeneration)
        deriveBallistics();

    for (auto& m : meters)
    {
        m.prevLevel = (float) m.level;
        m.prevHold = (float) m.holdLevel;
    }

    const auto rate = getSampleRate();
    blockDuration = zdk::isUsableRate (rate) ? (double) ((float) n / (float) rate) : 0.0;
    blockStartTime = juce::Time::getMillisecondCounter() * 0.001;

    if (numIn == 0 || n == 0)
        return;

    // The settings are read once per block: a change made during a block takes
    // effect with the next one.
    const auto inputGain = s.inputGain.get();
    const auto threshold = overThreshold (s.overReferenceMode, inputGain);
    const auto overCount = s.overCountThreshold.get();
    const auto midAttenuation = s.midAttenuation.get();
    const auto midScale = midAttenuation >= 0.6 ? 0.5f : (midAttenuation >= 0.3 ? 0.708f : 1.0f);
    const auto midSide = lrmsParam.get() > 0.5;
    const auto attack = ballistics.attackCoef;
    const auto release = ballistics.releaseCoef;
    const auto holdSamples = ballistics.holdSamples;

    const auto* in0 = buffer.getReadPointer (0);
    // A single input (the {1, 1} and {1, 2} configurations) meters channel 0 on both
    // meters; only with two inputs is there a channel 1 to read.
    const auto* in1 = numIn >= 2 ? buffer.getReadPointer (1) : nullptr;

    Meter a = meters[0], b = meters[1];
    Meter* meter[2] = { &a, &b };

    for (int i = 0; i < n; ++i)
    {
        const auto x0 = (float) inputFilterA.tick (zdk::meterableSample (in0[i]));
        const auto x1 = in1 != nullptr ? (float) inputFilterB.tick (zdk::meterableSample (in1[i])) : x0;

        float signal[2] = { x0, x1 };

        if (midSide)
        {
            signal[0] = (x0 + x1) * midScale;
            signal[1] = x0 - x1;
        }

        for (int m = 0; m < 2; ++m)
        {
            auto& meterState = *meter[m];
            const auto in = (double) (float) (std::abs (signal[m]) * inputGain);

            // Overs: consecutive samples at or above the threshold. A run shorter
            // than the over count is forgotten at the first sample below it; a
            // complete run stays until the editor takes it.
            if (in >= threshold)
                meterState.overCounter += 1.0;
            else if (meterState.overCounter < overCount)
                meterState.overCounter = 0.0;

            // Ballistics: a one-pole rise towards a higher input, a one-pole fall
            // towards a lower one.
            const auto coefficient = in > meterState.level ? attack : release;
            meterState.level = flushed (meterState.level + (in - meterState.level) * coefficient);

            // Peak hold: the held value follows every new peak, waits for the hold
            // time, then falls at the return rate.
            if (meterState.level > meterState.holdLevel)
            {
                meterState.holdLevel = meterState.level;
                meterState.holdCounter = 0;
            }

            if ((double) meterState.holdCounter >= holdSamples)
                meterState.holdLevel = meterState.holdLevel + (0.0 - meterState.holdLevel) * release;

            meterState.holdLevel = flushed (meterState.holdLevel);

            if (meterState.holdCounter < std::numeric_limits<std::int32_t>::max())
                ++meterState.holdCounter;
        }
    }

    for (int m = 0; m < 2; ++m)
    {
        meters[m].level = meter[m]->level;
        meters[m].holdLevel = meter[m]->holdLevel;
        meters[m].holdCounter = meter[m]->holdCounter;
        meters[m].overCounter = meter[m]->overCounter;
    }
}

//==============================================================================

juce::AudioProcessorEditor* ZdkKettaAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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
        case holdParameter: return zdk::holdModeText (holdMode);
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
        setHoldParameter (x);
    }
    else if (index == lrmsParameter)
    {
        lrmsParam = (double) x;
        lrmsMode = (double) (int) ((double) x + 0.5);
    }
}

void ZdkKettaAudioProcessor::setHoldParameter (float x) noexcept
{
    holdParam = x;
    const auto mode = zdk::holdModeForParameter (x);
    holdMode = mode;

    // Off and On start the holds again from the current levels; Infinity keeps
    // the maximum it shows. The hold values belong to the audio thread: change
    // them here only when no block runs, otherwise let the next block do it.
    if (mode == (float) zdk::HoldMode::infinity)
        return;

    const juce::ScopedTryLock lock (getCallbackLock());

    if (lock.isLocked())
    {
        holdRestartPending = false;
        restartHolds();
    }
    else
    {
        holdRestartPending = true;
    }
}

void ZdkKettaAudioProcessor::restartHolds() noexcept
{
    for (auto& m : meters)
    {
        m.holdCounter = 0;
        m.holdLevel = m.level;
        m.holdMax = m.level;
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

//==============================================================================
float ZdkKettaAudioProcessor::getDisplayLevel (int meterIndex, float c)
{
    auto& m = meters[meterIndex & 1];
    // A rising level is shown at once; a falling one glides along the line from
    // the block-start value.
    m.displayLevel = m.level > m.prevLevel ? (float) m.level
                                           : (float) ((double) ((1.0f - c) * m.prevLevel) + c * m.level);
    return m.displayLevel;
}

float ZdkKettaAudioProcessor::getDisplayHold (int meterIndex, float c)
{
    auto& m = meters[meterIndex & 1];
    m.displayHold = m.holdLevel > m.prevHold ? (float) m.holdLevel
                                             : (float) ((double) ((1.0f - c) * m.prevHold) + c * m.holdLevel);

    if (holdMode.get() != (float) zdk::HoldMode::infinity)
        return m.displayHold;

    if (m.displayHold > m.holdMax)
    {
        m.holdMax = m.displayHold;
        return m.displayHold;
    }

    m.displayHold = (float) m.holdMax;
    return m.displayHold;
}

void ZdkKettaAudioProcessor::resetHoldDisplays()
{
    restartHolds();
}
