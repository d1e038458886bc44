// The single-meter processors measured from outside: what their one needle makes
// of the two inputs, held against the stereo edition of the same meter type fed
// with the same audio; their hold-mode rules; and a settings load or change that
// comes while a block runs, which must neither wait for the block nor retune the
// filters under it.

#include "TestSupport.h"

#include "OrloSharedSettings.h"
#include "OrloTestSupport.h"

#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <Registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace zdktest;

constexpr double rate = 48000.0;

/** The sample of input channel ch at index i. */
using Signal = std::function<float (int ch, long i)>;

/** Runs numSamples samples through in blocks, under the callback lock as a host
    does, and calls afterBlock after each block. */
void run (juce::AudioProcessor& p, const Signal& signal, long numSamples, int blockSize = 256,
          const std::function<void()>& afterBlock = {})
{
    const auto numIn = p.getTotalNumInputChannels();
    juce::AudioBuffer<float> buffer (juce::jmax (numIn, p.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    for (long start = 0; start < numSamples; start += blockSize)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, ch < numIn ? signal (ch, start + i) : 0.0f);

        {
            const juce::ScopedLock lock (p.getCallbackLock());
            p.processBlock (buffer, midi);
        }

        if (afterBlock)
            afterBlock();
    }
}

/** Everything a meter meets, in turns of 6000 samples: a tone, noise, silence that
    lets the holds fall, and full-scale peaks that make overs. Each channel has its
    own noise, so signals on different channels differ. */
float mixedSignal (int ch, long i)
{
    static const auto noise = []
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> d (-0.3f, 0.3f);
        std::vector<float> v (2 * 6000);
        for (auto& x : v)
            x = d (random);
        return v;
    }();

    switch ((i / 6000) % 4)
    {
        case 0:  return (float) (0.3 * std::sin (2.0 * pi * 700.0 * (double) i / rate));
        case 1:  return noise[(size_t) (ch * 6000 + i % 6000)];
        case 2:  return 0.0f;
        default: return i % 40 < 6 ? 1.0f : -0.1f;
    }
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }

/** What a comparison run went through: complete over runs, and holds that fell. */
struct Coverage
{
    void observe (double overCounter, double holdLevel)
    {
        largestOver = std::max (largestOver, overCounter);
        holdsFalling += holdLevel < previousHold ? 1 : 0;
        previousHold = holdLevel;
    }

    void expectOversAndFallingHolds() const
    {
        EXPECT_GE (largestOver, 2.0);
        EXPECT_GT (holdsFalling, 20);
    }

    double largestOver = 0.0, previousHold = 0.0;
    int holdsFalling = 0;
};

//==============================================================================
// Single VU

struct VuSetting
{
    int stereoIndex;
    int singleIndex;
    float value;
};

/** Type A, a -6 dB reference, a short hold (0.14 s after its correction) and over
    runs of 2 samples from -1 dBFS, so that holds fall and overs complete within
    the signal; the stereo and the single set by their own indices. */
const VuSetting vuSettings[] = {
    { orlo::meterTypeSetting, 0, 0.0f },   { orlo::referenceSetting, 1, 0.75f },
    { orlo::integrationSetting, 2, 0.5f }, { orlo::holdTimeSetting, 4, 0.0875f },
    { orlo::overCountSetting, 5, 0.111f }, { orlo::overReferenceSetting, 6, 0.5f },
};

/** Every test gets its own store and a processor with the defaults it gives. */
template <typename Processor>
class SingleMeterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (store.isReady());
        single = std::make_unique<Processor>();
    }

    TemporaryStore store;
    std::unique_ptr<Processor> single;
};

/** A block in progress: another thread, standing in for the audio thread, holds
    the processor's callback lock until finish (or the end of the scope). */
class BlockInProgress
{
public:
    explicit BlockInProgress (juce::AudioProcessor& p)
        : audio ([this, &p]
          {
              const juce::ScopedLock lock (p.getCallbackLock());
              locked.set_value();
              done.get_future().wait();
          })
    {
        locked.get_future().wait();
    }

    ~BlockInProgress() { finish(); }

    void finish()
    {
        if (audio.joinable())
        {
            done.set_value();
            audio.join();
        }
    }

    /** Runs call on a thread of its own and tells whether it returned while the
        block was still running. */
    template <typename Call>
    static bool returnsWithoutWaiting (Call&& call)
    {
        auto f = std::async (std::launch::async, std::forward<Call> (call));
        return f.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    }

private:
    std::promise<void> locked, done;
    std::thread audio;
};

using SingleVu = SingleMeterFixture<ZdkOrloMAudioProcessor>;

struct ChannelCase
{
    const char* name;
    int numInputs;
    double left, right; // gain of the tone on each input
    double expectedDb;  // relative to the same tone in phase on both inputs
};

TEST_F (SingleVu, ReadsTheAverageOfBothRectifiedInputs)
{
    // Half the rectified sum: one silent input halves the reading (-6.02 dB),
    // opposite polarities add like equal ones, and a single input reads alone.
    const double half = 20.0 * std::log10 (0.5);
    const ChannelCase cases[] = {
        { "channel 0 alone", 2, 1.0, 0.0, half },
        { "channel 1 alone", 2, 0.0, 1.0, half },
        { "opposite polarity", 2, 1.0, -1.0, 0.0 },
        { "a single input", 1, 1.0, 0.0, 0.0 },
    };

    const auto readingOf = [] (int numInputs, double left, double right)
    {
        ZdkOrloMAudioProcessor p;
        prepare (p, rate, numInputs, 2);
        const Tone tone { 0.25, 1000.0, rate };
        std::vector<float> levels;
        const Signal signal = [&] (int ch, long i) { return (float) ((ch == 0 ? left : right) * tone (i)); };
        run (p, signal, (long) (2.1 * rate), 48, [&] { levels.push_back (p.meters[0].level); });
        const auto window = (size_t) (0.1 * rate / 48.0);
        double sum = 0.0;
        for (auto it = levels.end() - (long) window; it != levels.end(); ++it)
            sum += *it;
        return 20.0 * std::log10 (sum / (double) window);
    };

    const auto inPhase = readingOf (2, 1.0, 1.0);

    for (const auto& c : cases)
        EXPECT_NEAR (readingOf (c.numInputs, c.left, c.right) - inPhase, c.expectedDb, 0.01) << c.name;
}

TEST_F (SingleVu, SameSignalOnBothInputsReadsLikeTheStereoMeterA)
{
    ZdkOrloAudioProcessor stereo;

    for (const auto& s : vuSettings)
    {
        stereo.setSharedSetting (s.value, s.stereoIndex);
        single->setSharedSetting (s.value, s.singleIndex);
    }

    prepare (stereo, rate);
    prepare (*single, rate);

    // The hold of this edition falls by a single-precision factor: 24 dB in one
    // integration time (350.1 ms at this setting).
    const auto decay = 1.0 - std::pow (0.0625, 1.0 / (orlotest::integrationMsFor (0.5f) * rate * 0.001));
    EXPECT_EQ (single->getBallistics().getHoldDecay(), (float) decay);
    EXPECT_EQ (single->getBallistics().getHoldSamples(), stereo.getBallistics().getHoldSamples());

    const Signal same = [] (int, long i) { return mixedSignal (0, i); };
    std::vector<float> needle, hold;
    std::vector<double> over;
    run (*single, same, 96000, 256, [&]
    {
        needle.push_back (single->meters[0].level);
        hold.push_back (single->meters[0].holdLevel);
        over.push_back (single->meters[0].overCounter);
    });

    size_t block = 0;
    double largestHoldDifference = 0.0;
    Coverage coverage;

    run (stereo, same, 96000, 256, [&]
    {
        const auto& a = stereo.meters[0];
        ASSERT_EQ (needle[block], a.level) << "block " << block;
        ASSERT_EQ (over[block], a.overCounter) << "block " << block;
        if (a.holdLevel > 0.0f)
            largestHoldDifference = std::max (largestHoldDifference, (double) std::abs (hold[block] - a.holdLevel) / a.holdLevel);
        coverage.observe (a.overCounter, a.holdLevel);
        ++block;
    });

    coverage.expectOversAndFallingHolds();
    EXPECT_LT (largestHoldDifference, 1.0e-5);
}

TEST_F (SingleVu, ChoosingInfinityAgainKeepsTheRunningMaximum)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    prepare (*single, rate);
    auto& display = single->getMeterDisplay();
    const Signal loud = [] (int, long i) { return i % 2 == 0 ? 0.5f : -0.5f; };
    const Signal quiet = [] (int, long i) { return i % 2 == 0 ? 0.05f : -0.05f; };

    single->setParameter (0, 0.5f); // Infinity
    run (*single, loud, 24000);
    const auto peak = display.getDisplayHold (0, 1.0f);
    run (*single, quiet, 200000); // the hold value has fallen long since
    ASSERT_LT (single->meters[0].holdLevel, 0.5f * peak);

    // Infinity chosen again, with the same or another value: the maximum stays.
    for (const float x : { 0.5f, 0.3f, 0.7f })
    {
        single->setParameter (0, x);
        EXPECT_EQ (display.getDisplayHold (0, 1.0f), peak) << x;
    }

    // On restarts the maximum; back in Infinity it starts from the hold shown now.
    single->setParameter (0, 1.0f);
    EXPECT_EQ (single->display.getHoldMode(), 2.0f);
    EXPECT_EQ (single->meters[0].holdMax.get(), ZdkOrloMAudioProcessor::restartedHoldMax);
    single->setParameter (0, 0.5f);
    EXPECT_LT (display.getDisplayHold (0, 1.0f), 0.5f * peak);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (SingleVu, HoldLengthFollowsTheHostRateWhileTheDecayStopsAtItsLimits)
{
    struct Case { double rate, decayRate; };

    for (const auto c : { Case { 8000.0, 22050.0 }, Case { 44100.0, 44100.0 }, Case { 384000.0, 192000.0 } })
    {
        prepare (*single, c.rate);
        const auto decay = 1.0 - std::pow (0.0625, 1.0 / (orlotest::integrationMsFor (0.5f) * c.decayRate * 0.001));
        EXPECT_EQ (single->getBallistics().getHoldDecay(), (float) decay) << c.rate;
        EXPECT_EQ (single->getBallistics().getHoldSamples(), (float) (1000.0 * 0.001 * c.rate)) << c.rate;
    }
}

TEST_F (SingleVu, ALoadDuringABlockRetunesAtTheNextBlockWithoutWaiting)
{
    prepare (*single, rate);
    const auto& attack = single->meters[0].getAttackFilter();
    ASSERT_DOUBLE_EQ (attack.getFrequency(), 804.0 / orlotest::integrationMsFor (0.5f)); // type B, 350.1 ms

    // Type A at 61.9 ms in the store.
    const auto key = juce::String (zdk::registryKeys::vuSettings);
    ASSERT_TRUE (zdk::registry::setValue (key + "\\vuType", "0"));
    ASSERT_TRUE (zdk::registry::setValue (key + "\\vuIntegration", "0"));

    {
        BlockInProgress block (*single);
        bool loaded = false;
        EXPECT_TRUE (BlockInProgress::returnsWithoutWaiting ([&] { loaded = single->loadSharedSettings(); }))
            << "the load waited for the running block";
        EXPECT_TRUE (loaded);

        // The filters the block runs are left alone.
        EXPECT_DOUBLE_EQ (attack.getFrequency(), 804.0 / orlotest::integrationMsFor (0.5f));
        EXPECT_DOUBLE_EQ (attack.getQ(), 0.5);
    }

    // The next block retunes before it meters.
    run (*single, [] (int, long) { return 0.0f; }, 1, 1);
    EXPECT_DOUBLE_EQ (attack.getFrequency(), 857.6 / orlotest::integrationMsFor (0.0f));
    EXPECT_DOUBLE_EQ (attack.getQ(), 0.57);
    EXPECT_DOUBLE_EQ (single->meters[0].getReleaseFilter().getFrequency(), 536.0 / orlotest::integrationMsFor (0.0f));
}

//==============================================================================
// Single PPM

using SinglePpm = SingleMeterFixture<ZdkKettaMAudioProcessor>;

TEST_F (SinglePpm, MetersChannelZeroAloneAndPassesEveryChannel)
{
    prepare (*single, rate);
    const Signal onChannel1 = [] (int ch, long i) { return ch == 1 ? mixedSignal (1, i) : 0.0f; };

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample (1, i, onChannel1 (1, i));
    const auto original = buffer;
    {
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (single->getCallbackLock());
        single->processBlock (buffer, midi);
    }
    EXPECT_TRUE (sameSamples (buffer, 0, original, 0) && sameSamples (buffer, 1, original, 1));

    // The needle reads exactly what it reads in silence.
    ZdkKettaMAudioProcessor silent;
    prepare (silent, rate);
    std::vector<zdk::PpmMeterKernel> rest;
    run (silent, [] (int, long) { return 0.0f; }, 48000, 256, [&] { rest.push_back (silent.meters[0]); });

    size_t restBlock = 0;
    single->releaseResources();
    run (*single, onChannel1, 48000, 256, [&]
    {
        const auto& m = single->meters[0];
        const auto& r = rest[restBlock++];
        ASSERT_TRUE (sameBits (m.level, r.level) && sameBits (m.holdLevel, r.holdLevel)) << restBlock;
        ASSERT_LT (m.level, 1.0e-9);
        ASSERT_EQ (m.overCounter, 0.0);
    });

    // One input copied to two outputs is metered like channel 0 of two.
    ZdkKettaMAudioProcessor mono;
    prepare (mono, rate, 1, 2);
    prepare (*single, rate);
    single->releaseResources();
    const Signal channel0 = [] (int, long i) { return mixedSignal (0, i); };
    std::vector<double> levels;
    run (mono, channel0, 24000, 256, [&] { levels.push_back (mono.meters[0].level); });
    size_t block = 0;
    run (*single, [] (int ch, long i) { return mixedSignal (ch, i); }, 24000, 256,
         [&] { ASSERT_TRUE (sameBits (levels[block++], single->meters[0].level)) << block; });
}

TEST_F (SinglePpm, ReadsLikeTheStereoMeterAInLeftRight)
{
    ZdkKettaAudioProcessor stereo;

    // A 10 ms integration, a short hold, a fast return and runs of 2 samples from
    // -1 dBFS; both editions number these six settings alike.
    const std::pair<int, float> settings[] = { { 0, 0.75f }, { 1, 0.5f }, { 2, 0.05f },
                                                { 3, 0.1f }, { 4, 0.111f }, { 5, 0.5f } };

    for (const auto& [index, value] : settings)
    {
        stereo.setSharedSetting (value, index);
        single->setSharedSetting (value, index);
    }

    prepare (stereo, rate);
    prepare (*single, rate);
    ASSERT_EQ (stereo.getParameterText (ZdkKettaAudioProcessor::lrmsParameter), " LR ");

    // Different signals on the two inputs: meter A is channel 0's.
    const Signal signal = [] (int ch, long i) { return mixedSignal (ch, i); };
    std::vector<zdk::PpmMeterKernel> readings;
    run (*single, signal, 96000, 256, [&] { readings.push_back (single->meters[0]); });

    size_t block = 0;
    Coverage coverage;

    run (stereo, signal, 96000, 256, [&]
    {
        const auto& a = stereo.meters[0];
        const auto& r = readings[block];
        ASSERT_TRUE (sameBits (r.level, a.level)) << "block " << block;
        ASSERT_TRUE (sameBits (r.holdLevel, a.holdLevel)) << "block " << block;
        ASSERT_EQ (r.holdCounter, a.holdCounter) << "block " << block;
        ASSERT_EQ (r.overCounter, a.overCounter) << "block " << block;
        coverage.observe (a.overCounter, a.holdLevel);
        ++block;
    });

    coverage.expectOversAndFallingHolds();
}

TEST_F (SinglePpm, OffOrOnRestartsTheHoldFromTheLevelInfinityKeepsIt)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    prepare (*single, rate);
    auto& m = single->meters[0];
    EXPECT_EQ (m.holdMax.get(), 0.0); // a single needle starts at 0

    struct Case { float x; float mode; bool restarts; };
    const Case cases[] = { { 0.5f, 1.0f, false }, { 0.0f, 0.0f, true }, { 0.3f, 1.0f, false }, { 1.0f, 2.0f, true } };

    for (const auto& c : cases)
    {
        // A peak, then quiet: the hold stands above the falling level.
        run (*single, [] (int, long i) { return i % 2 == 0 ? 0.5f : -0.5f; }, 4800);
        run (*single, [] (int, long) { return 0.0f; }, 2400);
        const auto held = m.holdLevel;
        ASSERT_GT (held, m.level);

        single->setParameter (0, c.x);
        EXPECT_EQ (single->getHoldMode(), c.mode) << c.x;
        EXPECT_EQ (m.holdLevel, c.restarts ? m.level : held) << c.x;
        if (c.restarts)
        {
            EXPECT_EQ (m.holdMax.get(), m.level) << c.x;
            EXPECT_EQ (m.holdCounter, 0) << c.x;
        }
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (SinglePpm, ATimeSetDuringABlockReachesTheCoefficientsAtTheNextBlock)
{
    prepare (*single, rate);
    const auto before = single->getBallistics();

    {
        BlockInProgress block (*single);
        EXPECT_TRUE (BlockInProgress::returnsWithoutWaiting ([&] { single->setSharedSetting (0.25f, 3); })) // return time
            << "the change waited for the running block";
        EXPECT_EQ (single->getBallistics().releaseCoef, before.releaseCoef);
    }

    // 0.25 is step 20, b = 5: 316 ms at this instance's 48 kHz.
    run (*single, [] (int, long) { return 0.0f; }, 1, 1);
    const auto returnMs = 100.0 * std::pow (100.0, (double) 0.25f);
    EXPECT_DOUBLE_EQ (single->getBallistics().releaseCoef, 1.0 - std::pow (0.0625, 1.0 / (returnMs * rate * 0.001)));
    EXPECT_EQ (single->getBallistics().attackCoef, before.attackCoef);
}
} // namespace
