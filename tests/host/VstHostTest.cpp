// Loads the built VST2 plug-ins, OrloVst (stereo VU) and OrloMVst (single-meter
// VU), the way a VST2 host does and checks what a host sees of each: identity,
// audio in every channel configuration, parameters and the state chunk. The host
// side runs under AddressSanitizer.

#include "../TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vst2
{
 struct AEffect;   // keeps fst's AEffect apart from JUCE's global declaration
 #include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
// Packs the four characters big-endian, the first in the top byte: "ZkOr" gives 0x5A6B4F72, as
// AreTheEditionsOwn checks. The array reference admits only a four-character literal, so a code of
// any other length does not compile.
constexpr int fourChars (const char (&code)[5])
{
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}

// The one number that both the AEffect's version field and the effGetVendorVersion answer must
// equal.
constexpr int familyVersion = 201;

/** What a host must see of one VST2 edition. */
struct VstEdition
{
    const char* label; // names the test cases
    const char* path;
    const char* name;
    // Packed by fourChars; the description's uniqueId and deprecatedUid and the AEffect's uniqueID
    // are all compared against it.
    int uniqueId;
    // Index of the Hold parameter: 1 in the stereo edition, after LR/MS, and 0 in the single one.
    int holdIndex;
    int lrmsIndex; // -1: no left/right or mid/side
    // Listed in parameter-index order, with the spaces the plug-in reports; numParameters is
    // derived from their count.
    std::vector<const char*> parameterNames; // as the plug-in reports them
    // Root tag of the XML inside the state chunk; ChunksAreAppliedOrAbsorbed also expects it to be
    // accepted in lower and upper case.
    const char* stateTag;
    const char* foreignStateTag; // the other edition's, which must change nothing
    int numParameters() const { return (int) parameterNames.size(); }
};

// The stereo edition: LR/MS at index 0, Hold at index 1. The padded " LR/MS " is what
// effGetParamName returns; JUCE's host trims it.
const VstEdition orloVst {
    "OrloVst", ZDK_ORLO_VST_PATH, "ZDK ORLO", fourChars ("ZkOr"), 1, 0,
    { " LR/MS ", "Hold" }, "ZDKORLOsettings", "ZDKORLOMsettings"
};

// The single edition has Hold at index 0 only; lrmsIndex -1 makes every LR/MS check below skip
// itself.
const VstEdition orloMVst {
    "OrloMVst", ZDK_ORLOM_VST_PATH, "ZDK ORLOM", fourChars ("ZkOM"), 0, -1,
    { "Hold" }, "ZDKORLOMsettings", "ZDKORLOsettings"
};

// Indexed by the gtest parameter, so its order must match the Values lists and labelOf at the end.
const VstEdition* const editions[] = { &orloVst, &orloMVst };

// JUCE's hosted instance does not hand out the AEffect directly. getExtensions calls back the
// visitor, and effect stays nullptr unless visitVSTClient runs, which SetUp asserts against.
vst2::AEffect* effectOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
        ::AEffect* effect = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    // JUCE declares the struct as ::AEffect and the included header as vst2::AEffect, so the
    // pointer is cast between the two names.
    return reinterpret_cast<vst2::AEffect*> (visitor.effect);
}

// The zero-filled 256-byte buffer makes an opcode that writes nothing read back as an empty
// string. The text is decoded as UTF-8.
juce::String dispatchText (vst2::AEffect& effect, int opcode, int index = 0)
{
    char text[256] = {};
    effect.dispatcher (&effect, opcode, index, 0, text, 0.0f);
    return juce::String::fromUTF8 (text);
}

// The state attribute text: the float widened to double, "%.9g".
juce::String stateNumber (float x)
{
    // For example 0.3f gives "0.300000012", which StateChunkCarriesTheParameters pins down.
    return zdktest::g9 (x);
}

// Builds a chunk as the plug-in would write it: copyXmlToBinary's framing around the XML text.
// Text that does not parse leaves the block empty.
juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

// Registered during static initialisation, so the environment exists before any test runs; gtest
// takes ownership of the pointer.
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

// Each test gets a fresh instance of the edition chosen by its parameter. effect points into that
// instance and is valid only while plugin lives.
class VstHost : public ::testing::TestWithParam<int>
{
protected:
    const VstEdition& edition() const { return *editions[GetParam()]; }
    int holdIndex() const { return edition().holdIndex; }
    int lrmsIndex() const { return edition().lrmsIndex; }

    // Exactly one description must come from the file; it is kept so createInstance can open
    // further instances of the same edition. Any failed ASSERT here ends the test before its body.
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, edition().path);
        ASSERT_EQ (found.size(), 1) << "no VST2 plug-in found in " << edition().path;
        description = *found.getFirst();

        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        effect = effectOf (*plugin);
        ASSERT_NE (effect, nullptr);
    }

    // Closes the instance at the end of each test; effect is not used after this.
    void TearDown() override
    {
        plugin.reset();
    }

    // Opens at 44100 Hz and 512 samples. A non-empty error fails the test but the instance,
    // possibly null, is still returned, so callers assert on it.
    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // The index is not range-checked; callers pass lrmsIndex() only after testing it against -1.
    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
    {
        return *instance.getParameters()[index];
    }

    // effGetChunk returns the size and points data at memory the plug-in keeps. The bytes are
    // copied at once, and a zero size or null pointer gives an empty block.
    juce::MemoryBlock rawChunk()
    {
        void* data = nullptr;
        const auto size = effect->dispatcher (effect, vst2::effGetChunk, 0, 0, &data, 0.0f);
        return size > 0 && data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // The chunk size travels in the value argument and the pointer in ptr; the const_cast is
    // needed only because the dispatcher takes void*.
    void setRawChunk (const juce::MemoryBlock& chunk)
    {
        effect->dispatcher (effect, vst2::effSetChunk, 0, (vst2::VstIntPtr) chunk.getSize(),
                            const_cast<void*> (chunk.getData()), 0.0f);
    }

    juce::VSTPluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    vst2::AEffect* effect = nullptr;
};

//==============================================================================
TEST_P (VstHost, DescriptionNamesTheEdition)
{
    EXPECT_EQ (description.descriptiveName, edition().name);
    EXPECT_EQ (plugin->getName(), edition().name);
    EXPECT_EQ (description.pluginFormatName, "VST");
    EXPECT_EQ (description.uniqueId, edition().uniqueId);
    // The deprecated id must equal the VST2 unique id as well.
    EXPECT_EQ (description.deprecatedUid, edition().uniqueId);
    // The description reports two in and two out, although one-in layouts are also accepted below.
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (description.version.isEmpty());
    EXPECT_EQ (plugin->getParameters().size(), edition().numParameters());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
}

TEST (VstCodes, AreTheEditionsOwn)
{
    EXPECT_EQ (fourChars ("ZkOr"), 0x5A6B4F72);
    EXPECT_EQ (fourChars ("ZkOM"), 0x5A6B4F4D);
}

TEST_P (VstHost, EffectStructAnnouncesTheEdition)
{
    EXPECT_EQ (effect->magic, vst2::kEffectMagic);
    EXPECT_EQ (effect->uniqueID, edition().uniqueId);
    EXPECT_EQ (effect->version, familyVersion);
    // JUCE's VST client announces at least one program, even for a plug-in
    // that has none (its processor reports 0 programs). It stays 1: hosts may
    // rely on a program existing (to name it, or to ask for the current one).
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numParams, edition().numParameters());
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_NE (effect->processReplacing, nullptr);

    // Compared as a whole, so any flag beyond these four, or one of them missing, fails; the value
    // is printed in hex.
    const auto expectedFlags = vst2::effFlagsHasEditor | vst2::effFlagsCanReplacing
                             | vst2::effFlagsProgramChunks | vst2::effFlagsNoSoundInStop;
    EXPECT_EQ (effect->flags, expectedFlags) << "flags 0x" << std::hex << effect->flags;
}

TEST_P (VstHost, DispatcherAnswersIdentityQueries)
{
    EXPECT_EQ (dispatchText (*effect, vst2::effGetEffectName), edition().name);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetProductString), edition().name);
    // The vendor version is the family's decimal version, the same number as
    // the effect's version field: 201 for 2.0.1, not JUCE's hex code 0x20001.
    EXPECT_EQ (effect->dispatcher (effect, vst2::effGetVendorVersion, 0, 0, nullptr, 0.0f), familyVersion);

    // Another instance of the edition, opened and closed, leaves this one
    // answering as before.
    createInstance().reset();
    // Opening and closing another instance must not disturb what this one answers, for example
    // through state shared by all instances of the library.
    EXPECT_EQ (effect->dispatcher (effect, vst2::effGetVendorVersion, 0, 0, nullptr, 0.0f), familyVersion);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetEffectName), edition().name);

    // The vendor string is the maker's web address.
    const auto vendor = dispatchText (*effect, vst2::effGetVendorString);
    EXPECT_TRUE (vendor.containsIgnoreCase ("zendrik.")) << vendor;
}

TEST_P (VstHost, CanDoAnswers)
{
    // canDo answers 1 for yes, -1 for no and 0 for unknown; an unrecognised query and the empty
    // string must both give 0.
    const struct { const char* query; int answer; } cases[] = {
        { "receiveVstTimeInfo",    1 },
        { "conformsToWindowRules", 1 },
        { "bypass",                1 },
        { "receiveVstEvents",     -1 },
        { "receiveVstMidiEvent",  -1 },
        { "receiveVstMidiEvents", -1 },
        { "sendVstEvents",        -1 },
        { "sendVstMidiEvent",     -1 },
        { "sendVstMidiEvents",    -1 },
        { "openCloseAnyThread",   -1 },
        { "somethingElse",         0 },
        { "",                      0 },
    };

    for (const auto& c : cases)
    {
        const auto answer = effect->dispatcher (effect, vst2::effCanDo, 0, 0,
                                                const_cast<char*> (c.query), 0.0f);
        EXPECT_EQ (answer, c.answer) << "canDo \"" << c.query << "\"";
    }
}

//==============================================================================
struct Configuration
{
    // Channel counts of the single input bus and the single output bus.
    int numInputs, numOutputs;
};

TEST_P (VstHost, AudioPassesThroughUnchangedInEveryConfiguration)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    // The host's own arrangements: stereo, mono, and mono into stereo.
    for (const auto configuration : { Configuration { 2, 2 }, Configuration { 1, 1 }, Configuration { 1, 2 } })
    {
        SCOPED_TRACE (::testing::Message() << "{" << configuration.numInputs << ", " << configuration.numOutputs << "}");

        juce::AudioProcessor::BusesLayout layout;
        // canonicalChannelSet maps 1 to mono and 2 to stereo.
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (configuration.numInputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (configuration.numOutputs));
        // The first refused layout ends the whole test, not just this configuration.
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        // Prepared anew for each layout and released at the end of the loop body.
        plugin->prepareToPlay (sampleRate, blockSize);

        // Every block size the host may use up to the prepared one, in each
        // metering mode there is: the metering never touches the audio.
        const std::vector<float> lrmsValues = lrmsIndex() >= 0 ? std::vector<float> { 0.0f, 1.0f } : std::vector<float> { 0.0f };

        // The stereo edition runs with LR (0) and then MS (1); the single edition runs once at 0.
        for (const float lrms : lrmsValues)
        {
            if (lrmsIndex() >= 0)
                parameter (*plugin, lrmsIndex()).setValue (lrms);

            int position = 0;

            // position carries on across the blocks, so the sines stay continuous from one block
            // size to the next.
            for (const int numSamples : { blockSize, 1, 37, blockSize, blockSize - 1 })
            {
                juce::AudioBuffer<float> input (2, numSamples);

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto t = (double) (position + i) / sampleRate;
                    input.setSample (0, i, (float) (0.9 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * t)));
                    input.setSample (1, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 3001.0 * t + 0.3)));
                }

                // Full scale and the smallest normal value pass unchanged as well.
                if (numSamples > 2)
                {
                    // Guarded because samples up to index 2 are written;
                    // std::numeric_limits<float>::min() is the smallest positive normal float.
                    input.setSample (0, 0, 1.0f);
                    input.setSample (1, 1, -1.0f);
                    input.setSample (1, 2, std::numeric_limits<float>::min());
                }

                // Outputs beyond the inputs hold something else before the call.
                juce::AudioBuffer<float> buffer (input);
                // The buffer always has two channels. With one input, channel 1 is scaled by -0.5
                // so that an output the plug-in leaves untouched cannot pass as a copy of channel
                // 0.
                for (int ch = configuration.numInputs; ch < buffer.getNumChannels(); ++ch)
                    buffer.applyGain (ch, 0, numSamples, -0.5f);

                juce::MidiBuffer midi;
                plugin->processBlock (buffer, midi);
                position += numSamples;

                // Each input reaches its own output; a single input also the second.
                for (int ch = 0; ch < configuration.numOutputs; ++ch)
                {
                    // In {1, 2}, output 1 must carry input 0; in {1, 1}, channel 1 is not checked.
                    const auto source = ch < configuration.numInputs ? ch : 0;
                    // memcmp compares bits, so any change at all fails, even a gain of one that
                    // rounds or a zero turned negative.
                    EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (source),
                                            sizeof (float) * (size_t) numSamples), 0)
                        << "output " << ch << ", block of " << numSamples << ", LR/MS " << lrms;
                }

                // The plug-in neither takes nor produces MIDI, so the buffer must come back empty.
                EXPECT_TRUE (midi.isEmpty());
            }
        }

        plugin->releaseResources();
    }
}

//==============================================================================
TEST_P (VstHost, ParameterNames)
{
    for (int index = 0; index < edition().numParameters(); ++index)
    {
        const juce::String name (edition().parameterNames[(size_t) index]);
        // The raw dispatcher text keeps the plug-in's padding.
        EXPECT_EQ (dispatchText (*effect, vst2::effGetParamName, index), name);
        // JUCE's host trims what the plug-in reports.
        EXPECT_EQ (parameter (*plugin, index).getName (64), name.trim());
    }
}

TEST_P (VstHost, ParametersStartAtLeftRightAndHoldOff)
{
    // Freshly opened instances start at 0 for each parameter.
    EXPECT_EQ (parameter (*plugin, holdIndex()).getValue(), 0.0f);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, holdIndex()), "Off");

    if (lrmsIndex() >= 0)
    {
        EXPECT_EQ (parameter (*plugin, lrmsIndex()).getValue(), 0.0f);
        EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, lrmsIndex()), " LR ");
    }
}

TEST_P (VstHost, ParameterValuesAndTexts)
{
    // The Hold text names the hold mode, the integer part of 2x + 0.5.
    struct Case { bool lrms; float value; const char* text; };
    // Hold modes follow from 2x + 0.5: 0.24 gives 0.98, mode 0 (Off); 0.25 gives exactly 1.0
    // (Infinity); 0.74 gives 1.98 (still Infinity); 0.75 gives 2.0 (On). The last case goes back
    // down from 1.0 to Off.
    const Case cases[] = {
        { true, 0.0f,    " LR " },
        { true, 0.499f,  " LR " },
        { true, 0.5f,    " MS " },   // the text turns at 0.5 itself
        { true, 0.8f,    " MS " },
        { true, 1.0f,    " MS " },
        { false, 0.0f,   "Off" },
        { false, 0.24f,  "Off" },
        { false, 0.25f,  "Infinity" },
        { false, 0.3f,   "Infinity" },
        { false, 0.5f,   "Infinity" },
        { false, 0.74f,  "Infinity" },
        { false, 0.75f,  "On" },
        { false, 1.0f,   "On" },
        { false, 0.1f,   "Off" },
    };

    for (const auto& c : cases)
    {
        const auto index = c.lrms ? lrmsIndex() : holdIndex();
        // Skips the LR/MS cases for the single edition.
        if (index < 0)
            continue;

        auto& param = parameter (*plugin, index);
        param.setValue (c.value);
        const auto context = "parameter " + juce::String (index) + " at " + juce::String (c.value);

        // Exact equality: the value must read back unquantised, both through JUCE and through the
        // raw getParameter.
        EXPECT_EQ (param.getValue(), c.value) << context;
        EXPECT_EQ (effect->getParameter (effect, index), c.value) << context;
        EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, index), c.text) << context;
    }
}

/** The editions with more than one parameter. */
class StereoVstHost : public VstHost {};

// Instantiated only with edition 0, so lrmsIndex() is valid here.
TEST_P (StereoVstHost, ParametersAreIndependent)
{
    parameter (*plugin, holdIndex()).setValue (1.0f);
    EXPECT_EQ (parameter (*plugin, lrmsIndex()).getValue(), 0.0f);

    // 0.6 lies in the MS range; Hold must keep both its value and its "On" text.
    parameter (*plugin, lrmsIndex()).setValue (0.6f);
    EXPECT_EQ (parameter (*plugin, holdIndex()).getValue(), 1.0f);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, holdIndex()), "On");
}

//==============================================================================
TEST_P (VstHost, StateChunkCarriesTheParameters)
{
    const auto hold = 0.3f, lrms = 1.0f;
    parameter (*plugin, holdIndex()).setValue (hold);
    if (lrmsIndex() >= 0)
        parameter (*plugin, lrmsIndex()).setValue (lrms);

    const auto chunk = rawChunk();
    ASSERT_GT (chunk.getSize(), 0u);
    // Undoes copyXmlToBinary's framing; a null result means the chunk is not in that form.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), edition().stateTag);
    // Attribute 0 is hold even in the stereo edition, where Hold is parameter 1, so attribute
    // order does not follow parameter order.
    ASSERT_EQ (xml->getNumAttributes(), edition().numParameters());
    EXPECT_EQ (xml->getAttributeName (0), "hold");
    EXPECT_EQ (xml->getAttributeValue (0), stateNumber (hold));
    if (lrmsIndex() >= 0)
    {
        EXPECT_EQ (xml->getAttributeName (1), "LRMS");
        EXPECT_EQ (xml->getAttributeValue (1), stateNumber (lrms));
    }
    EXPECT_EQ (stateNumber (hold), "0.300000012");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_P (VstHost, StateTravelsToASecondInstance)
{
    // The third case has more digits than a float holds; %.9g text is enough for a float to read
    // back bit-exact, so equality still holds.
    const struct { float hold; float lrms; } cases[] = {
        { 0.3f, 1.0f },
        { 1.0f, 0.5f },
        { 0.123456789f, 0.987654321f },
    };

    for (const auto& c : cases)
    {
        parameter (*plugin, holdIndex()).setValue (c.hold);
        if (lrmsIndex() >= 0)
            parameter (*plugin, lrmsIndex()).setValue (c.lrms);

        juce::MemoryBlock state;
        // Goes through JUCE's host format, which frames the plug-in's chunk (see
        // DamagedProjectStateIsAbsorbed).
        plugin->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        auto second = createInstance();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (parameter (*second, holdIndex()).getValue(), c.hold);

        auto* secondEffect = effectOf (*second);
        ASSERT_NE (secondEffect, nullptr);
        // The display texts are compared with the first instance rather than with fixed strings.
        EXPECT_EQ (dispatchText (*secondEffect, vst2::effGetParamDisplay, holdIndex()),
                   dispatchText (*effect, vst2::effGetParamDisplay, holdIndex()));

        if (lrmsIndex() >= 0)
        {
            EXPECT_EQ (parameter (*second, lrmsIndex()).getValue(), c.lrms);
            EXPECT_EQ (dispatchText (*secondEffect, vst2::effGetParamDisplay, lrmsIndex()),
                       dispatchText (*effect, vst2::effGetParamDisplay, lrmsIndex()));
        }
    }
}

TEST_P (VstHost, ChunksAreAppliedOrAbsorbed)
{
    // Baselines set before each case; any case that reads back other values has applied its chunk.
    constexpr float hold = 0.75f, lrms = 0.25f;
    const juce::String tag (edition().stateTag);
    const auto element = [] (const juce::String& tagName, const juce::String& attributes)
    {
        return chunkFromXml ("<" + tagName + " " + attributes + "/>");
    };

    // The fixed seed keeps the garbage bytes the same on every run.
    juce::MemoryBlock garbage (64);
    {
        juce::Random random (0x5a6b);
        for (size_t i = 0; i < garbage.getSize(); ++i)
            garbage[i] = (char) random.nextInt (256);
    }

    // Halving the block cuts the XML text off in the middle.
    auto truncated = element (tag, "hold=\"0\" LRMS=\"1\"");
    truncated.setSize (truncated.getSize() / 2);

    // copyXmlToBinary's header followed by text that is no XML.
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356);
        // The length 9 counts the string's terminating zero along with its eight characters.
        out.writeInt (9);
        out.write ("not <xml", 9);
    }

    // Damaged or foreign chunks must leave both baselines in place. Accepted ones apply only the
    // attributes they carry: "hold only" keeps the LR/MS baseline.
    const struct { const char* name; juce::MemoryBlock chunk; float hold; float lrms; } cases[] = {
        // damaged or foreign: nothing changes
        { "garbage",           garbage,   hold, lrms },
        { "truncated",         truncated, hold, lrms },
        { "one byte",          juce::MemoryBlock ("\x56", 1), hold, lrms },
        { "text is no XML",    notXml,    hold, lrms },
        { "other product",     element ("ZDKKETTAsettings", "hold=\"0\" LRMS=\"1\""), hold, lrms },
        { "sibling edition",   element (edition().foreignStateTag, "hold=\"0\" LRMS=\"1\""), hold, lrms },
        { "no attributes",     element (tag, {}), hold, lrms },
        // this edition's state: what it carries is applied
        { "tag in any case",   element (tag.toLowerCase(), "hold=\"0.5\" LRMS=\"0.75\""), 0.5f, 0.75f },
        { "names in any case", element (tag.toUpperCase(), "HOLD=\"1\" lrms=\"0\""), 1.0f, 0.0f },
        { "hold only",         element (tag, "hold=\"0.5\""), 0.5f, lrms },
    };

    for (const auto& c : cases)
    {
        // Reset through the raw entry point before every case, so one case's result cannot carry
        // into the next.
        effect->setParameter (effect, holdIndex(), hold);
        if (lrmsIndex() >= 0)
            effect->setParameter (effect, lrmsIndex(), lrms);

        setRawChunk (c.chunk);

        EXPECT_EQ (effect->getParameter (effect, holdIndex()), c.hold) << c.name;
        if (lrmsIndex() >= 0)
        {
            EXPECT_EQ (effect->getParameter (effect, lrmsIndex()), c.lrms) << c.name;
        }
    }
}

TEST_P (VstHost, DamagedProjectStateIsAbsorbed)
{
    parameter (*plugin, holdIndex()).setValue (0.75f);
    if (lrmsIndex() >= 0)
        parameter (*plugin, lrmsIndex()).setValue (1.0f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto inner = rawChunk();
    ASSERT_GT (inner.getSize(), 0u);

    // The host frames the plug-in's chunk; damage the chunk, keep the frame.
    const auto* begin = static_cast<const char*> (state.getData());
    const auto* end = begin + state.getSize();
    // Locates the plug-in's own chunk bytes inside the host's framed state.
    const auto* found = std::search (begin, end, inner.begin(), inner.end());
    ASSERT_NE (found, end) << "the plug-in's chunk is not inside the host's state";

    // XOR with 0x5a changes every byte of the chunk and leaves the host's frame and lengths as
    // they were.
    for (auto offset = (size_t) (found - begin); offset < (size_t) (found - begin) + inner.getSize(); ++offset)
        state[offset] = (char) (state[offset] ^ 0x5a);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    // Values different from those saved, so a partial application of the damaged state would show.
    parameter (*second, holdIndex()).setValue (0.25f);
    if (lrmsIndex() >= 0)
        parameter (*second, lrmsIndex()).setValue (0.5f);

    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (parameter (*second, holdIndex()).getValue(), 0.25f);
    if (lrmsIndex() >= 0)
    {
        EXPECT_EQ (parameter (*second, lrmsIndex()).getValue(), 0.5f);
    }
}

// Names each case after its edition's label rather than its index.
std::string labelOf (const ::testing::TestParamInfo<int>& testInfo) { return editions[testInfo.param]->label; }

INSTANTIATE_TEST_SUITE_P (Editions, VstHost, ::testing::Values (0, 1), labelOf);
// Only the stereo edition has both parameters that ParametersAreIndependent needs.
INSTANTIATE_TEST_SUITE_P (Editions, StereoVstHost, ::testing::Values (0), labelOf);
} // namespace
