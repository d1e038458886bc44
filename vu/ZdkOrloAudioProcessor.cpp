#include "ZdkOrloAudioProcessor.h"

#include "ZdkOrloAudioProcessorEditor.h"

#include "HoldMode.h"
#include "MeterBlocks.h"
#include "OrloSharedSettings.h"
#include "ProcessorSupport.h"

namespace
{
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

    // Defined until the host prepares us: tuned at 44100 Hz for the settings now.
    ballistics.derive (orlo::sharedSettings(), meters);
}

ZdkOrloAudioProcessor::~ZdkOrloAudioProcessor()
{
    orlo::saveSharedSettings();
}

//==============================================================================
const juce::String ZdkOrloAudioProcessor::getName() const { return "ZDK ORLO"; }

void ZdkOrloAudioProcessor::prepareMetering (double hostRate, double sampleRate)
{
    for (auto& m : meters)
        m.setSampleRate (hostRate);

    ballistics.prepare (sampleRate, orlo::sharedSettings(), meters);
    inputFilters.setSampleRate (hostRate);
}

void ZdkOrloAudioProcessor::releaseMetering()
{
    for (auto& m : meters)
        m.reset();

    inputFilters.reset();
}

void ZdkOrloAudioProcessor::meterBlock (const float* const (&inputs)[2], int numInputs, int n) noexcept
{
    const auto& s = orlo::sharedSettings();
    ballistics.follow (s, meters);

    display.beginBlock (n, getSampleRate());

    if (numInputs == 0 || n == 0)
        return;

    // The settings are read once per block: a change made during a block takes
    // effect with the next one.
    zdk::VuMeterKernel* const needles[2] = { &meters[0], &meters[1] };
    zdk::meterStereoVu (inputFilters, needles, inputs, numInputs, n, ballistics.blockSettings (s),
                        lrmsParam.get() > 0.5f, zdk::midScale (s.midAttenuation.get()));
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
    auto& s = orlo::sharedSettings();

    if (orlo::storeSetting (s, settingIndex, value))
        ballistics.followNowIfIdle (s, meters, getCallbackLock());
}

float ZdkOrloAudioProcessor::getSharedSetting (int panelIndex) const
{
    return orlo::storedSetting (orlo::sharedSettings(), panelIndex - orlo::panelIndexOffset);
}

juce::String ZdkOrloAudioProcessor::getSettingText (int panelIndex) const
{
    return orlo::settingText (orlo::sharedSettings(), panelIndex);
}

void ZdkOrloAudioProcessor::loadSharedSettings()
{
    // Every value is read before the first is applied: applying may retune.
    for (const auto& [settingIndex, value] : zdk::loadRegistrySettings (orlo::stereoLayout))
        setSharedSetting (value, settingIndex);
}

