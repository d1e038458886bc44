#pragma once

// Helpers shared by the stereo VU tests: a processor per test with the default
// settings in a private store, a stand-in host that drives the processor the way
// a plug-in client does, and an independent model of the meter. What every
// edition's tests share comes from TestSupport.h.

#include "TestSupport.h"

#include "ZdkOrloAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace orlotest
{
using namespace zdktest;

inline const juce::String vuKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO";

/** The eight settings as a fresh store gives them, by setting index. */
inline constexpr float defaultSettings[8] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.222f, 1.0f };

/** Puts every process-wide setting back to its default, so that a test does not
    depend on what an earlier test in the same process left behind. */
inline void applyDefaultSettings (ZdkOrloAudioProcessor& p)
{
    for (int i = 0; i < 8; ++i)
        p.setSharedSetting (defaultSettings[i], i);
}

/** Every test gets its own store and a processor with the default settings. */
class ProcessorFixture : public ::testing::Test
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

/** The plug-in offers {2,2}, {1,2} and {1,1}; this one also takes two inputs
    and four outputs, as some hosts wire an insert. */
class FourOutProcessor : public ZdkOrloAudioProcessor
{
public:
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainInputChannels() == 2 && layout.getMainOutputChannels() == 4;
    }
};

/** Runs one block the way a host does, under the processor's callback lock
    (prepare it with zdktest::prepare first). */
inline void process (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (p.getCallbackLock());
    p.processBlock (buffer, midi);
}

/** Feeds a signal one sample at a time, so every sample's meter state can be seen. */
class SampleFeeder
{
public:
    explicit SampleFeeder (ZdkOrloAudioProcessor& p, int numChannels = 2)
        : processor (p), buffer (numChannels, 1)
    {
    }

    void feed (float left, float right)
    {
        buffer.setSample (0, 0, left);
        if (buffer.getNumChannels() > 1)
            buffer.setSample (1, 0, right);

        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

private:
    ZdkOrloAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

inline double decibelsToGain (double db) { return std::pow (10.0, db / 20.0); }

/** The integration time the ballistics use for a normalised setting x: 200 steps
    over a factor of 32 around the 350.1 ms middle. */
inline double integrationMsFor (float x)
{
    const int step = (int) (200.0 * (double) x + 0.5);
    return std::pow (32.0, step / 200.0) * 53.0330086 * 1.167;
}

//==============================================================================
// An independent model of one meter, written from the definition of the chain.

/** What the meter chain multiplies the rectified input with before the
    ballistics: sqrt 2, the type's calibration (1.114 for type A, 1.096 for type
    B), the input gain of the reference level and two scale constants. */
inline double chainGain (bool typeA, double referenceDb)
{
    const double cal = typeA ? 1.114 : 1.096;
    return 1.4142136 * cal * decibelsToGain (-referenceDb) * 0.8 * 1.033;
}

struct LowPassSpec
{
    double frequency, q;
};

/** The ballistics pair of a meter type for integration time t (ms). */
inline std::pair<LowPassSpec, LowPassSpec> ballisticsFilters (bool typeA, double t)
{
    if (typeA)
        return { { 857.6 / t, 0.57 }, { 536.0 / t, 0.68 } };

    return { { 804.0 / t, 0.5 }, { 469.0 / t, 0.8972 } };
}

/** DC gain per sample of a cookbook low-pass: the sum of its normalised
    feed-forward coefficients, 2 (1 - cos w) / (1 + alpha). It says how hard the
    filter pulls its output towards its input on each sample. */
inline double lowPassPull (const LowPassSpec& f, double rate)
{
    const double w = 2.0 * pi * f.frequency / rate;
    const double alpha = std::sin (w) / (2.0 * f.q);
    return 2.0 * (1.0 - std::cos (w)) / (1.0 + alpha);
}

/** One meter fed by one channel in left/right: the 4 Hz input high-pass,
    rectification, the chain gain, then the attack low-pass while the input is
    above the reading and the release low-pass otherwise, both continuing from
    one shared history. Filters designed after the audio EQ cookbook. */
class ReferenceMeter
{
public:
    ReferenceMeter (LowPassSpec attackSpec, LowPassSpec releaseSpec, double gainOfChain, double rate)
        : gain (gainOfChain),
          highPass (design (false, { 4.0, 0.5 }, rate)),
          attack (design (true, attackSpec, rate)),
          release (design (true, releaseSpec, rate))
    {
    }

    ReferenceMeter (bool typeA, double integrationMs, double referenceDb, double rate)
        : ReferenceMeter (ballisticsFilters (typeA, integrationMs).first,
                          ballisticsFilters (typeA, integrationMs).second,
                          chainGain (typeA, referenceDb), rate)
    {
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

    static Coefficients design (bool lowPass, LowPassSpec f, double rate)
    {
        const double w = 2.0 * pi * f.frequency / rate;
        const double alpha = std::sin (w) / (2.0 * f.q);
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

/** Feeds the tone to both inputs one sample at a time and returns how far meter
    A strays from the model fed with the same samples, at the largest. */
inline double largestModelDeviation (ZdkOrloAudioProcessor& p, ReferenceMeter model, const Tone& tone, long numSamples)
{
    SampleFeeder feeder (p);
    double largest = 0.0;

    for (long n = 0; n < numSamples; ++n)
    {
        feeder.feed (tone (n), tone (n));
        largest = std::max (largest, (double) std::abs (p.meters[0].level - model.tick (tone (n))));
    }

    return largest;
}
} // namespace orlotest
