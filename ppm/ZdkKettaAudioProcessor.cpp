#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaAudioProcessorEditor.h"

#include "HoldMode.h"
#include "MeterBlocks.h"
#include "KettaSharedSettings.h"
#include "ProcessorSupport.h"

namespace
{

/** The first instance of the process reads the registry; an instance constructed
    at the same time waits and then finds the values loaded. */
zdk::OncePerProcess sharedSettingsLoaded;

/** The held maxima start restarted; both meters behave alike. */
constexpr zdk::DisplayRules displayRules { zdk::restartedHoldMax, -1, false };
} // namespace

ZdkKettaAudioProcessor::ZdkKettaAudioProcessor()
    : zdk::MeterProcessor ("ZDKKETTAsettings", { { "hold", holdParameter }, { "LRMS", lrmsParameter } }),
      display (meters, getCallbackLock(), displayRules)
{
    sharedSettingsLoaded.run ([this] { loadSharedSettings(); });

    lrmsParam = 0.0;
    lrmsMode = 0.0;
    holdParam = 0.0f;

    ballistics.derive (ketta::sharedSettings());
}

ZdkKettaAudioProcessor::~ZdkKettaAudioProcessor()
{
    ketta::saveSharedSettings();
}

//==============================================================================
const juce::String ZdkKettaAudioProcessor::getName() const { return "ZDK KETTA"; }

void ZdkKettaAudioProcessor::prepareMetering (double hostRate, double sampleRate)
{
    inputFilters.setSampleRate (hostRate);
    ballistics.prepare (sampleRate, ketta::sharedSettings());
}

void ZdkKettaAudioProcessor::releaseMetering()
{
    inputFilters.reset();

    for (auto& m : meters)
        m.clear();
}

void ZdkKettaAudioProcessor::meterBlock (const float* const (&inputs)[2], int numInputs, int n) noexcept
{
    const auto& s = ketta::sharedSettings();
    ballistics.follow (s);

    display.beginBlock (n, getSampleRate());

    if (numInputs == 0 || n == 0)
        return;

    // The settings are read once per block: a change made during a block takes
    // effect with the next one. A single input (the {1, 1} and {1, 2}
    // configurations) meters channel 0 on both meters.
    const auto inputGain = s.inputGain.get();
    zdk::PpmMeterKernel* const needles[2] = { &meters[0], &meters[1] };
    zdk::meterStereoPpm (inputFilters, needles, inputs, numInputs, n, ballistics.blockSettings (s, inputGain), inputGain,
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
void ZdkKettaAudioProcessor::setSharedSetting (float value, int settingIndex)
{
    auto& s = ketta::sharedSettings();

    if (ketta::storeSetting (s, settingIndex, value))
        ballistics.followNowIfIdle (s, getCallbackLock());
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
    // Every value is read before the first is applied.
    for (const auto& [settingIndex, value] : zdk::loadRegistrySettings (ketta::stereoLayout))
        setSharedSetting (value, settingIndex);
}

