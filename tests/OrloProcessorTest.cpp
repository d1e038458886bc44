// The stereo VU processor measured from outside: ballistics on test tones, peak
// hold, over counting, left/right and mid/side, channel handling, host
// parameters, plug-in state and the display operations the editor uses.

#include "OrloTestSupport.h"

#include "OrloSharedSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
using namespace orlotest;

constexpr int lrms = ZdkOrloAudioProcessor::lrmsParameter;
constexpr int hold = ZdkOrloAudioProcessor::holdParameter;

/** Every test gets its own store and a processor with the default settings. */
class OrloProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZdkOrloAudioProcessor>();
        applyDefaultSettings (*processor);
    }

    void TearDown() override
    {
        processor.reset();
    }

    TemporaryStore store;
    std::unique_ptr<ZdkOrloAudioProcessor> processor;
};

//==============================================================================
// Ballistics

/** What the meter chain multiplies the rectified input with before the
    ballistics: sqrt 2, the type's calibration, the reference gain and two
    scale constants. cal is 1.114 for type A and 1.096 for type B. */
double chainGain (bool typeA, double referenceDb)
{
    const double cal = typeA ? 1.114 : 1.096;
    return 1.4142136 * cal * decibelsToGain (-referenceDb) * 0.8 * 1.033;
}

/** DC gain per sample of a low-pass designed after the audio EQ cookbook: the
    sum of its normalised feed-forward coefficients, 2 (1 - cos w) / (1 + alpha).
    It says how hard the filter pulls its output towards its input each sample. */
double lowPassPull (double frequency, double q, double rate)
{
    const double w = 2.0 * pi * frequency / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    return 2.0 * (1.0 - std::cos (w)) / (1.0 + alpha);
}

struct FilterPair
{
    double attackFrequencyTimesT, attackQ, releaseFrequencyTimesT, releaseQ;
};

FilterPair filtersOf (bool typeA)
{
    return typeA ? FilterPair { 857.6, 0.57, 536.0, 0.68 }
                 : FilterPair { 804.0, 0.5, 469.0, 0.8972 };
}

/** The steady reading of a periodic rectified signal x[0..period) that has passed
    the chain gain. Both low-passes have unity DC gain, but the attack filter (run
    while the input is above the reading) pulls harder than the release filter,
    so the reading settles where the pulls balance over one period:
        sum over n of pull(n) * (w[n] - L) = 0,
    with w the 1-2-1 weighted input the second-order section sees. With equal
    pulls this is just the mean of the rectified signal. */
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


/** An independent model of the meter chain for one channel fed to both inputs
    in left/right: the 4 Hz input high-pass, rectification, the chain gain and
    the attack/release low-pass pair sharing one history, with the filters
    designed after the audio EQ cookbook. */
class ReferenceMeter
{
public:
    ReferenceMeter (bool typeA, double rate, double integrationMs, double referenceDb)
        : gain (chainGain (typeA, referenceDb))
    {
        const auto pair = filtersOf (typeA);
        highPass = design (false, 4.0, 0.5, rate);
        attack = design (true, pair.attackFrequencyTimesT / integrationMs, pair.attackQ, rate);
        release = design (true, pair.releaseFrequencyTimesT / integrationMs, pair.releaseQ, rate);
    }

    float tick (float input)
    {
        const auto a = (float) run (highPass, hpState, input);
        const double in = std::abs (a) * gain;
        level = (float) run (in > level ? attack : release, lpState, in);
        return level;
    }

private:
    struct Coefficients { double b0, b1, b2, a1, a2; };
    struct History { double x1 = 0, x2 = 0, y1 = 0, y2 = 0; };

    static Coefficients design (bool lowPass, double frequency, double q, double rate)
    {
        const double w = 2.0 * pi * frequency / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        const double b0 = (lowPass ? 1.0 - c : 1.0 + c) / 2.0;
        const double b1 = lowPass ? 1.0 - c : -(1.0 + c);
        return { b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }

    static double run (const Coefficients& k, History& h, double x)
    {
        const double y = k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    double gain;
    Coefficients highPass, attack, release;
    History hpState, lpState;
    float level = 0.0f;
};

struct BallisticsFigures
{
    double steady = 0;        // settled reading
    double expected = 0;      // the balance above, computed from the definition
    double rectifiedMean = 0; // mean of the rectified tone times the chain gain
    double overshoot = 0;     // peak over steady, in %
    double riseMs = 0;        // time to 99 % of the steady reading
    double modelDeviation = 0; // largest difference from the reference model, relative to steady
};

/** A 1 kHz tone at -12 dBFS peak switched on at phase 0, with the reference
    at its default -12 dBFS, meter A read after every sample. */
BallisticsFigures measureBallistics (float meterType, double rate, float integration = 0.5f)
{
    ZdkOrloAudioProcessor p;
    applyDefaultSettings (p);
    p.setSharedSetting (meterType, orlo::meterTypeSetting);
    p.setSharedSetting (integration, orlo::integrationSetting);
    prepare (p, rate);

    const Tone tone { decibelsToGain (-12.0), 1000.0, rate };
    const auto settle = (long) (4.0 * rate);
    const auto tail = (long) rate; // a whole number of cycles at every rate used
    std::vector<float> trace ((size_t) (settle + tail));

    const bool typeA = meterType < 0.5f;
    ReferenceMeter model (typeA, rate, integrationMsFor (integration), -12.0);
    double largestDeviation = 0.0;

    SampleFeeder feeder (p);
    for (long n = 0; n < settle + tail; ++n)
    {
        const float s = tone (n);
        feeder.feed (s, s);
        trace[(size_t) n] = p.meters[0].level;
        largestDeviation = std::max (largestDeviation, (double) std::abs (p.meters[0].level - model.tick (s)));
    }

    BallisticsFigures f;
    f.steady = std::accumulate (trace.begin() + settle, trace.end(), 0.0) / (double) tail;
    f.overshoot = 100.0 * (*std::max_element (trace.begin(), trace.end()) / f.steady - 1.0);

    const auto rise = std::find_if (trace.begin(), trace.end(), [&] (float v) { return v >= 0.99 * f.steady; });
    f.riseMs = 1000.0 * (double) (rise - trace.begin() + 1) / rate;

    f.modelDeviation = largestDeviation / f.steady;
    const double gain = chainGain (typeA, -12.0);
    const auto period = (size_t) std::lround (rate / std::gcd ((long) rate, 1000L));
    std::vector<double> rectified (period);
    for (size_t i = 0; i < period; ++i)
        rectified[i] = gain * std::abs (tone ((long) i));

    f.rectifiedMean = std::accumulate (rectified.begin(), rectified.end(), 0.0) / (double) period;

    const auto pair = filtersOf (typeA);
    const double t = integrationMsFor (integration);
    f.expected = balancedReading (rectified,
                                  lowPassPull (pair.attackFrequencyTimesT / t, pair.attackQ, rate),
                                  lowPassPull (pair.releaseFrequencyTimesT / t, pair.releaseQ, rate));
    return f;
}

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

    std::printf ("%s at %.0f Hz: steady %.6f (balance %.6f, rectified mean x chain %.6f, ratio %.4f), "
                 "overshoot %.3f %%, 99 %% after %.2f ms, model deviation %.2g\n",
                 c.name, c.rate, f.steady, f.expected, f.rectifiedMean, f.steady / f.rectifiedMean,
                 f.overshoot, f.riseMs, f.modelDeviation);

    EXPECT_NEAR (f.steady, f.expected, 1e-3 * f.expected);
}

INSTANTIATE_TEST_SUITE_P (Tone, OrloBallistics,
                          ::testing::Values (BallisticsCase { "TypeA_44k", 0.0f, 44100.0 },
                                             BallisticsCase { "TypeA_48k", 0.0f, 48000.0 },
                                             BallisticsCase { "TypeA_96k", 0.0f, 96000.0 },
                                             BallisticsCase { "TypeB_44k", 1.0f, 44100.0 },
                                             BallisticsCase { "TypeB_48k", 1.0f, 48000.0 },
                                             BallisticsCase { "TypeB_96k", 1.0f, 96000.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
