// What every edition's processor promises alike, as one typed suite: the audio
// passes through bit for bit in every channel configuration, samples that are not
// numbers are metered as silence and the meters recover, releasing clears the
// meters, the state round-trips under the edition's own tag and damaged or foreign
// state is absorbed, parameter values are limited, and the display values follow
// the last block. Each edition joins with its traits and one line in the list.

#include "TestSupport.h"

#include "HoldMode.h"

#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace zdktest;

/** Every edition's state tag: a state with any tag but the edition's own is
    another edition's and must change nothing. */
const char* const allStateTags[] = { "ZDKORLOsettings", "ZDKKETTAsettings", "ZDKORLOMsettings", "ZDKKETTAMsettings" };

//==============================================================================
// The traits each edition gives the suite.

template <typename Processor>
struct Edition;

// Checks that every processor edition keeps the same rules. Audio must pass through unchanged.
// Samples that are not numbers must leave the meters finite, and the meters must recover
// afterwards. Releasing must reset the meter state. State chunks must round-trip, and bad chunks
// must be ignored. Parameters must be clamped, and the display must interpolate from the last
// block. Each Edition specialisation supplies the state tag, the parameter indices and count, and
// the text expected for indices that are not parameters; the ProcessorContract fixture reads these
// as Traits. The fixture checks that its TemporaryStore is ready, builds a fresh processor for
// each test, and offers helpers that drive processBlock under the callback lock, capture and
// restore state, and build XML chunks by hand. TYPED_TEST_SUITE runs every test body once for each
// type listed in Editions.
template <>
struct Edition<ZdkOrloAudioProcessor>
{
    // Root tag name of the state chunk for this edition. It must also appear in allStateTags, so
    // the foreign-tag loop can skip exactly this one.
    static constexpr const char* stateTag = "ZDKORLOsettings";
    static constexpr int holdIndex = ZdkOrloAudioProcessor::holdParameter;
    static constexpr int lrmsIndex = ZdkOrloAudioProcessor::lrmsParameter;
    // Expected result of getNumParameters(). The parameter test also uses it as the first index
    // past the end.
    static constexpr int numParameters = 2;
    // What getParameterName and getParameterText must answer for indices that are not parameters.
    // This edition expects a single space, while the second specialisation expects an empty
    // string.
    static constexpr const char* textOfOtherIndices = " ";
};

template <>
struct Edition<ZdkKettaAudioProcessor>
{
    static constexpr const char* stateTag = "ZDKKETTAsettings";
    static constexpr int holdIndex = ZdkKettaAudioProcessor::holdParameter;
    static constexpr int lrmsIndex = ZdkKettaAudioProcessor::lrmsParameter;
    static constexpr int numParameters = 2;
    // An empty string, unlike the single space the first specialisation expects.
    static constexpr const char* textOfOtherIndices = "";
};

template <>
struct Edition<ZdkOrloMAudioProcessor>
{
    static constexpr const char* stateTag = "ZDKORLOMsettings";
    static constexpr int holdIndex = ZdkOrloMAudioProcessor::holdParameter;
    static constexpr int lrmsIndex = -1; // one needle: no left/right or mid/side
    // Only Hold exists, so index 1 and every higher index is out of range here.
    static constexpr int numParameters = 1;
    static constexpr const char* textOfOtherIndices = " ";
};

template <>
struct Edition<ZdkKettaMAudioProcessor>
{
    static constexpr const char* stateTag = "ZDKKETTAMsettings";
    static constexpr int holdIndex = ZdkKettaMAudioProcessor::holdParameter;
    // -1 means this edition has no LR/MS parameter. Every test checks lrmsIndex >= 0 before using
    // it, and parameterIndices leaves it out.
    static constexpr int lrmsIndex = -1;
    static constexpr int numParameters = 1;
    static constexpr const char* textOfOtherIndices = "";
};

//==============================================================================
template <typename Processor>
class ProcessorContract : public ::testing::Test
{
protected:
    using Traits = Edition<Processor>;

    void SetUp() override
    {
        // A fatal failure in SetUp stops gtest from running the test body, so no test runs without
        // a ready store.
        ASSERT_TRUE (store.isReady());
        // A new processor for each test, so parameter and meter state cannot carry over from one
        // test to the next.
        processor = std::make_unique<Processor>();
    }

    // Destroys the processor explicitly while the store member is still alive.
    void TearDown() override { processor.reset(); }

    zdk::MeterDisplay& display() { return processor->getMeterDisplay(); }

    static void process (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        // processBlock needs a MIDI buffer; an empty one is passed and then thrown away.
        juce::MidiBuffer midi;
        // Holds the processor's callback lock for the whole block.
        const juce::ScopedLock lock (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }

    /** Runs blocks of a signal on every input channel for the given time at 48 kHz. */
    template <typename Signal>
    static void run (Processor& p, Signal signal, double seconds)
    {
        // 480 samples is 10 ms at 48 kHz, which is the blockDuration the display test expects.
        const int blockSize = 480;
        // At least two channels, so mono-input editions still get a stereo buffer; every channel
        // is filled with the same signal.
        juce::AudioBuffer<float> buffer (juce::jmax (2, p.getTotalNumInputChannels()), blockSize);

        // Only whole blocks are run, so the requested time is rounded up. For example, 0.015 s is
        // 720 samples, which runs as blocks starting at 0 and 480: 960 samples. 1.5 s is exactly
        // 150 blocks.
        for (long n = 0; n < (long) (seconds * 48000.0); n += blockSize)
        {
            // n + i is the sample's absolute index, so a periodic signal continues smoothly across
            // block boundaries.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, signal (n + i));

            process (p, buffer);
        }
    }

    template <typename Signal>
    void run (Signal signal, double seconds) { run (*processor, signal, seconds); }

    /** The needles' values after a second and a half of a 1 kHz tone at -12 dBFS. */
    static std::vector<float> steadyReadings (Processor& p)
    {
        // An amplitude of 0.25 is about -12.04 dBFS (20·log10 0.25). 1.5 s at 480 samples per
        // block is 150 blocks.
        run (p, Tone { 0.25, 1000.0, 48000.0 }, 1.5);
        std::vector<float> readings;
        // One reading per needle at fraction 1, which the display test shows to be the level
        // reached by the last block.
        for (int m = 0; m < p.getMeterDisplay().getNumNeedles(); ++m)
            readings.push_back (p.getMeterDisplay().getDisplayLevel (m, 1.0f));
        return readings;
    }

    std::vector<float> steadyReadings() { return steadyReadings (*processor); }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        // setStateInformation takes the size as an int, so the block size is narrowed.
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    // Builds a state chunk by hand: an XML element with the given tag and attributes, stored in
    // JUCE's binary XML format. This lets tests send tags, attribute spellings and values the
    // processor would never write itself.
    static juce::MemoryBlock chunkWith (const juce::String& tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        juce::XmlElement xml (tag);
        for (const auto& [name, value] : attributes)
            xml.setAttribute (name, value);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // The index-based parameter calls are deprecated in JUCE, so the warnings are silenced only
    // around these wrappers.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    float parameter (int index) { return processor->getParameter (index); }
    void setParameter (int index, float x) { processor->setParameter (index, x); }
    juce::String parameterText (int index) { return processor->getParameterText (index); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** The parameters this edition has: Hold, and LR/MS where there is one. */
    std::vector<int> parameterIndices() const
    {
        // Hold always comes first; LR/MS is added only for editions that have it.
        std::vector<int> indices { Traits::holdIndex };
        if (Traits::lrmsIndex >= 0)
            indices.push_back (Traits::lrmsIndex);
        return indices;
    }

    TemporaryStore store;
    std::unique_ptr<Processor> processor;
};

using Editions = ::testing::Types<ZdkOrloAudioProcessor, ZdkKettaAudioProcessor, ZdkOrloMAudioProcessor, ZdkKettaMAudioProcessor>;
// Every TYPED_TEST below runs once for each edition in Editions.
TYPED_TEST_SUITE (ProcessorContract, Editions);

//==============================================================================
TYPED_TEST (ProcessorContract, AudioPassesThroughInEveryChannelConfiguration)
{
    struct Layout { int ins, outs; };

    // Three layouts: stereo, mono, and mono in with stereo out. The two ASSERTs below check that
    // prepare produced exactly these channel counts.
    for (const auto layout : { Layout { 2, 2 }, Layout { 1, 1 }, Layout { 1, 2 } })
    {
        SCOPED_TRACE (::testing::Message() << "{" << layout.ins << ", " << layout.outs << "}");
        // A local processor rather than the fixture's, because each layout needs its own
        // preparation.
        TypeParam p;
        prepare (p, 48000.0, layout.ins, layout.outs);
        ASSERT_EQ (p.getTotalNumInputChannels(), layout.ins);
        ASSERT_EQ (p.getTotalNumOutputChannels(), layout.outs);

        juce::AudioBuffer<float> buffer (layout.outs, 512);
        // The seed differs per layout (22, 11 and 12), so each layout gets its own noise.
        fillNoise (buffer, layout.ins * 10 + layout.outs);
        const auto original = buffer;

        // Four blocks, each processed from a fresh copy of the original. Any state carried from
        // one block to the next would show up as a mismatch on a later block.
        for (int i = 0; i < 4; ++i)
        {
            auto block = original;
            this->process (p, block);

            // Each input reaches its own output; a single input also reaches the second.
            for (int ch = 0; ch < layout.outs; ++ch)
                EXPECT_TRUE (sameSamples (block, ch, original, ch < layout.ins ? ch : 0)) << "channel " << ch;
        }
    }
}

// The reference readings are taken first. The over counters are then zeroed, so the finiteness
// check on them starts from a known value.
TYPED_TEST (ProcessorContract, SamplesThatAreNotNumbersAreMeteredAsSilenceAndTheMetersRecover)
{
    prepare (*this->processor, 48000.0);
    const auto steady = this->steadyReadings();
    // overCounter returns a writable reference into the display, so this assignment clears the
    // stored count.
    for (int m = 0; m < this->display().getNumNeedles(); ++m)
        this->display().overCounter (m) = 0.0;

    juce::AudioBuffer<float> buffer (2, 512);
    const Tone tone { 0.25, 1000.0, 48000.0 };
    for (int i = 0; i < 512; ++i)
    {
        // On the left, every third sample is NaN and the rest are the tone. On the right, samples
        // alternate between +inf and -inf, so no right-channel sample is finite.
        buffer.setSample (0, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : tone (i));
        buffer.setSample (1, i, i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
    }
    const auto original = buffer;

    // 200 blocks of 512 samples, about 2.13 s at 48 kHz, all made from the same bad buffer.
    for (int i = 0; i < 200; ++i)
    {
        auto block = original;
        this->process (*this->processor, block);
        // The non-numeric samples must also leave the processor exactly as they came in, checked
        // against the untouched copy.
        ASSERT_TRUE (sameSamples (block, 0, original, 0) && sameSamples (block, 1, original, 1));

        for (int m = 0; m < this->display().getNumNeedles(); ++m)
        {
            // ASSERT stops at the first non-finite value, instead of logging a failure for every
            // later block.
            ASSERT_TRUE (std::isfinite (this->display().getDisplayLevel (m, 1.0f)));
            ASSERT_TRUE (std::isfinite (this->display().getDisplayHold (m, 1.0f)));
            // An infinite sample is silence to the meter, so it is no over either.
            ASSERT_TRUE (std::isfinite (this->display().overCounter (m)));
        }
    }

    // After the burst the meters read the tone as before.
    const auto after = this->steadyReadings();
    // The tolerance is relative: 1e-4 of the reference reading, for example 0.00005 for a reading
    // of 0.5.
    for (size_t m = 0; m < steady.size(); ++m)
        EXPECT_NEAR (after[m], steady[m], 1e-4 * steady[m]) << "needle " << m;
}

TYPED_TEST (ProcessorContract, ReleasingClearsTheMetersAndTheyStartAfresh)
{
    prepare (*this->processor, 48000.0);
    // Twice full scale: over in every meter type's default over reference.
    this->run ([] (long n) { return n % 2 == 0 ? 2.0f : -2.0f; }, 0.5);
    // Needle 0 must be high and its over counter positive, so the release below has something to
    // clear.
    ASSERT_GT (this->display().getDisplayLevel (0, 1.0f), 0.5f);
    ASSERT_GT (this->display().overCounter (0), 0.0);

    // releaseResources must zero the level, hold and over counter of each needle in the
    // processor's meters array.
    this->processor->releaseResources();

    for (int m = 0; m < this->display().getNumNeedles(); ++m)
    {
        // Compared exactly with 0.0, so a value that merely decays toward zero fails.
        EXPECT_EQ (this->processor->meters[m].level, 0.0) << m;
        EXPECT_EQ (this->processor->meters[m].holdLevel, 0.0) << m;
        EXPECT_EQ (this->processor->meters[m].overCounter, 0.0) << m;
    }

    // A tone now reads exactly as it does on a fresh instance.
    TypeParam fresh;
    // The fresh instance is prepared the same way, so equal readings show that nothing from the
    // loud run survives the release.
    prepare (fresh, 48000.0);
    // Exact vector equality, with no tolerance: both processors must produce identical readings.
    EXPECT_EQ (this->steadyReadings(), this->steadyReadings (fresh));
}

TYPED_TEST (ProcessorContract, StateRoundTripsUnderItsOwnTag)
{
    using EditionTraits = typename TestFixture::Traits;

    // Each value as "%.9g" of the float: it reads back into the same float.
    struct Case { float value; const char* text; };
    const Case cases[] = { { 0.3f, "0.300000012" }, { 0.7f, "0.699999988" }, { 0.5f, "0.5" }, { 1.0f, "1" }, { 0.0f, "0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // LR/MS gets 1 - value, so the two attributes differ in every case except 0.5.
        this->setParameter (EditionTraits::holdIndex, c.value);
        if (EditionTraits::lrmsIndex >= 0)
            this->setParameter (EditionTraits::lrmsIndex, 1.0f - c.value);

        const auto block = this->state();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), EditionTraits::stateTag);
        // Exactly one attribute per parameter, Hold first, so the index-based lookups below are
        // valid.
        ASSERT_EQ (xml->getNumAttributes(), EditionTraits::lrmsIndex >= 0 ? 2 : 1);
        // Hold is written as lower-case "hold", while the case-ignoring test below sends "HOLD"
        // and expects it to be applied.
        EXPECT_EQ (xml->getAttributeName (0), "hold");
        EXPECT_EQ (xml->getAttributeValue (0), c.text);
        if (EditionTraits::lrmsIndex >= 0)
        {
            EXPECT_EQ (xml->getAttributeName (1), "LRMS");
            EXPECT_EQ (xml->getAttributeValue (1), juce::String (g9 (1.0f - c.value)));
        }

        // A fresh instance, so its values can only come from the restored chunk.
        TypeParam second;
        second.setStateInformation (block.getData(), (int) block.getSize());
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_EQ (second.getParameter (EditionTraits::holdIndex), c.value);
        // Restoring applies the hold mode as setting the parameter does.
        EXPECT_EQ (second.getParameterText (EditionTraits::holdIndex), zdk::holdModeText (zdk::holdModeForParameter (c.value)));
        if (EditionTraits::lrmsIndex >= 0)
        {
            EXPECT_EQ (second.getParameter (EditionTraits::lrmsIndex), 1.0f - c.value);
        }
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

TYPED_TEST (ProcessorContract, StateIsReadIgnoringCaseAndLimitedToZeroToOne)
{
    using EditionTraits = typename TestFixture::Traits;
    const auto tag = juce::String (EditionTraits::stateTag);

    struct Case { juce::String tag; const char* hold; float expected; };
    // The first two cases vary only the case of the tag. The others check clamping to 0..1: 3.5
    // becomes 1, and -2 becomes 0.
    const Case cases[] = {
        { tag.toLowerCase(), "1", 1.0f },
        { tag.toUpperCase(), "0.25", 0.25f },
        { tag, "3.5", 1.0f },
        { tag, "-2", 0.0f },
        // Beyond the float range, yet a number: limited before it is narrowed.
        { tag, "1e39", 1.0f },
        { tag, "-1e39", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hold);
        // Reset to 0.5 before each restore, so a chunk that was ignored shows 0.5 instead of the
        // previous case's value.
        this->setParameter (EditionTraits::holdIndex, 0.5f);
        // The attribute is spelt "HOLD" here, not "hold" as the processor writes it.
        this->restore (this->chunkWith (c.tag, { { "HOLD", c.hold } }));
        EXPECT_EQ (this->parameter (EditionTraits::holdIndex), c.expected);
    }
}

TYPED_TEST (ProcessorContract, DamagedOrForeignStateChangesNothing)
{
    using EditionTraits = typename TestFixture::Traits;
    // 0.75 is a hold value whose text is "On", and that text is checked after every rejected
    // chunk.
    this->setParameter (EditionTraits::holdIndex, 0.75f);
    if (EditionTraits::lrmsIndex >= 0)
        this->setParameter (EditionTraits::lrmsIndex, 0.6f);
    const auto good = this->state();

    // 200 random bytes; the fixed seed 1234 makes the noise the same on every run.
    juce::MemoryBlock noise (200);
    juce::Random random (1234);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // The truncated chunk keeps half of a real chunk and the header-only chunk keeps its first
    // eight bytes. The non-finite and attribute-free chunks do carry this edition's tag, yet they
    // too must change nothing.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases {
        { "random bytes", noise },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "empty", {} },
        { "not a number", this->chunkWith (EditionTraits::stateTag, { { "hold", "nan" }, { "LRMS", "nan" } }) },
        { "infinite", this->chunkWith (EditionTraits::stateTag, { { "hold", "inf" }, { "LRMS", "-inf" } }) },
        { "no attributes", this->chunkWith (EditionTraits::stateTag, {}) },
    };

    // One case for each other edition's tag, with values of 0 that would visibly change both
    // parameters if the chunk were accepted.
    for (auto* tag : allStateTags)
        if (juce::String (tag) != EditionTraits::stateTag)
            cases.push_back ({ juce::String ("tag ") + tag, this->chunkWith (tag, { { "hold", "0" }, { "LRMS", "0" } }) });

    for (const auto& [name, chunk] : cases)
    {
        SCOPED_TRACE (name);
        this->restore (chunk);
        EXPECT_EQ (this->parameter (EditionTraits::holdIndex), 0.75f);
        // The hold text is checked as well as the value, so a restore that changed the hold mode
        // alone would also fail.
        EXPECT_EQ (this->parameterText (EditionTraits::holdIndex), "On");
        if (EditionTraits::lrmsIndex >= 0)
        {
            EXPECT_EQ (this->parameter (EditionTraits::lrmsIndex), 0.6f);
        }
    }

    // Null data must be ignored, whether the size is zero or not.
    this->processor->setStateInformation (nullptr, 0);
    this->processor->setStateInformation (nullptr, 10);
    EXPECT_EQ (this->parameter (EditionTraits::holdIndex), 0.75f);

    // A missing attribute keeps its own parameter; one that is there is applied.
    if (EditionTraits::lrmsIndex >= 0)
    {
        // A chunk holding only LRMS: Hold keeps 0.75, and LR/MS becomes 0.2.
        this->restore (this->chunkWith (EditionTraits::stateTag, { { "LRMS", "0.2" } }));
        EXPECT_EQ (this->parameter (EditionTraits::holdIndex), 0.75f);
        EXPECT_EQ (this->parameter (EditionTraits::lrmsIndex), 0.2f);
    }

    // A chunk holding only hold now sets Hold to 0 and "Off", while LR/MS keeps the 0.2 restored
    // above.
    this->restore (this->chunkWith (EditionTraits::stateTag, { { "hold", "0" } }));
    EXPECT_EQ (this->parameter (EditionTraits::holdIndex), 0.0f);
    EXPECT_EQ (this->parameterText (EditionTraits::holdIndex), "Off");
    if (EditionTraits::lrmsIndex >= 0)
    {
        EXPECT_EQ (this->parameter (EditionTraits::lrmsIndex), 0.2f);
    }
}

TYPED_TEST (ProcessorContract, ParameterValuesAreLimitedAndNonNumbersIgnored)
{
    using EditionTraits = typename TestFixture::Traits;
    EXPECT_EQ (this->processor->getNumParameters(), EditionTraits::numParameters);

    for (const int index : this->parameterIndices())
    {
        SCOPED_TRACE (index);

        // 2 clamps to 1, -0.5 clamps to 0, and 0.3 is kept. The last value leaves 0.3 in place for
        // the checks that follow.
        for (const auto& [x, expected] : { std::pair { 2.0f, 1.0f }, { -0.5f, 0.0f }, { 0.3f, 0.3f } })
        {
            this->setParameter (index, x);
            EXPECT_EQ (this->parameter (index), expected) << x;
        }

        // Non-finite values are dropped entirely, so the parameter still reads the 0.3 set just
        // before.
        for (const float x : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
        {
            this->setParameter (index, x);
            EXPECT_EQ (this->parameter (index), 0.3f);
        }
    }

    // Infinity, from 0.3, stays through the ignored values.
    EXPECT_EQ (this->parameterText (EditionTraits::holdIndex), "Infinity");

    // Indices that are no parameter answer nothing and take nothing.
    for (const int index : { -1, EditionTraits::numParameters, 100 })
    {
        // The probes are -1, the first index past the end, and a far index of 100.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_EQ (this->processor->getParameterName (index), EditionTraits::textOfOtherIndices);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        EXPECT_EQ (this->parameterText (index), EditionTraits::textOfOtherIndices);
        // Reading an index that is not a parameter gives 0.
        EXPECT_EQ (this->parameter (index), 0.0f);
        // This write must be dropped; the loop below checks that no real parameter picked up 0.9.
        this->setParameter (index, 0.9f);
    }

    for (const int index : this->parameterIndices())
        EXPECT_EQ (this->parameter (index), 0.3f);
}

TYPED_TEST (ProcessorContract, DisplayValuesFollowTheLastBlock)
{
    prepare (*this->processor, 48000.0);
    auto& display = this->display();

    // Rising: the newest level is shown at once, whatever the fraction.
    this->run ([] (long n) { return n % 2 == 0 ? 0.3f : -0.3f; }, 0.01);
    // The 0.01 s run is a single 480-sample block, so the display records 0.01 s as the block
    // duration.
    EXPECT_NEAR (display.blockDuration, 480.0 / 48000.0, 1e-9);

    for (int m = 0; m < display.getNumNeedles(); ++m)
    {
        const auto& meter = this->processor->meters[m];
        // After one loud block from silence, each needle's level must be above the previous
        // block's level.
        ASSERT_GT ((float) meter.level, meter.prevLevel);
        for (const float c : { 0.0f, 0.5f, 2.0f })
            EXPECT_EQ (display.getDisplayLevel (m, c), (float) meter.level) << m << " at " << c;
    }

    // Falling: along the line from the block's start value, continued past its end.
    this->run ([] (long n) { return n % 2 == 0 ? 0.3f : -0.3f; }, 1.0);

    // Checks all needles together, because different needles may start falling on different
    // blocks.
    const auto allFalling = [&]
    {
        for (int m = 0; m < display.getNumNeedles(); ++m)
            if (! ((float) this->processor->meters[m].level < this->processor->meters[m].prevLevel))
                return false;
        return true;
    };

    // At most 100 silent 10 ms blocks, stopping as soon as every needle is falling.
    for (int block = 0; block < 100 && ! allFalling(); ++block)
        this->run ([] (long) { return 0.0f; }, 0.01);

    for (int m = 0; m < display.getNumNeedles(); ++m)
    {
        const auto& meter = this->processor->meters[m];
        ASSERT_LT ((float) meter.level, meter.prevLevel);
        // Fraction 0 gives the previous block's level; fraction 1 gives the current level.
        EXPECT_EQ (display.getDisplayLevel (m, 0.0f), meter.prevLevel);
        EXPECT_EQ (display.getDisplayLevel (m, 1.0f), (float) meter.level);

        const auto half = display.getDisplayLevel (m, 0.5f);
        // Half-way lies on the straight line between the two: for example, a previous level of 0.4
        // and a current level of 0.2 give 0.3.
        EXPECT_NEAR (half, 0.5 * (meter.prevLevel + meter.level), 1e-6);
        // Past fraction 1 the line keeps falling, below the current level.
        EXPECT_LT (display.getDisplayLevel (m, 1.5f), (float) meter.level);
        // displayLevel holds the value of the latest 1.5 reading, which the call just above
        // already stored.
        EXPECT_EQ (meter.displayLevel, display.getDisplayLevel (m, 1.5f));
    }
}
} // namespace
