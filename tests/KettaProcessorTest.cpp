// The stereo PPM processor measured on signals: ballistics, hold, overs, channel
// handling, parameters, state and display operations. Expected values come from
// the meter's definitions computed here, or from measurements on the output.

#include "KettaTestSupport.h"

#include <KettaSharedSettings.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <thread>

namespace
{
using namespace ketta::testing;

using ProcessorTest = KettaFixture;

/** Samples from the start of a step until the reading first reaches 99 % of its
    height, and from the end of the step until it has fallen by the factor 16. */
struct StepTimes
{
    int rise = -1;
    int fall = -1;
};

StepTimes measureStep (ZdkKettaAudioProcessor& p, double integrationSamples, double returnSamples)
{
    p.releaseResources();

    // A step whose height reads 1.0 on the meter's scale. Its first and last
    // samples are half as high: that takes the near-DC content out of switching
    // it on and off, which would otherwise leave the input high-pass ringing for
    // tens of milliseconds. Each half sample counts as half a sample of the step.
    const auto amplitude = 1.0 / ketta::sharedSettings().inputGain.get();
    const auto riseLength = (int) (integrationSamples * 6.0) + 200;
    const auto fallLength = (int) returnSamples + 200;
    const auto step = alternating (amplitude, 0, riseLength);
    const Signal softStep = [&] (int ch, int i)
    {
        return i == 0 || i == riseLength - 1 ? 0.5f * step (ch, i) : step (ch, i);
    };

    std::vector<double> levels;
    runSamples (p, softStep, riseLength + fallLength, [&] (int) { levels.push_back (p.meters[0].level); });

    StepTimes times;
    const auto height = levels[(size_t) riseLength - 2];

    for (int i = 0; i < riseLength && times.rise < 0; ++i)
        if (levels[(size_t) i] >= 0.99 * height)
            times.rise = i + 1;

    for (int i = riseLength - 1; i < (int) levels.size() && times.fall < 0; ++i)
        if (levels[(size_t) i] <= height / 16.0)
            times.fall = i + 2 - riseLength;

    return times;
}

//==============================================================================
struct TimesCase
{
    double rate;
    float integration, returnTime;
    int integrationStep, returnStep; // the dial steps these select
};

void PrintTo (const TimesCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, integration " << c.integration << ", return " << c.returnTime;
}

class StepTimesTest : public KettaFixture, public ::testing::WithParamInterface<TimesCase> {};

TEST_P (StepTimesTest, RiseTakesTheIntegrationTimeAndFallTheReturnTime)
{
    const auto& c = GetParam();
    ZdkKettaAudioProcessor p;
    prepare (p, c.rate);
    p.setSharedSetting (c.integration, ketta::integrationSetting);
    p.setSharedSetting (c.returnTime, ketta::returnTimeSetting);

    const auto integrationSamples = samplesOf (integrationMsOfStep (c.integrationStep), c.rate);
    const auto returnSamples = samplesOf (holdMsOfStep (c.returnStep), c.rate);
    const auto times = measureStep (p, integrationSamples, returnSamples);

    std::printf ("    %.0f Hz: 99 %% rise in %d samples (integration %.2f), 24.1 dB fall in %d samples (return %.2f)\n",
                 c.rate, times.rise, integrationSamples, times.fall, returnSamples);

    // Within two samples: the half samples and the rounding up to whole samples
    // each account for up to one.
    EXPECT_NEAR (times.rise, integrationSamples, 2.0);
    EXPECT_NEAR (times.fall, returnSamples, 2.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, StepTimesTest,
                          ::testing::Values (TimesCase { 44100.0, 0.52f, 0.5f, 41, 40 },
                                             TimesCase { 48000.0, 0.52f, 0.5f, 41, 40 },
                                             TimesCase { 96000.0, 0.52f, 0.5f, 41, 40 },
                                             TimesCase { 44100.0, 1.0f, 0.0f, 80, 0 },
                                             TimesCase { 48000.0, 0.25f, 0.25f, 20, 20 },
                                             TimesCase { 96000.0, 0.75f, 0.9125f, 60, 73 }),
                          [] (const ::testing::TestParamInfo<TimesCase>& testInfo)
                          {
                              const auto& c = testInfo.param;
                              return std::to_string ((int) c.rate) + "Hz_integrationStep" + std::to_string (c.integrationStep)
                                     + "_returnStep" + std::to_string (c.returnStep);
                          });

//==============================================================================
// PPM readings of tone bursts, against the one-pole law worked out here on the
// rectified tone, and against the meter's promise that a step reaches 99 % in
// the integration time.

/** The highest reading of a tone of the given length (or of a steady tone: the
    highest reading in its last 20 ms), by the one-pole law. */
double predictedReading (double frequency, double rate, double amplitude, int length, int total,
                         double integrationMs, double returnMs, double inputGain)
{
    const auto attack = 1.0 - std::pow (0.01, 1.0 / samplesOf (integrationMs, rate));
    const auto release = 1.0 - std::pow (0.0625, 1.0 / samplesOf (returnMs, rate));
    const auto window = (int) (0.02 * rate);
    double level = 0.0, highest = 0.0;

    for (int i = 0; i < total; ++i)
    {
        const auto x = i < length ? std::abs (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate)) : 0.0;
        const auto in = x * inputGain;
        level += (in - level) * (in > level ? attack : release);

        if (length >= total ? i >= total - window : true)
            highest = std::max (highest, level);
    }

    return highest;
}

double measuredReading (ZdkKettaAudioProcessor& p, const Signal& signal, int length, int total, double rate)
{
    p.releaseResources();
    const auto window = (int) (0.02 * rate);
    double highest = 0.0;

    runSamples (p, signal, total, [&] (int i)
    {
        if (length >= total ? i >= total - window : true)
            highest = std::max (highest, p.meters[0].level);
    });

    return highest;
}

TEST_F (ProcessorTest, ToneBurstsReadAsTheBallisticsPredict)
{
    const auto rate = 48000.0;
    ZdkKettaAudioProcessor p;
    prepare (p, rate);

    const auto inputGain = 1.0 / referenceGainOf (0.5);
    const auto amplitude = referenceGainOf (0.5); // the tone's peaks at the reference level
    const auto steadyLength = (int) rate;

    // A steady 1 kHz tone reads its peak, 0 dB on the meter's scale, less the
    // little that the reading loses between the peaks, where only the slow return
    // acts and the rise only catches up near the next peak.
    const auto steady1k = measuredReading (p, tone (1000.0, rate, amplitude), steadyLength, steadyLength, rate);
    EXPECT_NEAR (decibels (steady1k), 0.0, 0.25);
    EXPECT_NEAR (decibels (steady1k),
                 decibels (predictedReading (1000.0, rate, amplitude, steadyLength, steadyLength,
                                             defaultIntegrationMs, defaultReturnMs, inputGain)),
                 0.01);

    const auto steady5k = measuredReading (p, tone (5000.0, rate, amplitude), steadyLength, steadyLength, rate);
    const auto predictedSteady5k = predictedReading (5000.0, rate, amplitude, steadyLength, steadyLength,
                                                     defaultIntegrationMs, defaultReturnMs, inputGain);
    EXPECT_NEAR (decibels (steady5k), decibels (predictedSteady5k), 0.01);
    EXPECT_NEAR (decibels (steady5k), 0.0, 0.25);
    std::printf ("    steady 1 kHz: %+.3f dB, steady 5 kHz: %+.3f dB re the tone's peak\n",
                 decibels (steady1k), decibels (steady5k));

    double previous = -INFINITY;

    for (double burstMs : { 5.0, 10.0, 20.0, 100.0 })
    {
        SCOPED_TRACE (::testing::Message() << burstMs << " ms burst");
        const auto length = (int) samplesOf (burstMs, rate);
        const auto total = length + (int) (0.05 * rate);

        const auto reading = measuredReading (p, tone (5000.0, rate, amplitude, length), length, total, rate);
        const auto predicted = predictedReading (5000.0, rate, amplitude, length, total,
                                                 defaultIntegrationMs, defaultReturnMs, inputGain);
        const auto relative = decibels (reading / steady5k);
        EXPECT_NEAR (relative, decibels (predicted / predictedSteady5k), 0.02);

        // Longer bursts read higher; one ten integration times long reads the
        // steady tone. (A tone rises more slowly than a step of its peak, which
        // reaches 99 % in the integration time: the rise only acts while the
        // rectified tone is above the reading.)
        EXPECT_GT (relative, previous);
        previous = relative;

        if (burstMs >= 10.0 * defaultIntegrationMs * 0.95)
        {
            EXPECT_NEAR (relative, 0.0, 0.01);
        }

        const auto stepLaw = decibels (1.0 - std::pow (0.01, burstMs / defaultIntegrationMs));
        RecordProperty ("reading_" + std::to_string ((int) burstMs) + "ms_dB", std::to_string (relative));
        std::printf ("    %5.1f ms burst of 5 kHz: %+.3f dB re steady (one-pole law %+.3f dB, a step of its peak %+.3f dB)\n",
                     burstMs, relative, decibels (predicted / predictedSteady5k), stepLaw);
    }
}

//==============================================================================
TEST_F (ProcessorTest, HoldStaysForTheHoldTimeThenFallsAtTheReturnRate)
{
    const auto rate = 48000.0;
    ZdkKettaAudioProcessor p;
    prepare (p, rate);

    for (const auto& [holdSetting, holdStep] : { std::pair { 0.0f, 0 }, { 0.5f, 40 } })
    {
        SCOPED_TRACE (holdSetting);
        p.setSharedSetting (holdSetting, ketta::holdTimeSetting);
        p.releaseResources();

        const auto holdSamples = samplesOf (holdMsOfStep (holdStep), rate);
        const auto returnSamples = samplesOf (defaultReturnMs, rate);
        const auto burst = (int) (2.0 * samplesOf (defaultIntegrationMs, rate));
        const auto total = burst + (int) holdSamples + (int) returnSamples + 100;

        std::vector<double> hold;
        runSamples (p, alternating (0.2, 0, burst), total, [&] (int) { hold.push_back (p.meters[1].holdLevel); });

        int lastRaise = 0;
        for (int i = 1; i < total; ++i)
            if (hold[(size_t) i] > hold[(size_t) i - 1])
                lastRaise = i;

        int firstFall = -1;
        for (int i = lastRaise + 1; i < total && firstFall < 0; ++i)
            if (hold[(size_t) i] < hold[(size_t) lastRaise])
                firstFall = i;

        ASSERT_GT (firstFall, 0);
        EXPECT_NEAR (firstFall - lastRaise, holdSamples, 1.0);

        // Then it falls by 24.1 dB in the return time.
        const auto peak = hold[(size_t) firstFall - 1];
        const auto after = hold[(size_t) (firstFall - 1 + (int) std::lround (returnSamples))];
        EXPECT_NEAR (decibels (after / peak), decibels (1.0 / 16.0), 0.01);
    }
}

TEST_F (ProcessorTest, HoldCounterStopsAtTheLargestIntAndTheHoldKeepsFalling)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);

    for (auto& m : p.meters)
    {
        m.holdLevel = 0.5;
        m.holdCounter = INT_MAX - 3;
    }

    runSamples (p, alternating (0.0), 10);
    const auto release = 1.0 - std::pow (0.0625, 1.0 / samplesOf (defaultReturnMs, 48000.0));

    for (const auto& m : p.meters)
    {
        EXPECT_EQ (m.holdCounter, INT_MAX);
        EXPECT_NEAR (m.holdLevel, 0.5 * std::pow (1.0 - release, 10.0), 1.0e-12);
    }
}

//==============================================================================
struct OverCase
{
    float overReference;
    float reference;
    double thresholdAmplitude; // input amplitude at the threshold
};

TEST_F (ProcessorTest, OverRunsCountInEveryOverReferenceMode)
{
    const auto aboveReference = std::pow (10.0, 8.15 / 20.0);

    const OverCase cases[] {
        { 0.0f, 0.5f, aboveReference * referenceGainOf (0.5) },  // 8.15 dB above the reference level
        { 0.1f, 0.25f, aboveReference * referenceGainOf (0.25) }, // ... which moves with the reference
        { 0.2f, 0.5f, 0.7071 },                                   // -3 dBFS
        { 0.34f, 0.25f, 0.7071 },                                 // whatever the reference
        { 0.5f, 0.5f, std::pow (10.0, -1.0 / 20.0) },             // -1 dBFS
        { 0.6f, 0.8f, std::pow (10.0, -1.0 / 20.0) },
        { 1.0f, 0.5f, 1.0 },                                      // 0 dBFS
        { 0.9f, 0.1f, 1.0 },
    };

    const auto margin = std::pow (10.0, 0.05 / 20.0);
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "over reference " << c.overReference << ", reference " << c.reference);
        p.setSharedSetting (c.overReference, ketta::overReferenceSetting);
        p.setSharedSetting (c.reference, ketta::referenceSetting);

        for (const auto& [overCount, runLength] : { std::pair { 0.222f, 3 }, { 1.0f, 10 }, { 0.0f, 1 } })
        {
            SCOPED_TRACE (::testing::Message() << "over count " << runLength);
            p.setSharedSetting (overCount, ketta::overCountSetting);
            p.releaseResources();

            const auto over = alternating (c.thresholdAmplitude * margin);
            const auto quiet = alternating (0.0);
            int index = 0;
            auto run = [&] (const Signal& s, int n) { runSamples (p, s, n, {}, index); index += n; };
            auto counters = [&] { return std::pair { p.meters[0].overCounter, p.meters[1].overCounter }; };

            // A run shorter than the over count is forgotten at the first quiet sample.
            if (runLength > 1)
            {
                run (over, runLength - 1);
                EXPECT_EQ (counters(), (std::pair { runLength - 1.0, runLength - 1.0 }));
                run (quiet, 1);
                EXPECT_EQ (counters(), (std::pair { 0.0, 0.0 }));
            }

            // A complete run stays, and further overs go on counting.
            run (over, runLength);
            run (quiet, 5);
            EXPECT_EQ (counters(), (std::pair { (double) runLength, (double) runLength }));
            run (over, 2);
            EXPECT_EQ (counters(), (std::pair { runLength + 2.0, runLength + 2.0 }));

            // Just below the threshold nothing counts.
            p.releaseResources();
            run (alternating (c.thresholdAmplitude / margin), 40);
            EXPECT_EQ (counters(), (std::pair { 0.0, 0.0 }));
        }
    }
}

//==============================================================================
TEST_F (ProcessorTest, InstancesAtDifferentRatesKeepTheirOwnBallistics)
{
    ZdkKettaAudioProcessor at48, at96;
    prepare (at48, 48000.0);
    prepare (at96, 96000.0); // prepared last: it must not retune the other one

    auto checkRise = [] (ZdkKettaAudioProcessor& p, double rate, int integrationStep)
    {
        const auto integrationSamples = samplesOf (integrationMsOfStep (integrationStep), rate);
        EXPECT_NEAR (measureStep (p, integrationSamples, samplesOf (defaultReturnMs, rate)).rise, integrationSamples, 2.0)
            << rate << " Hz";
        EXPECT_DOUBLE_EQ (p.getBallistics().holdSamples, samplesOf (defaultHoldMs, rate)) << rate << " Hz";
    };

    checkRise (at48, 48000.0, 41);
    checkRise (at96, 96000.0, 41);

    // A time set through one instance reaches the other at its next block, with
    // the other's own rate.
    at96.setSharedSetting (1.0f, ketta::integrationSetting);
    EXPECT_DOUBLE_EQ (at96.getBallistics().attackCoef, 1.0 - std::pow (0.01, 1.0 / samplesOf (100.0, 96000.0)));
    runSamples (at48, alternating (0.0), 1);
    EXPECT_DOUBLE_EQ (at48.getBallistics().attackCoef, 1.0 - std::pow (0.01, 1.0 / samplesOf (100.0, 48000.0)));
    checkRise (at48, 48000.0, 80);
    checkRise (at96, 96000.0, 80);

    // An instance constructed now, never prepared, meters at 44.1 kHz.
    ZdkKettaAudioProcessor unprepared;
    EXPECT_EQ (unprepared.getPreparedRate(), 44100.0);
    EXPECT_DOUBLE_EQ (unprepared.getBallistics().holdSamples, samplesOf (defaultHoldMs, 44100.0));
}

TEST_F (ProcessorTest, UnusableRatesAreIgnoredAndTheBlockDurationFollowsTheRate)
{
    ZdkKettaAudioProcessor p;
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    juce::MidiBuffer midi;

    // No rate known yet: the block has no duration.
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.display.blockDuration, 0.0);

    prepare (p, 48000.0);
    const auto ballistics = p.getBallistics();

    for (double bad : { 0.0, -48000.0, (double) NAN, (double) INFINITY })
    {
        p.prepareToPlay (bad, 512);
        EXPECT_EQ (p.getPreparedRate(), 48000.0) << bad;
        EXPECT_EQ (p.getBallistics().attackCoef, ballistics.attackCoef);
        EXPECT_EQ (p.getBallistics().holdSamples, ballistics.holdSamples);
    }

    const auto before = juce::Time::getMillisecondCounter() * 0.001;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.display.blockDuration, (double) (480.0f / 48000.0f));
    EXPECT_GE (p.display.blockStartTime, before);

    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (p.display.blockDuration, 0.0);
}

//==============================================================================
TEST_F (ProcessorTest, ChannelsPassThroughAndASingleInputFeedsBothMeters)
{
    struct Layout
    {
        int ins, outs, bufferChannels;
    };

    for (const auto& layout : { Layout { 2, 2, 2 }, Layout { 1, 2, 2 }, Layout { 1, 1, 1 } })
    {
        SCOPED_TRACE (::testing::Message() << "{" << layout.ins << ", " << layout.outs << "}");
        ZdkKettaAudioProcessor p;
        prepare (p, 48000.0, layout.ins, layout.outs);
        ASSERT_EQ (p.getTotalNumInputChannels(), layout.ins);
        ASSERT_EQ (p.getTotalNumOutputChannels(), layout.outs);

        const int n = 4800;
        juce::AudioBuffer<float> buffer (layout.bufferChannels, n);
        const auto left = tone (997.0, 48000.0, 0.3);
        const auto right = tone (1499.0, 48000.0, 0.9); // only a second input may reach a meter

        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, left (0, i));
            if (layout.bufferChannels > 1)
                buffer.setSample (1, i, right (1, i));
        }

        const juce::AudioBuffer<float> original (buffer);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), original.getReadPointer (0), sizeof (float) * n));

        if (layout.outs == 2)
        {
            const auto source = layout.ins == 2 ? 1 : 0;
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (1), original.getReadPointer (source), sizeof (float) * n));
        }

        if (layout.ins == 1)
            EXPECT_EQ (p.meters[0].level, p.meters[1].level);
        else
            EXPECT_GT (p.meters[1].level, 2.0 * p.meters[0].level);
    }
}

TEST_F (ProcessorTest, MidSideScalesTheMidAndSwitchesAboveOneHalf)
{
    // The steady reading of a step on the left only and on both channels.
    auto readings = [] (ZdkKettaAudioProcessor& p, bool bothChannels)
    {
        p.releaseResources();
        const auto step = alternating (0.1);
        runBlocks (p, [&] (int ch, int i) { return ch == 0 || bothChannels ? step (ch, i) : 0.0f; }, 24000);
        return std::pair { p.meters[0].level, p.meters[1].level };
    };

    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);
    const auto single = readings (p, false).first;

    for (const auto& [midAttenuation, scale] : { std::pair { 0.6f, 0.5 }, { 0.59f, 0.708 }, { 0.3f, 0.708 }, { 0.29f, 1.0 } })
    {
        SCOPED_TRACE (midAttenuation);
        p.setSharedSetting (midAttenuation, ketta::midAttenuationSetting);

        p.setParameter (ZdkKettaAudioProcessor::lrmsParameter, 1.0f);
        const auto [mid, side] = readings (p, true);
        EXPECT_NEAR (mid / single, 2.0 * scale, 1.0e-4);
        EXPECT_EQ (side, 0.0);

        // Exactly one half reads " MS " but still meters left and right.
        p.setParameter (ZdkKettaAudioProcessor::lrmsParameter, 0.5f);
        EXPECT_EQ (p.getParameterText (ZdkKettaAudioProcessor::lrmsParameter), " MS ");
        const auto [left, right] = readings (p, false);
        EXPECT_NEAR (left / single, 1.0, 1.0e-9);
        EXPECT_LT (right, 1.0e-9); // the input filter's anti-denormal offset, no signal
    }

    // One input in mid/side: the mid is the input doubled and scaled, no side.
    ZdkKettaAudioProcessor mono;
    prepare (mono, 48000.0, 1, 2);
    p.setSharedSetting (0.5f, ketta::midAttenuationSetting);
    mono.setParameter (ZdkKettaAudioProcessor::lrmsParameter, 1.0f);
    const auto [mid, side] = readings (mono, false);
    EXPECT_NEAR (mid / single, 2.0 * 0.708, 1.0e-4);
    EXPECT_EQ (side, 0.0);
}

TEST_F (ProcessorTest, DecayingLevelsNeverBecomeDenormal)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);
    p.setSharedSetting (0.0f, ketta::returnTimeSetting);
    p.setSharedSetting (0.0f, ketta::holdTimeSetting);

    runBlocks (p, alternating (0.5), 4800);
    runBlocks (p, alternating (0.0), 2000000, 4096);

    for (const auto& m : p.meters)
    {
        EXPECT_TRUE (m.level == 0.0 || std::isnormal (m.level)) << m.level;
        EXPECT_TRUE (m.holdLevel == 0.0 || std::isnormal (m.holdLevel)) << m.holdLevel;
        EXPECT_LT (m.level, 1.0e-12);
    }
}

TEST_F (ProcessorTest, ReleaseResourcesRestartsTheMeters)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);
    runBlocks (p, alternating (0.9), 4800);
    ASSERT_GT (p.meters[0].level, 1.0);
    ASSERT_GT (p.meters[0].overCounter, 0.0);
    const auto counter = p.meters[0].holdCounter;

    p.releaseResources();

    for (const auto& m : p.meters)
    {
        EXPECT_EQ (m.level, 0.0);
        EXPECT_EQ (m.holdLevel, 0.0);
        EXPECT_EQ (m.overCounter, 0.0);
    }

    EXPECT_EQ (p.meters[0].holdCounter, counter);

    // A fresh start: the same step from silence reads as it did the first time.
    ZdkKettaAudioProcessor fresh;
    prepare (fresh, 48000.0);
    runBlocks (p, alternating (0.3), 480);
    runBlocks (fresh, alternating (0.3), 480);
    EXPECT_EQ (p.meters[0].level, fresh.meters[0].level);
}

//==============================================================================
struct ParameterCase
{
    int index;
    float value;
    float stored;
    const char* text;
};

TEST_F (ProcessorTest, ParametersAnswerWithHoldFirstAndLrmsSecond)
{
    ZdkKettaAudioProcessor p;
    EXPECT_EQ (p.getName(), "ZDK KETTA");
    EXPECT_EQ (p.getNumParameters(), 2);
    EXPECT_EQ (p.getParameterName (0), "Hold");
    EXPECT_EQ (p.getParameterName (1), " LR/MS ");
    EXPECT_EQ (p.getParameterName (2), juce::String());
    EXPECT_EQ (p.getParameterText (2), juce::String());
    EXPECT_EQ (p.getParameter (2), 0.0f);
    EXPECT_EQ (p.getParameterText (0), "Off");
    EXPECT_EQ (p.getParameterText (1), " LR ");

    const ParameterCase cases[] {
        { 0, 0.0f, 0.0f, "Off" },      { 0, 0.24f, 0.24f, "Off" },       { 0, 0.25f, 0.25f, "Infinity" },
        { 0, 0.74f, 0.74f, "Infinity" }, { 0, 0.75f, 0.75f, "On" },      { 0, 1.0f, 1.0f, "On" },
        { 0, 1.5f, 1.0f, "On" },       { 0, -0.5f, 0.0f, "Off" },        { 0, NAN, 0.0f, "Off" },
        { 1, 0.49f, 0.49f, " LR " },   { 1, 0.5f, 0.5f, " MS " },        { 1, 1.0f, 1.0f, " MS " },
        { 1, INFINITY, 1.0f, " MS " }, { 1, -3.0f, 0.0f, " LR " },       { 2, 1.0f, 0.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.index << " := " << c.value);
        p.setParameter (c.index, c.value);
        EXPECT_EQ (p.getParameter (c.index), c.stored);
        EXPECT_EQ (p.getParameterText (c.index), c.text);
    }

    EXPECT_EQ (p.getNumPrograms(), 0);
    EXPECT_EQ (p.getInputChannelName (1), "2");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
}

TEST_F (ProcessorTest, HoldModeOffOrOnRestartsTheHoldsInfinityKeepsThem)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);

    auto peakThenQuiet = [&p]
    {
        // Half a second after the peak the reading has fallen by 12 dB, while
        // the hold value still holds.
        runBlocks (p, alternating (0.3), 4800);
        runBlocks (p, alternating (0.0), 24000);
        ASSERT_GT (p.meters[0].holdLevel, 2.0 * p.meters[0].level);
    };

    peakThenQuiet();
    const auto held = p.meters[0].holdLevel;
    const auto counter = p.meters[0].holdCounter;
    p.setParameter (0, 0.5f); // Infinity
    EXPECT_EQ (p.meters[0].holdLevel, held);
    EXPECT_EQ (p.meters[0].holdCounter, counter);
    EXPECT_EQ (p.meters[0].holdMax, ZdkKettaAudioProcessor::restartedHoldMax);

    for (float onOrOff : { 1.0f, 0.0f })
    {
        peakThenQuiet();
        p.setParameter (0, onOrOff);

        for (const auto& m : p.meters)
        {
            EXPECT_EQ (m.holdLevel, m.level);
            EXPECT_EQ (m.holdMax, m.level);
            EXPECT_EQ (m.holdCounter, 0);
        }
    }

    // While a block holds the callback lock, the restart waits for the next block.
    peakThenQuiet();
    {
        const juce::ScopedLock lock (p.getCallbackLock());
        std::thread ([&p] { p.setParameter (0, 1.0f); }).join();
        EXPECT_GT (p.meters[0].holdLevel, 2.0 * p.meters[0].level);
    }

    runBlocks (p, alternating (0.0), 1);
    EXPECT_LT (p.meters[0].holdLevel, 1.01 * p.meters[0].level);
}

TEST_F (ProcessorTest, DisplayOperationsJumpUpGlideDownAndHoldTheMaximum)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);

    runBlocks (p, alternating (0.2), 480, 480);
    auto& a = p.meters[0];
    ASSERT_GT (a.level, a.prevLevel);
    EXPECT_EQ (p.getDisplayLevel (0, 0.5f), (float) a.level);
    EXPECT_EQ (p.getDisplayHold (0, 0.5f), (float) a.holdLevel);

    // Falling: along the line from the block-start value.
    runBlocks (p, alternating (0.0), 4800, 4800);
    ASSERT_LT (a.level, a.prevLevel);

    for (float c : { 0.0f, 0.25f, 1.0f, 1.5f })
    {
        const auto expected = (float) ((double) ((1.0f - c) * a.prevLevel) + c * a.level);
        EXPECT_EQ (p.getDisplayLevel (0, c), expected) << c;
        EXPECT_EQ (a.displayLevel, expected);
    }

    // Infinity shows the running maximum until the holds are reset.
    p.setParameter (0, 0.5f);
    const auto first = p.getDisplayHold (1, 0.0f);
    EXPECT_EQ (p.meters[1].holdMax, (double) first);
    runBlocks (p, alternating (0.0), 96000, 4800);
    ASSERT_LT (p.meters[1].holdLevel, 0.5 * first);
    EXPECT_EQ (p.getDisplayHold (1, 1.0f), first);

    p.resetHoldDisplays();

    for (const auto& m : p.meters)
    {
        EXPECT_EQ (m.holdLevel, m.level);
        EXPECT_EQ (m.holdMax, m.level);
        EXPECT_EQ (m.holdCounter, 0);
    }

    EXPECT_LT (p.getDisplayHold (1, 1.0f), 0.5f * first);
}

} // namespace
