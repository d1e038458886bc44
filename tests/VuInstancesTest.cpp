// Two instances of each VU edition in one process. The ballistics settings are
// process-wide, but each instance derives its own filter tuning, hold length and
// hold fall from them with its own rate. A change made through one instance (as
// the settings face sets it, or by loading the stored settings) must reach the
// other from its next block: that one then meters exactly as an instance
// constructed with the new settings, while a change that moves nothing the
// instances derive from leaves their filters alone.

#include "TestSupport.h"

#include "OrloMSharedSettings.h"
#include "OrloSharedSettings.h"
#include "OrloTestSupport.h"
#include "ZdkOrloAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <Registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace zdktest;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** Meter type, integration and hold time: the settings the instances derive from. */
struct VuChange
{
    float meterType, integration, holdTime;
    const char *typeText, *integrationText, *holdText;
};

/** From the defaults (type B, 350.1 ms, 1 s) to type A, 88.9 ms and 0.25 s. */
constexpr VuChange change { 0.0f, 0.3f, 0.2f, "0", "0.3", "0.2" };

struct StereoVu
{
    using Processor = ZdkOrloAudioProcessor;
    static int index (int wholeSetIndex) { return wholeSetIndex; }
    static const orlo::SharedSettings& settings() { return orlo::sharedSettings(); }

    /** The process-wide set outlives every test: put it back to the defaults. */
    static void startFromDefaults()
    {
        Processor p;
        orlotest::applyDefaultSettings (p);
    }
};

struct SingleVu
{
    using Processor = ZdkOrloMAudioProcessor;
    static int index (int wholeSetIndex) { return orlom::layout.settingIndexOf (wholeSetIndex); }
    static const orlo::SharedSettings& settings() { return orlom::sharedSettings(); }

    /** Every constructor loads the (empty) store: the defaults. */
    static void startFromDefaults() { Processor p; }
};

template <typename Edition>
class VuInstances : public ::testing::Test
{
protected:
    using Processor = typename Edition::Processor;

    void SetUp() override
    {
        ASSERT_TRUE (store.isReady());
        Edition::startFromDefaults();
    }

    /** The new settings in the store, where a constructor or a load finds them. */
    static void storeTheChange()
    {
        const auto key = juce::String (zdk::registryKeys::vuSettings);
        ASSERT_TRUE (zdk::registry::setValue (key + "\\vuType", change.typeText));
        ASSERT_TRUE (zdk::registry::setValue (key + "\\vuIntegration", change.integrationText));
        ASSERT_TRUE (zdk::registry::setValue (key + "\\vuHold", change.holdText));
    }

    /** As the settings face stores them, through one instance. */
    static void setThrough (Processor& p)
    {
        p.setSharedSetting (change.meterType, Edition::index (orlo::meterTypeSetting));
        p.setSharedSetting (change.integration, Edition::index (orlo::integrationSetting));
        p.setSharedSetting (change.holdTime, Edition::index (orlo::holdTimeSetting));
    }

    static std::unique_ptr<Processor> prepared()
    {
        auto p = std::make_unique<Processor>();
        prepare (*p, rate, 2, 2, blockSize);
        return p;
    }

    /** Everything the needle leaves after each block, as bits: a tone burst that
        rises, holds and overs, then silence in which the hold falls. */
    static std::vector<float> readings (Processor& p, int numBlocks)
    {
        const Tone tone { 0.9, 997.0, rate };
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> values;
        long n = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                const auto x = (n % 24000) < 4800 ? tone (n) : 0.0f;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, -0.5f * x);
            }

            orlotest::process (p, buffer);
            const auto& m = p.meters[0];
            values.insert (values.end(), { m.level, m.holdLevel, m.holdCounter, (float) m.overCounter });
        }

        return values;
    }

    static ::testing::AssertionResult sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " against " << b.size() << " values";

        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "block " << i / 4 << ", value " << i % 4 << ": "
                                                     << a[i] << " against " << b[i];

        return ::testing::AssertionSuccess();
    }

    /** The other instance's needle from its next block on, against an instance
        constructed with the new settings; the settings are changed by change. */
    template <typename Change>
    void expectTheOtherFollows (Change&& makeChange)
    {
        auto through = prepared();
        auto other = prepared();
        auto metering = prepared();
        (void) readings (*metering, 40); // in the middle of a burst when the change comes

        // In the store as well, only so that a single-meter instance constructed
        // later reads the new settings too.
        storeTheChange();
        makeChange (*through);
        auto constructedAfter = prepared();

        // Readings from the next block on: bit for bit those of the new instance.
        EXPECT_TRUE (sameBits (readings (*other, 400), readings (*constructedAfter, 400)));

        // One that was metering derives the same at its next block.
        orlotest::process (*metering, *std::make_unique<juce::AudioBuffer<float>> (2, 0));
        const auto& derived = metering->getBallistics();
        const auto& expected = constructedAfter->getBallistics();
        EXPECT_TRUE (derived.isTunedForTypeA());
        EXPECT_EQ (derived.getHoldSamples(), expected.getHoldSamples());
        EXPECT_EQ (derived.getHoldDecay(), expected.getHoldDecay());
        EXPECT_EQ (metering->meters[0].getAttackFilter().getFrequency(),
                   constructedAfter->meters[0].getAttackFilter().getFrequency());
        EXPECT_EQ (metering->meters[0].getReleaseFilter().getQ(), constructedAfter->meters[0].getReleaseFilter().getQ());
    }

    TemporaryStore store;
};

using VuEditions = ::testing::Types<StereoVu, SingleVu>;
TYPED_TEST_SUITE (VuInstances, VuEditions);

TYPED_TEST (VuInstances, SettingsSetThroughOneInstanceReachTheOtherAtItsNextBlock)
{
    this->expectTheOtherFollows ([] (auto& through) { TestFixture::setThrough (through); });
}

TYPED_TEST (VuInstances, SettingsLoadedThroughOneInstanceReachTheOtherAtItsNextBlock)
{
    this->expectTheOtherFollows ([] (auto& through) { through.loadSharedSettings(); });
}

TYPED_TEST (VuInstances, TheNewSettingsReallyMeterDifferently)
{
    // The comparisons above would hold trivially if the change moved nothing.
    auto before = TestFixture::prepared();
    const auto old = TestFixture::readings (*before, 400);

    this->storeTheChange();
    TestFixture::setThrough (*before);
    auto after = TestFixture::prepared();
    EXPECT_FALSE (TestFixture::sameBits (old, TestFixture::readings (*after, 400)));
}

TYPED_TEST (VuInstances, UnchangedOrUnrelatedSettingsDoNotRetune)
{
    // A retune restarts the filters' anti-denormal offsets, which moves the
    // readings' last bits: storing what the instances already derive from, or a
    // setting they do not derive from, must leave them alone.
    auto through = TestFixture::prepared();
    auto other = TestFixture::prepared();
    auto untouched = TestFixture::prepared();
    const auto& settings = TypeParam::settings();

    const auto first = TestFixture::readings (*other, 30);
    EXPECT_TRUE (TestFixture::sameBits (first, TestFixture::readings (*untouched, 30)));

    const auto generation = settings.ballisticsGeneration.current();
    through->setSharedSetting (0.5f, TypeParam::index (orlo::meterTypeSetting));  // still type B
    through->setSharedSetting (0.6f, TypeParam::index (orlo::meterTypeSetting));  // still type B
    through->setSharedSetting (0.501f, TypeParam::index (orlo::integrationSetting)); // the same step
    through->setSharedSetting (0.505f, TypeParam::index (orlo::holdTimeSetting));    // the same step
    through->setSharedSetting (0.7f, TypeParam::index (orlo::backlightSetting));
    through->setSharedSetting (0.7f, TypeParam::index (orlo::referenceSetting));
    through->setSharedSetting (0.5f, TypeParam::index (orlo::referenceSetting));
    through->loadSharedSettings(); // the empty store: the defaults again
    EXPECT_EQ (settings.ballisticsGeneration.current(), generation);

    EXPECT_TRUE (TestFixture::sameBits (TestFixture::readings (*other, 200), TestFixture::readings (*untouched, 200)));
}
} // namespace
