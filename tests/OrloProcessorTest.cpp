// The stereo VU processor measured from outside: ballistics on test tones, peak
// hold, over counting, left/right and mid/side, channel handling, host
// parameters, plug-in state and the display operations the editor uses.

#include "OrloTestSupport.h"

#include "OrloSharedSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <tuple>
#include <vector>

namespace
{
using namespace orlotest;

constexpr int lrms = ZdkOrloAudioProcessor::lrmsParameter;
constexpr int hold = ZdkOrloAudioProcessor::holdParameter;
constexpr double restarted = -0.05;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using OrloProcessor = ProcessorFixture;

/** Feeds a stereo tone in blocks and returns the mean reading of each meter
    over the last second (the ripple of a settled reading is far below 1e-4). */
std::pair<double, double> settledReadings (ZdkOrloAudioProcessor& p, double rate, double leftAmplitude,
                                           double rightAmplitude)
{
    constexpr int blockSize = 480;
    juce::AudioBuffer<float> buffer (2, blockSize);
    const Tone left { leftAmplitude, 1000.0, rate }, right { rightAmplitude, 1000.0, rate };
    const auto settleBlocks = (long) (3.0 * rate / blockSize);
    const auto measureBlocks = (long) (rate / blockSize);
    double sumA = 0.0, sumB = 0.0;
    long n = 0;

    for (long block = 0; block < settleBlocks + measureBlocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            buffer.setSample (0, i, left (n));
            buffer.setSample (1, i, right (n));
        }

        process (p, buffer);

        if (block >= settleBlocks)
        {
            sumA += p.meters[0].level;
            sumB += p.meters[1].level;
        }
    }

    return { sumA / (double) measureBlocks, sumB / (double) measureBlocks };
}

//==============================================================================
// Ballistics of a 1 kHz tone at -12 dBFS peak, reference at its default -12 dBFS.

/** The steady reading of a periodic rectified signal x[0..period) that has
    passed the chain gain. Both low-passes have unity DC gain, but the attack
    filter (run while the input is above the reading) pulls harder than the
    release filter, so the reading settles where the pulls balance over a period:
        sum over n of pull(n) * (w[n] - L) = 0,
    w being the 1-2-1 weighted input the second-order section sees. With equal
    pulls L is simply the mean of the rectified signal. */
double balancedReading (const std::vector<double>& x, double attackPull, double releasePull)
{
    const auto n = x.size();
    auto imbalance = [&] (double level)
    {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double w = (x[i] + 2.0 * x[(i + n - 1) % n] + x[(i + n - 2) % n]) * 0.25;
            sum += (x[i] > level ? attackPull : releasePull) * (w - level);
        }
        return sum;
    };

    double lo = 0.0, hi = *std::max_element (x.begin(), x.end());
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (imbalance (mid) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct BallisticsFigures
{
    double steady = 0;         // settled reading of meter A
    double balance = 0;        // the balanced reading computed from the definition
    double rectifiedMean = 0;  // mean of the rectified tone times the chain gain
    double overshoot = 0;      // peak over steady, in %
    double riseMs = 0;         // time from switch-on to 99 % of the steady reading
    double needleOvershoot = 0; // the same two for the needle's deflection, which
    double needleRiseMs = 0;    // grows with the reading to the power 1.2
    double integrationMs = 0;  // the ballistics' time constant the setting gives
    double modelDeviation = 0; // largest difference from the reference model, relative to steady
};

/** The tone is switched on at phase 0 and meter A is read after every sample. */
BallisticsFigures measureBallistics (float meterType, double rate, float integration = 0.5f)
{
    ZdkOrloAudioProcessor p;
    applyDefaultSettings (p);
    p.setSharedSetting (meterType, orlo::meterTypeSetting);
    p.setSharedSetting (integration, orlo::integrationSetting);
    prepare (p, rate);

    BallisticsFigures f;
    f.integrationMs = integrationMsFor (integration);

    const bool typeA = meterType < 0.5f;
    const Tone tone { decibelsToGain (-12.0), 1000.0, rate };
    const auto settle = (long) (4.0 * rate);
    const auto tail = (long) rate; // a whole number of cycles
    std::vector<float> trace ((size_t) (settle + tail));
    ReferenceMeter model (typeA, f.integrationMs, -12.0, rate);
    double largestDeviation = 0.0;

    SampleFeeder feeder (p);
    for (long n = 0; n < settle + tail; ++n)
    {
        const float s = tone (n);
        feeder.feed (s, s);
        trace[(size_t) n] = p.meters[0].level;
        largestDeviation = std::max (largestDeviation, (double) std::abs (p.meters[0].level - model.tick (s)));
    }

    f.steady = std::accumulate (trace.begin() + settle, trace.end(), 0.0) / (double) tail;
    f.overshoot = 100.0 * (*std::max_element (trace.begin(), trace.end()) / f.steady - 1.0);
    f.modelDeviation = largestDeviation / f.steady;

    const auto rise = std::find_if (trace.begin(), trace.end(), [&] (float v) { return v >= 0.99 * f.steady; });
    f.riseMs = 1000.0 * (double) (rise - trace.begin() + 1) / rate;

    const double needleLevel = std::pow (0.99, 1.0 / 1.2) * f.steady;
    const auto needleRise = std::find_if (trace.begin(), trace.end(), [&] (float v) { return v >= needleLevel; });
    f.needleRiseMs = 1000.0 * (double) (needleRise - trace.begin() + 1) / rate;
    f.needleOvershoot = 100.0 * (std::pow (1.0 + f.overshoot / 100.0, 1.2) - 1.0);

    const double gain = chainGain (typeA, -12.0);
    const auto period = (size_t) (rate / (double) std::gcd ((long) rate, 1000L));
    std::vector<double> rectified (period);
    for (size_t i = 0; i < period; ++i)
        rectified[i] = gain * std::abs (tone ((long) i));

    f.rectifiedMean = std::accumulate (rectified.begin(), rectified.end(), 0.0) / (double) period;

    const auto filters = ballisticsFilters (typeA, f.integrationMs);
    f.balance = balancedReading (rectified, lowPassPull (filters.first, rate), lowPassPull (filters.second, rate));
    return f;
}

/** What each meter type gives, measured on this design and held against the
    classic VU meter standard (IEC 60268-17, ANSI C16.5: 99 % of the steady
    reading after 300 ms +-10 %, overshoot 1 % to 1.5 %).

    Type A lands on the edge of that window: 99 % after 330..336 ms (the window
    ends at 330 ms) with 0.98..1.11 % overshoot of the reading; on the needle,
    whose deflection grows with the reading to the power 1.2, the overshoot is
    1.17..1.34 %, inside the window, and 99 % is reached after 334..339 ms. The
    design's 99 % time is 0.955 of the integration time (1.11 x the 300 ms the
    settings face shows). Type B is a slower, better damped movement, outside
    the standard by design: 99 % after 408..412 ms (1.17 x the integration time)
    with 0.66..0.70 % overshoot. The tolerances cover the spread between 44.1,
    48 and 96 kHz, where the 1 kHz tone is sampled at different phases. */
struct TypeFigures
{
    double riseMs, riseTolerance, overshoot, overshootTolerance;
};

constexpr TypeFigures typeAFigures { 333.0, 5.0, 1.05, 0.10 };
constexpr TypeFigures typeBFigures { 410.0, 5.0, 0.68, 0.05 };

struct BallisticsCase
{
    const char* name;
    float meterType;
    double rate;
};

class OrloBallistics : public ::testing::TestWithParam<BallisticsCase>
{
protected:
    TemporaryStore store;
};

TEST_P (OrloBallistics, ToneReadingOvershootAndRiseTime)
{
    const auto c = GetParam();
    const auto f = measureBallistics (c.meterType, c.rate);
    const bool typeA = c.meterType < 0.5f;
    const auto& design = typeA ? typeAFigures : typeBFigures;

    std::printf ("[ figures  ] type %s at %.0f Hz: steady %.6f (balance %.6f; rectified mean x chain %.6f), "
                 "overshoot %.3f %%, 99 %% after %.2f ms; IEC 60268-17 window %s "
                 "(needle deflection: overshoot %.3f %%, 99 %% after %.2f ms)\n",
                 typeA ? "A" : "B", c.rate, f.steady, f.balance, f.rectifiedMean, f.overshoot, f.riseMs,
                 (f.riseMs >= 270.0 && f.riseMs <= 330.0 && f.overshoot >= 1.0 && f.overshoot <= 1.5) ? "met" : "not met",
                 f.needleOvershoot, f.needleRiseMs);

    // The processor follows the chain as defined, sample for sample.
    EXPECT_LT (f.modelDeviation, 1e-6);

    // The reading sits where attack and release pulls balance: above the mean of
    // the rectified tone, since the attack filter is the faster one.
    EXPECT_NEAR (f.steady, f.balance, 2e-3 * f.balance);
    EXPECT_GT (f.steady, 1.1 * f.rectifiedMean);

    EXPECT_NEAR (f.riseMs, design.riseMs, design.riseTolerance);
    EXPECT_NEAR (f.overshoot, design.overshoot, design.overshootTolerance);
}

INSTANTIATE_TEST_SUITE_P (Tone, OrloBallistics,
                          ::testing::Values (BallisticsCase { "TypeA_44k", 0.0f, 44100.0 },
                                             BallisticsCase { "TypeA_48k", 0.0f, 48000.0 },
                                             BallisticsCase { "TypeA_96k", 0.0f, 96000.0 },
                                             BallisticsCase { "TypeB_44k", 1.0f, 44100.0 },
                                             BallisticsCase { "TypeB_48k", 1.0f, 48000.0 },
                                             BallisticsCase { "TypeB_96k", 1.0f, 96000.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (OrloProcessor, RiseTimeFollowsTheIntegrationTimeNotTheRate)
{
    for (const float type : { 0.0f, 1.0f })
    {
        // The same fraction of the integration time at every rate...
        const auto reference = measureBallistics (type, 48000.0);
        const double fraction = reference.riseMs / reference.integrationMs;

        for (const double rate : { 44100.0, 96000.0 })
        {
            const auto f = measureBallistics (type, rate);
            EXPECT_NEAR (f.riseMs / f.integrationMs, fraction, 0.02 * fraction) << "type " << type << " at " << rate;
        }

        // ...and for shorter and longer integration settings.
        for (const float integration : { 0.25f, 0.75f })
        {
            const auto f = measureBallistics (type, 48000.0, integration);
            EXPECT_NEAR (f.riseMs / f.integrationMs, fraction, 0.02 * fraction) << "type " << type << " integration " << integration;
            EXPECT_LT (f.modelDeviation, 1e-6);
        }
    }
}

TEST_F (OrloProcessor, MeterTypeHalfIsTypeB)
{
    // Type A rises faster than type B: the reading 200 ms after switch-on tells
    // which filter set and calibration a meter type setting selects.
    auto risingReadingFor = [this] (float type)
    {
        processor->setSharedSetting (type, orlo::meterTypeSetting);
        processor->releaseResources();
        prepare (*processor, 48000.0);
        const Tone tone { 0.25, 1000.0, 48000.0 };
        SampleFeeder feeder (*processor);
        for (long n = 0; n < 9600; ++n)
            feeder.feed (tone (n), tone (n));
        return (double) processor->meters[0].level;
    };

    const double typeA = risingReadingFor (0.0f);
    const double typeB = risingReadingFor (1.0f);
    ASSERT_GT (typeA, 1.05 * typeB);

    EXPECT_NEAR (risingReadingFor (0.5f), typeB, 1e-6 * typeB);
    EXPECT_NEAR (risingReadingFor (0.4999f), typeA, 1e-6 * typeA);
}

TEST_F (OrloProcessor, IntegrationChangeRetunesEveryInstanceAtItsNextBlock)
{
    // A change made through one instance reaches another, prepared but idle, at
    // that one's next block: both meter as the model of the new time says.
    ZdkOrloAudioProcessor other;
    prepare (*processor, 48000.0);
    prepare (other, 48000.0);

    processor->setSharedSetting (0.0f, orlo::integrationSetting);

    auto deviationFromModel = [] (ZdkOrloAudioProcessor& p, float integration)
    {
        const ReferenceMeter model (false, integrationMsFor (integration), -12.0, 48000.0);
        const auto largest = largestModelDeviation (p, model, { 0.25, 1000.0, 48000.0 }, 24000);
        p.releaseResources();
        return largest;
    };

    EXPECT_LT (deviationFromModel (*processor, 0.0f), 1e-6);
    EXPECT_LT (deviationFromModel (other, 0.0f), 1e-6);
}

//==============================================================================
// Peak hold

struct HoldTrace
{
    long raise = -1;       // last sample on which the hold value was raised
    long firstDecay = -1;  // first sample on which it fell
    long reached24dB = -1; // first sample at or below a 16th of the held value
    float held = 0.0f;
};

/** A 100 ms burst at -12 dBFS, then silence; the hold value read after every sample. */
HoldTrace traceHold (ZdkOrloAudioProcessor& p, double rate, double seconds)
{
    HoldTrace t;
    const Tone tone { 0.25, 1000.0, rate };
    const auto burst = (long) (0.1 * rate);
    const auto total = (long) (seconds * rate);
    SampleFeeder feeder (p);
    float previousHold = 0.0f;

    for (long n = 0; n < total; ++n)
    {
        const float s = n < burst ? tone (n) : 0.0f;
        feeder.feed (s, s);
        const float level = p.meters[0].level;
        const float h = p.meters[0].holdLevel;

        // A level at or above the hold value raises it and restarts the hold time.
        if (t.firstDecay < 0 && level >= previousHold)
        {
            t.raise = n;
            t.held = h;
        }
        else if (t.firstDecay < 0 && h < t.held)
        {
            t.firstDecay = n;
        }

        if (t.firstDecay >= 0 && t.reached24dB < 0 && h <= t.held * 0.0625f)
            t.reached24dB = n;

        previousHold = h;
    }

    return t;
}

struct HoldCase
{
    double rate;
    float holdSetting;
    double holdMs; // 100 * 100^(step / 80)
};

TEST_F (OrloProcessor, HoldValueStaysForTheHoldTimeThenFalls24dBInOneIntegrationTime)
{
    const HoldCase cases[] = {
        { 48000.0, 0.5f, 1000.0 },
        { 44100.0, 0.5f, 1000.0 },
        { 96000.0, 0.25f, 100.0 * std::pow (100.0, 20.0 / 80.0) },
        { 44100.0, 0.0f, 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, hold " << c.holdSetting);
        processor->setSharedSetting (c.holdSetting, orlo::holdTimeSetting);
        processor->releaseResources();
        prepare (*processor, c.rate);

        const double integrationSamples = integrationMsFor (0.5f) * 0.001 * c.rate;
        const auto t = traceHold (*processor, c.rate, 0.2 + (c.holdMs + 2.0 * integrationMsFor (0.5f)) * 0.001);

        ASSERT_GE (t.raise, 0);
        ASSERT_GT (t.firstDecay, t.raise);
        ASSERT_GT (t.reached24dB, t.firstDecay);

        // Held for the hold time, counted from the last raise...
        EXPECT_NEAR ((double) (t.firstDecay - t.raise), c.holdMs * 0.001 * c.rate, 1.0);

        // ...then down by 24 dB after one integration time.
        EXPECT_NEAR ((double) (t.reached24dB - t.firstDecay + 1), integrationSamples, 2.0);
    }
}

TEST_F (OrloProcessor, HoldLengthFollowsTheHostRateWhileTheDecayStopsAt192k)
{
    prepare (*processor, 384000.0);

    EXPECT_FLOAT_EQ (processor->getBallistics().getHoldSamples(), 384000.0f);
    const double steps = integrationMsFor (0.5f) * 192.0;
    EXPECT_NEAR (processor->getBallistics().getHoldDecay(), 1.0 - std::pow (0.0625, 1.0 / steps), 1e-12);

    prepare (*processor, 8000.0);
    EXPECT_FLOAT_EQ (processor->getBallistics().getHoldSamples(), 8000.0f);
    EXPECT_NEAR (processor->getBallistics().getHoldDecay(), 1.0 - std::pow (0.0625, 1.0 / (integrationMsFor (0.5f) * 22.05)), 1e-12);
}

TEST_F (OrloProcessor, HoldAndIntegrationTimesReachEveryInstanceAtItsNextBlock)
{
    // Each instance derives its hold length and fall with its own rate.
    ZdkOrloAudioProcessor other;
    prepare (*processor, 48000.0);
    prepare (other, 96000.0);
    ASSERT_FLOAT_EQ (processor->getBallistics().getHoldSamples(), 48000.0f);
    ASSERT_FLOAT_EQ (other.getBallistics().getHoldSamples(), 96000.0f);

    // Set through one instance while no block runs: it follows at once...
    processor->setSharedSetting (0.0f, orlo::holdTimeSetting);
    processor->setSharedSetting (1.0f, orlo::integrationSetting);
    const auto decayAt = [] (double rate) { return 1.0 - std::pow (0.0625, 1.0 / (integrationMsFor (1.0f) * rate * 0.001)); };
    EXPECT_FLOAT_EQ (processor->getBallistics().getHoldSamples(), 4800.0f);
    EXPECT_NEAR (processor->getBallistics().getHoldDecay(), decayAt (48000.0), 1e-15);

    // ...the other one at its next block, even one without samples.
    EXPECT_FLOAT_EQ (other.getBallistics().getHoldSamples(), 96000.0f);
    juce::AudioBuffer<float> empty (2, 0);
    process (other, empty);
    EXPECT_FLOAT_EQ (other.getBallistics().getHoldSamples(), 9600.0f);
    EXPECT_NEAR (other.getBallistics().getHoldDecay(), decayAt (96000.0), 1e-15);
}

//==============================================================================
// Over counting

/** Runs of samples at a multiple of a threshold, alternating in sign so the
    input high-pass passes them unchanged. */
struct OverFeeder
{
    ZdkOrloAudioProcessor& p;
    double threshold;
    SampleFeeder feeder { p };
    float sign = 1.0f;

    void feed (double factor, int count, bool leftOnly = false)
    {
        for (int i = 0; i < count; ++i, sign = -sign)
        {
            const auto s = (float) (sign * factor * threshold);
            feeder.feed (s, leftOnly ? 0.0f : s);
        }
    }
};

TEST_F (OrloProcessor, ShortOverRunsAreForgottenCompletedRunsKeptAndGrowing)
{
    prepare (*processor, 48000.0);
    OverFeeder over { *processor, 1.0 }; // 0 dBFS in the default over reference

    const double above = 1.005, below = 0.995;
    struct Step { double factor; double expected; };
    const Step steps[] = {
        { above, 1 }, { above, 2 }, { below, 0 },              // two of three: forgotten
        { above, 1 }, { above, 2 }, { above, 3 }, { below, 3 }, // complete: kept
        { below, 3 }, { above, 4 }, { above, 5 }, { below, 5 }, // and growing
    };

    for (const auto& s : steps)
    {
        over.feed (s.factor, 1);
        EXPECT_EQ (processor->meters[0].overCounter, s.expected);
        EXPECT_EQ (processor->meters[1].overCounter, s.expected);
    }

    // The editor takes meter A's completed run: its next short run is forgotten
    // again, while meter B's kept run grows on.
    processor->meters[0].overCounter = 0;
    over.feed (above, 2);
    over.feed (below, 1);
    EXPECT_EQ (processor->meters[0].overCounter, 0);
    EXPECT_EQ (processor->meters[1].overCounter, 7);

    // Each meter counts its own channel.
    over.feed (above, 4, true);
    EXPECT_EQ (processor->meters[0].overCounter, 4);
    EXPECT_EQ (processor->meters[1].overCounter, 7);
}

TEST_F (OrloProcessor, OverCountSettingSetsTheRunLength)
{
    prepare (*processor, 48000.0);

    for (const auto& [setting, runLength] : { std::pair { 0.0f, 1 }, std::pair { 0.222f, 3 }, std::pair { 1.0f, 10 } })
    {
        SCOPED_TRACE (testing::Message() << "over count " << setting);
        processor->setSharedSetting (setting, orlo::overCountSetting);
        OverFeeder over { *processor, 1.0 };

        processor->meters[0].overCounter = 0;
        over.feed (1.005, runLength - 1);
        over.feed (0.995, 1);
        EXPECT_EQ (processor->meters[0].overCounter, 0);

        over.feed (1.005, runLength);
        over.feed (0.995, 1);
        EXPECT_EQ (processor->meters[0].overCounter, runLength);
    }
}

struct OverThresholdCase
{
    float reference;     // normalised: 24x - 24 dB
    float overReference; // normalised
    double thresholdDb;  // dBFS of the input sample that first counts
};

TEST_F (OrloProcessor, OverThresholdPerOverReferenceMode)
{
    // Relative to the input gain: 0, -1 and -3 dBFS whatever the reference; the
    // fixed mode counts from 8 dB above the reference level.
    const OverThresholdCase cases[] = {
        { 0.5f, 1.0f, 0.0 },    { 0.0f, 1.0f, 0.0 },     { 1.0f, 0.9f, 0.0 },
        { 0.5f, 0.5f, -1.0 },   { 1.0f, 0.6f, -1.0 },
        { 0.5f, 0.25f, -3.0 },  { 0.0f, 0.2f, -3.0 },
        { 0.5f, 0.0f, -12.0 + 8.0 }, { 0.0f, 0.1f, -24.0 + 8.0 }, { 1.0f, 0.0f, 0.0 + 8.0 },
        { 0.75f, 0.0f, -6.0 + 8.0 },
    };

    prepare (*processor, 48000.0);
    processor->setSharedSetting (0.0f, orlo::overCountSetting); // one sample is a run

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "reference " << c.reference << ", over reference " << c.overReference);
        processor->setSharedSetting (c.reference, orlo::referenceSetting);
        processor->setSharedSetting (c.overReference, orlo::overReferenceSetting);
        OverFeeder over { *processor, decibelsToGain (c.thresholdDb) };

        processor->meters[0].overCounter = 0;
        over.feed (0.995, 3);
        EXPECT_EQ (processor->meters[0].overCounter, 0);

        over.feed (1.005, 1);
        EXPECT_EQ (processor->meters[0].overCounter, 1);
    }
}

//==============================================================================
// Left/right and mid/side

TEST_F (OrloProcessor, LeftRightAndMidSideWithTheMidScale)
{
    prepare (*processor, 48000.0);
    const double unit = settledReadings (*processor, 48000.0, 0.25, 0.0).first / 0.25;
    ASSERT_GT (unit, 0.5);

    struct Case { float lrms, midAttenuation; double expectA, expectB; };
    const double l = 0.25, r = 0.125; // in phase
    const Case cases[] = {
        { 0.0f, 0.0f, l, r },
        { 0.5f, 1.0f, l, r }, // exactly 0.5 still meters left and right
        { 0.51f, 0.0f, (l + r), l - r },
        { 1.0f, 0.29f, (l + r), l - r },
        { 1.0f, 0.3f, (l + r) * 0.708, l - r },
        { 1.0f, 0.5f, (l + r) * 0.708, l - r },
        { 1.0f, 0.59f, (l + r) * 0.708, l - r },
        { 1.0f, 0.6f, (l + r) * 0.5, l - r },
        { 1.0f, 1.0f, (l + r) * 0.5, l - r },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "lrms " << c.lrms << ", mid attenuation " << c.midAttenuation);
        processor->setParameter (lrms, c.lrms);
        processor->setSharedSetting (c.midAttenuation, orlo::midAttenuationSetting);
        processor->releaseResources();

        const auto [a, b] = settledReadings (*processor, 48000.0, l, r);
        EXPECT_NEAR (a, c.expectA * unit, 1e-4 * unit);
        EXPECT_NEAR (b, c.expectB * unit, 1e-4 * unit);
    }
}

TEST_F (OrloProcessor, LrmsTextSaysMsFromHalfOn)
{
    processor->setParameter (lrms, 0.5f);
    EXPECT_EQ (processor->getParameterText (lrms), " MS ");
    processor->setParameter (lrms, 0.49f);
    EXPECT_EQ (processor->getParameterText (lrms), " LR ");
    processor->setParameter (lrms, 1.0f);
    EXPECT_EQ (processor->getParameterText (lrms), " MS ");
}

TEST_F (OrloProcessor, OneInputFeedsBothMetersInLeftRightAndTheMidInMidSide)
{
    prepare (*processor, 48000.0, 1, 2);
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);

    // Input channel 1 of the buffer carries a tone the processor must not meter.
    const double unit = settledReadings (*processor, 48000.0, 0.25, 0.0).first / 0.25;
    processor->releaseResources();

    auto [a, b] = settledReadings (*processor, 48000.0, 0.2, 0.3);
    EXPECT_NEAR (a, 0.2 * unit, 1e-4 * unit);
    EXPECT_NEAR (b, 0.2 * unit, 1e-4 * unit);

    processor->setParameter (lrms, 1.0f);
    processor->setSharedSetting (0.5f, orlo::midAttenuationSetting); // k = 0.708
    processor->releaseResources();
    std::tie (a, b) = settledReadings (*processor, 48000.0, 0.2, 0.3);
    EXPECT_NEAR (a, 2.0 * 0.2 * 0.708 * unit, 1e-4 * unit);
    EXPECT_NEAR (b, 0.0, 1e-6);
}

//==============================================================================
// Channel housekeeping

bool silent (const juce::AudioBuffer<float>& a, int channel)
{
    return a.findMinMax (channel, 0, a.getNumSamples()) == juce::Range<float>();
}

TEST (OrloChannels, TwoInFourOutSilencesTheExtraOutputs)
{
    TemporaryStore store;
    FourOutProcessor p;
    prepare (p, 48000.0, 2, 4);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 4);

    juce::AudioBuffer<float> buffer (4, 512);
    fillNoise (buffer, 4);
    const auto original = buffer;

    process (p, buffer);

    EXPECT_TRUE (sameSamples (buffer, 0, original, 0));
    EXPECT_TRUE (sameSamples (buffer, 1, original, 1));
    EXPECT_TRUE (silent (buffer, 2));
    EXPECT_TRUE (silent (buffer, 3));
}

TEST (OrloChannels, BuffersWithFewerChannelsThanTheLayoutAreHandledWithinTheirChannels)
{
    TemporaryStore store;
    FourOutProcessor fourOut;
    ZdkOrloAudioProcessor oneInTwoOut, twoInTwoOut;
    prepare (fourOut, 48000.0, 2, 4);
    prepare (oneInTwoOut, 48000.0, 1, 2);
    prepare (twoInTwoOut, 48000.0, 2, 2);

    struct Case { juce::AudioProcessor& p; int bufferChannels; };
    const Case cases[] = { { fourOut, 2 }, { fourOut, 3 }, { fourOut, 0 }, { oneInTwoOut, 1 },
                           { oneInTwoOut, 0 }, { twoInTwoOut, 1 }, { twoInTwoOut, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.p.getTotalNumInputChannels() << " in, " << c.p.getTotalNumOutputChannels()
                                         << " out, buffer of " << c.bufferChannels);
        juce::AudioBuffer<float> buffer (c.bufferChannels, 512);
        fillNoise (buffer, 5);
        const auto original = buffer;

        for (int i = 0; i < 20; ++i)
            process (c.p, buffer);

        for (int ch = 0; ch < std::min (c.bufferChannels, 2); ++ch)
            EXPECT_TRUE (sameSamples (buffer, ch, original, ch));

        auto& meters = static_cast<ZdkOrloAudioProcessor&> (c.p).meters;
        EXPECT_TRUE (std::isfinite (meters[0].level) && std::isfinite (meters[1].level));
    }
}

//==============================================================================
// Blocks, rates and samples that are out of the ordinary

TEST_F (OrloProcessor, BlockSnapshotsDurationAndTimeStamp)
{
    prepare (*processor, 48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    fillNoise (buffer, 6);
    process (*processor, buffer);

    const auto levelAfterFirst = processor->meters[0].level;
    const auto holdAfterFirst = processor->meters[1].holdLevel;
    const double before = juce::Time::getMillisecondCounter() * 0.001;
    process (*processor, buffer);
    const double after = juce::Time::getMillisecondCounter() * 0.001;

    EXPECT_EQ (processor->meters[0].prevLevel, levelAfterFirst);
    EXPECT_EQ (processor->meters[1].prevHold, holdAfterFirst);
    EXPECT_DOUBLE_EQ (processor->display.blockDuration, 512.0 / 48000.0);
    EXPECT_GE (processor->display.blockStartTime, before);
    EXPECT_LE (processor->display.blockStartTime, after);

    // A block without samples is not metered, but still takes its snapshots.
    juce::AudioBuffer<float> empty (2, 0);
    const auto level = processor->meters[0].level;
    process (*processor, empty);
    EXPECT_EQ (processor->display.blockDuration, 0.0);
    EXPECT_EQ (processor->meters[0].level, level);
    EXPECT_EQ (processor->meters[0].prevLevel, level);
}

TEST_F (OrloProcessor, RatesThatAreNotPositiveNumbersAreIgnored)
{
    prepare (*processor, 48000.0);
    const double steady = settledReadings (*processor, 48000.0, 0.25, 0.25).first;
    const auto holdSamples = processor->getBallistics().getHoldSamples();
    const auto holdDecay = processor->getBallistics().getHoldDecay();

    for (const double rate : { std::nan (""), 0.0, -48000.0, (double) inf })
    {
        SCOPED_TRACE (rate);
        processor->setRateAndBufferSizeDetails (rate, 512);
        processor->prepareToPlay (rate, 512);
        EXPECT_EQ (processor->getBallistics().getHoldSamples(), holdSamples);
        EXPECT_EQ (processor->getBallistics().getHoldDecay(), holdDecay);

        // The block's duration stays a number, and the meters still work.
        const double reading = settledReadings (*processor, 48000.0, 0.25, 0.25).first;
        EXPECT_TRUE (std::isfinite (processor->display.blockDuration));
        EXPECT_GE (processor->display.blockDuration, 0.0);
        EXPECT_NEAR (reading, steady, 1e-4 * steady);
    }
}

TEST_F (OrloProcessor, ReleaseResourcesClearsTheMeters)
{
    prepare (*processor, 48000.0);
    processor->setSharedSetting (0.0f, orlo::overCountSetting);
    processor->setSharedSetting (0.0f, orlo::overReferenceSetting); // overs from -4 dBFS
    settledReadings (*processor, 48000.0, 0.9, 0.9);
    processor->meters[0].holdMax = 0.7;
    const auto prev = processor->meters[0].prevLevel;
    ASSERT_GT (processor->meters[0].overCounter, 0);

    processor->releaseResources();

    for (const auto& m : processor->meters)
    {
        EXPECT_EQ (m.level, 0.0f);
        EXPECT_EQ (m.holdLevel, 0.0f);
        EXPECT_EQ (m.holdCounter, 0.0f);
        EXPECT_EQ (m.overCounter, 0.0);
    }
    EXPECT_EQ (processor->meters[0].prevLevel, prev);
    EXPECT_EQ (processor->meters[0].holdMax.get(), 0.7);
}

//==============================================================================
// Host parameters

TEST_F (OrloProcessor, ParameterNamesAndTheOtherIndices)
{
    EXPECT_EQ (processor->getNumParameters(), 2);
    EXPECT_EQ (processor->getParameterName (lrms), " LR/MS ");
    EXPECT_EQ (processor->getParameterName (hold), "Hold");
    EXPECT_EQ (processor->getParameterName (2), " ");
    EXPECT_EQ (processor->getParameterText (2), " ");
    EXPECT_EQ (processor->getParameter (2), 0.0f);

    processor->setParameter (2, 0.7f);
    processor->setParameter (-1, 0.7f);
    EXPECT_EQ (processor->getParameter (lrms), 0.0f);
    EXPECT_EQ (processor->getParameter (hold), 0.0f);
}

TEST_F (OrloProcessor, HoldParameterSetsTheModeAndRestartsTheHeldMaxima)
{
    struct Case { float x; float mode; const char* text; };
    const Case cases[] = { { 0.0f, 0, "Off" },      { 0.24f, 0, "Off" },      { 0.25f, 1, "Infinity" },
                           { 0.5f, 1, "Infinity" }, { 0.74f, 1, "Infinity" }, { 0.75f, 2, "On" },
                           { 1.0f, 2, "On" } };

    for (const auto& c : cases)
    {
        processor->meters[0].holdMax = 0.4;
        processor->meters[1].holdMax = 0.6;
        processor->setParameter (hold, c.x);

        EXPECT_EQ (processor->getParameter (hold), c.x);
        EXPECT_EQ (processor->getHoldMode(), c.mode) << c.x;
        EXPECT_EQ (processor->getParameterText (hold), c.text) << c.x;
        EXPECT_EQ (processor->meters[0].holdMax.get(), restarted);
        EXPECT_EQ (processor->meters[1].holdMax.get(), restarted);
    }
}

TEST_F (OrloProcessor, ParameterValuesOutsideZeroToOneAreLimitedAndNonNumbersIgnored)
{
    struct Case { int index; float x; float expected; };
    const Case cases[] = { { hold, 2.0f, 1.0f }, { hold, -0.5f, 0.0f }, { lrms, 7.0f, 1.0f }, { lrms, -1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        processor->setParameter (c.index, c.x);
        EXPECT_EQ (processor->getParameter (c.index), c.expected) << c.index << " " << c.x;
    }
    EXPECT_EQ (processor->getHoldMode(), 0.0f);

    processor->setParameter (hold, 0.75f);
    processor->setParameter (lrms, 0.6f);
    processor->meters[0].holdMax = 0.4;

    for (const float x : { nan, inf, -inf })
    {
        processor->setParameter (hold, x);
        processor->setParameter (lrms, x);
        EXPECT_EQ (processor->getParameter (hold), 0.75f);
        EXPECT_EQ (processor->getParameter (lrms), 0.6f);
        EXPECT_EQ (processor->getHoldMode(), 2.0f);
        EXPECT_EQ (processor->meters[0].holdMax.get(), 0.4);
    }
}

//==============================================================================
// Display operations

TEST_F (OrloProcessor, DisplayLevelJumpsUpAndGlidesDown)
{
    struct Case { float prev, level, c, expected; };
    const Case cases[] = {
        { 0.2f, 0.5f, 0.3f, 0.5f },  // rising: shown at once
        { 0.2f, 0.5f, 0.0f, 0.5f },
        { 0.6f, 0.2f, 0.25f, 0.75f * 0.6f + 0.25f * 0.2f },
        { 0.6f, 0.2f, 0.0f, 0.6f },
        { 0.6f, 0.2f, 1.0f, 0.2f },
        { 0.6f, 0.2f, 1.5f, -0.5f * 0.6f + 1.5f * 0.2f }, // continues past the level
        { 0.4f, 0.4f, 0.7f, 0.4f },
    };

    for (int meter = 0; meter < 2; ++meter)
    {
        for (const auto& c : cases)
        {
            auto& m = processor->meters[meter];
            m.prevLevel = c.prev;
            m.level = c.level;
            const float shown = processor->getDisplayLevel (meter, c.c);
            EXPECT_NEAR (shown, c.expected, 1e-6f) << meter << ": " << c.prev << " -> " << c.level << " at " << c.c;
            EXPECT_EQ (m.displayLevel, shown);
        }
    }
}

TEST_F (OrloProcessor, DisplayHoldInModesOffAndOnFollowsTheHoldValue)
{
    for (const float x : { 0.0f, 1.0f })
    {
        processor->setParameter (hold, x);
        auto& m = processor->meters[1];
        m.prevHold = 0.6f;
        m.holdLevel = 0.2f;
        EXPECT_NEAR (processor->getDisplayHold (1, 0.5f), 0.4f, 1e-6f);
        EXPECT_NEAR (m.displayHold, 0.4f, 1e-6f);

        m.holdLevel = 0.7f;
        EXPECT_EQ (processor->getDisplayHold (1, 0.5f), 0.7f);
        m.holdMax = 5.0; // not looked at outside Infinity
        EXPECT_EQ (processor->getDisplayHold (1, 0.5f), 0.7f);
        EXPECT_EQ (m.holdMax.get(), 5.0);
    }
}

TEST_F (OrloProcessor, DisplayHoldInInfinityShowsTheRunningMaximum)
{
    processor->setParameter (hold, 0.5f); // Infinity, maxima restarted

    for (int meter = 0; meter < 2; ++meter)
    {
        auto& m = processor->meters[meter];
        m.prevHold = m.holdLevel = 0.3f;
        EXPECT_EQ (processor->getDisplayHold (meter, 0.5f), 0.3f); // takes the current value
        EXPECT_EQ (m.holdMax.get(), (double) 0.3f);

        m.prevHold = 0.3f;
        m.holdLevel = 0.1f;
        EXPECT_EQ (processor->getDisplayHold (meter, 0.5f), 0.3f); // keeps the maximum
        EXPECT_EQ (m.displayHold, 0.3f);

        m.holdLevel = 0.8f;
        EXPECT_EQ (processor->getDisplayHold (meter, 0.5f), 0.8f);
        EXPECT_EQ (m.holdMax.get(), (double) 0.8f);
    }
}

TEST_F (OrloProcessor, DisplayHoldDropsAnImplausibleMaximumOfMeterBOnly)
{
    processor->setParameter (hold, 0.5f);

    for (const double bad : { 3.0, 3.5, -0.06, -1.0 })
    {
        for (auto& m : processor->meters)
        {
            m.holdMax = bad;
            m.prevHold = m.holdLevel = 0.4f;
        }

        EXPECT_EQ (processor->getDisplayHold (1, 0.5f), 0.4f) << bad;
        EXPECT_EQ (processor->meters[1].holdMax.get(), (double) 0.4f);

        const float a = processor->getDisplayHold (0, 0.5f);
        if (bad > 0.4)
        {
            EXPECT_EQ (a, (float) bad);
            EXPECT_EQ (processor->meters[0].holdMax.get(), bad);
        }
        else
        {
            EXPECT_EQ (a, 0.4f);
        }
    }
}

TEST_F (OrloProcessor, ResetHoldDisplaysRestartsTheHeldValuesInInfinityOnly)
{
    processor->setParameter (hold, 0.5f);
    auto& a = processor->meters[0];
    auto& b = processor->meters[1];

    // Right after the Hold parameter changed, both maxima are restarted.
    a.holdLevel = b.holdLevel = 0.5f;
    a.holdCounter = b.holdCounter = 100.0f;
    processor->resetHoldDisplays (0.5f);
    EXPECT_EQ (a.holdLevel, (float) restarted);
    EXPECT_EQ (b.holdLevel, (float) restarted);
    EXPECT_EQ (a.holdCounter, 0.0f);
    EXPECT_EQ (b.holdCounter, 0.0f);

    // A running maximum starts again from the level shown now.
    a.holdMax = 0.9;
    a.prevLevel = 0.5f;
    a.level = 0.3f;
    b.displayLevel = 0.123f;
    processor->resetHoldDisplays (0.5f);
    EXPECT_NEAR (a.displayLevel, 0.4f, 1e-6f);
    EXPECT_NEAR (a.holdMax.get(), 0.4, 1e-6);
    EXPECT_NEAR (a.holdLevel, 0.4f, 1e-6f);
    EXPECT_EQ (b.holdMax.get(), restarted);
    EXPECT_EQ (b.displayLevel, 0.123f);

    // Other modes leave everything as it is.
    for (const float x : { 0.0f, 1.0f })
    {
        processor->setParameter (hold, x);
        a.holdMax = 0.9;
        a.holdLevel = 0.7f;
        a.holdCounter = 12.0f;
        processor->resetHoldDisplays (0.5f);
        EXPECT_EQ (a.holdMax.get(), 0.9);
        EXPECT_EQ (a.holdLevel, 0.7f);
        EXPECT_EQ (a.holdCounter, 12.0f);
    }
}

} // namespace
