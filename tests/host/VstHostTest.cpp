// Loads the built OrloVst plug-in the way a VST2 host does and checks what a
// host sees of it: identity, audio, parameters and the state chunk. The host
// side runs under AddressSanitizer.

#include "../TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vst2
{
 struct AEffect;   // keeps fst's AEffect apart from JUCE's global declaration
 #include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
constexpr int orloUniqueId = ('Z' << 24) | ('k' << 16) | ('O' << 8) | 'r';
constexpr int orloVersion = 201;
constexpr int lrmsIndex = 0;
constexpr int holdIndex = 1;

vst2::AEffect* effectOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
        ::AEffect* effect = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return reinterpret_cast<vst2::AEffect*> (visitor.effect);
}

juce::String dispatchText (vst2::AEffect& effect, int opcode, int index = 0)
{
    char text[256] = {};
    effect.dispatcher (&effect, opcode, index, 0, text, 0.0f);
    return juce::String::fromUTF8 (text);
}

// The state attribute text: the float widened to double, "%.9g".
juce::String stateNumber (float x)
{
    return zdktest::g9 (x);
}

juce::MemoryBlock chunkFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

class OrloVstHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZDK_ORLO_VST_PATH);
        ASSERT_EQ (found.size(), 1) << "no VST2 plug-in found in " << ZDK_ORLO_VST_PATH;
        description = *found.getFirst();

        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
        effect = effectOf (*plugin);
        ASSERT_NE (effect, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, int index)
    {
        return *instance.getParameters()[index];
    }

    juce::MemoryBlock rawChunk()
    {
        void* data = nullptr;
        const auto size = effect->dispatcher (effect, vst2::effGetChunk, 0, 0, &data, 0.0f);
        return size > 0 && data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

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
TEST_F (OrloVstHost, DescriptionNamesAStereoEffect)
{
    EXPECT_EQ (description.descriptiveName, "ZDK ORLO");
    EXPECT_EQ (plugin->getName(), "ZDK ORLO");
    EXPECT_EQ (description.pluginFormatName, "VST");
    EXPECT_EQ (description.uniqueId, orloUniqueId);
    EXPECT_EQ (description.deprecatedUid, orloUniqueId);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (description.version.isEmpty());
    EXPECT_EQ (plugin->getParameters().size(), 2);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
}

TEST_F (OrloVstHost, EffectStructAnnouncesTheEdition)
{
    EXPECT_EQ (effect->magic, vst2::kEffectMagic);
    EXPECT_EQ (effect->uniqueID, orloUniqueId);
    EXPECT_EQ (effect->version, orloVersion);
    // JUCE's VST client announces at least one program, even for a plug-in
    // that has none (its processor reports 0 programs).
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numParams, 2);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_NE (effect->processReplacing, nullptr);

    const auto expectedFlags = vst2::effFlagsHasEditor | vst2::effFlagsCanReplacing
                             | vst2::effFlagsProgramChunks | vst2::effFlagsNoSoundInStop;
    EXPECT_EQ (effect->flags, expectedFlags) << "flags 0x" << std::hex << effect->flags;
}

TEST_F (OrloVstHost, DispatcherAnswersIdentityQueries)
{
    EXPECT_EQ (dispatchText (*effect, vst2::effGetEffectName), "ZDK ORLO");
    EXPECT_EQ (dispatchText (*effect, vst2::effGetProductString), "ZDK ORLO");
    // JUCE's VST client reports the vendor version as the hex version code
    // (0x20001 for 2.0.1); only the effect's own version field carries 201.
    EXPECT_EQ (effect->dispatcher (effect, vst2::effGetVendorVersion, 0, 0, nullptr, 0.0f), 0x20001);

    // The vendor string is the maker's web address.
    const auto vendor = dispatchText (*effect, vst2::effGetVendorString);
    EXPECT_TRUE (vendor.containsIgnoreCase ("zendrik.")) << vendor;
}

TEST_F (OrloVstHost, CanDoAnswers)
{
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
TEST_F (OrloVstHost, AudioPassesThroughUnchanged)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    plugin->prepareToPlay (sampleRate, blockSize);

    // Every block size the host may use up to the prepared one, in both
    // metering modes: the metering never touches the audio.
    for (const float lrms : { 0.0f, 1.0f })
    {
        parameter (*plugin, lrmsIndex).setValue (lrms);
        int position = 0;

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
                input.setSample (0, 0, 1.0f);
                input.setSample (1, 1, -1.0f);
                input.setSample (1, 2, std::numeric_limits<float>::min());
            }

            juce::AudioBuffer<float> buffer (input);
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            position += numSamples;

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch),
                                        sizeof (float) * (size_t) numSamples), 0)
                    << "channel " << ch << ", block of " << numSamples << ", LR/MS " << lrms;

            EXPECT_TRUE (midi.isEmpty());
        }
    }

    plugin->releaseResources();
}

//==============================================================================
TEST_F (OrloVstHost, ParameterNames)
{
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamName, lrmsIndex), " LR/MS ");
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamName, holdIndex), "Hold");

    // JUCE's host trims what the plug-in reports.
    EXPECT_EQ (parameter (*plugin, lrmsIndex).getName (64), "LR/MS");
    EXPECT_EQ (parameter (*plugin, holdIndex).getName (64), "Hold");
}

TEST_F (OrloVstHost, ParametersStartAtLeftRightAndHoldOff)
{
    EXPECT_EQ (parameter (*plugin, lrmsIndex).getValue(), 0.0f);
    EXPECT_EQ (parameter (*plugin, holdIndex).getValue(), 0.0f);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, lrmsIndex), " LR ");
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, holdIndex), "Off");
}

TEST_F (OrloVstHost, ParameterValuesAndTexts)
{
    // The Hold text names the hold mode, the integer part of 2x + 0.5.
    const struct { int index; float value; const char* text; } cases[] = {
        { lrmsIndex, 0.0f,   " LR " },
        { lrmsIndex, 0.499f, " LR " },
        { lrmsIndex, 0.5f,   " MS " },   // the text turns at 0.5 itself
        { lrmsIndex, 0.8f,   " MS " },
        { lrmsIndex, 1.0f,   " MS " },
        { holdIndex, 0.0f,   "Off" },
        { holdIndex, 0.24f,  "Off" },
        { holdIndex, 0.25f,  "Infinity" },
        { holdIndex, 0.3f,   "Infinity" },
        { holdIndex, 0.5f,   "Infinity" },
        { holdIndex, 0.74f,  "Infinity" },
        { holdIndex, 0.75f,  "On" },
        { holdIndex, 1.0f,   "On" },
        { holdIndex, 0.1f,   "Off" },
    };

    for (const auto& c : cases)
    {
        auto& param = parameter (*plugin, c.index);
        param.setValue (c.value);
        const auto context = "parameter " + juce::String (c.index) + " at " + juce::String (c.value);

        EXPECT_EQ (param.getValue(), c.value) << context;
        EXPECT_EQ (effect->getParameter (effect, c.index), c.value) << context;
        EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, c.index), c.text) << context;
    }
}

TEST_F (OrloVstHost, ParametersAreIndependent)
{
    parameter (*plugin, holdIndex).setValue (1.0f);
    EXPECT_EQ (parameter (*plugin, lrmsIndex).getValue(), 0.0f);

    parameter (*plugin, lrmsIndex).setValue (0.6f);
    EXPECT_EQ (parameter (*plugin, holdIndex).getValue(), 1.0f);
    EXPECT_EQ (dispatchText (*effect, vst2::effGetParamDisplay, holdIndex), "On");
}

//==============================================================================
TEST_F (OrloVstHost, StateChunkCarriesBothParameters)
{
    const auto hold = 0.3f, lrms = 1.0f;
    parameter (*plugin, holdIndex).setValue (hold);
    parameter (*plugin, lrmsIndex).setValue (lrms);

    const auto chunk = rawChunk();
    ASSERT_GT (chunk.getSize(), 0u);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "ZDKORLOsettings");
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "hold");
    EXPECT_EQ (xml->getAttributeValue (0), stateNumber (hold));
    EXPECT_EQ (xml->getAttributeName (1), "LRMS");
    EXPECT_EQ (xml->getAttributeValue (1), stateNumber (lrms));
    EXPECT_EQ (stateNumber (hold), "0.300000012");
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (OrloVstHost, StateTravelsToASecondInstance)
{
    const struct { float hold; float lrms; } cases[] = {
        { 0.3f, 1.0f },
        { 1.0f, 0.5f },
        { 0.123456789f, 0.987654321f },
    };

    for (const auto& c : cases)
    {
        parameter (*plugin, holdIndex).setValue (c.hold);
        parameter (*plugin, lrmsIndex).setValue (c.lrms);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        auto second = createInstance();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (parameter (*second, holdIndex).getValue(), c.hold);
        EXPECT_EQ (parameter (*second, lrmsIndex).getValue(), c.lrms);

        auto* secondEffect = effectOf (*second);
        ASSERT_NE (secondEffect, nullptr);
        EXPECT_EQ (dispatchText (*secondEffect, vst2::effGetParamDisplay, lrmsIndex),
                   dispatchText (*effect, vst2::effGetParamDisplay, lrmsIndex));
    }
}

TEST_F (OrloVstHost, ChunksAreAppliedOrAbsorbed)
{
    constexpr float hold = 0.75f, lrms = 0.25f;

    juce::MemoryBlock garbage (64);
    {
        juce::Random random (0x5a6b);
        for (size_t i = 0; i < garbage.getSize(); ++i)
            garbage[i] = (char) random.nextInt (256);
    }

    auto truncated = chunkFromXml ("<ZDKORLOsettings hold=\"0\" LRMS=\"1\"/>");
    truncated.setSize (truncated.getSize() / 2);

    // copyXmlToBinary's header followed by text that is no XML.
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356);
        out.writeInt (9);
        out.write ("not <xml", 9);
    }

    const struct { const char* name; juce::MemoryBlock chunk; float hold; float lrms; } cases[] = {
        // damaged or foreign: nothing changes
        { "garbage",           garbage,   hold, lrms },
        { "truncated",         truncated, hold, lrms },
        { "one byte",          juce::MemoryBlock ("\x56", 1), hold, lrms },
        { "text is no XML",    notXml,    hold, lrms },
        { "other product",     chunkFromXml ("<ZDKKETTAsettings hold=\"0\" LRMS=\"1\"/>"), hold, lrms },
        { "no attributes",     chunkFromXml ("<ZDKORLOsettings/>"), hold, lrms },
        // this edition's state: what it carries is applied
        { "tag in any case",   chunkFromXml ("<zdkorloSETTINGS hold=\"0.5\" LRMS=\"0.75\"/>"), 0.5f, 0.75f },
        { "names in any case", chunkFromXml ("<ZDKORLOsettings HOLD=\"1\" lrms=\"0\"/>"), 1.0f, 0.0f },
        { "hold only",         chunkFromXml ("<ZDKORLOsettings hold=\"0.5\"/>"), 0.5f, lrms },
    };

    for (const auto& c : cases)
    {
        effect->setParameter (effect, holdIndex, hold);
        effect->setParameter (effect, lrmsIndex, lrms);

        setRawChunk (c.chunk);

        EXPECT_EQ (effect->getParameter (effect, holdIndex), c.hold) << c.name;
        EXPECT_EQ (effect->getParameter (effect, lrmsIndex), c.lrms) << c.name;
    }
}

TEST_F (OrloVstHost, DamagedProjectStateIsAbsorbed)
{
    parameter (*plugin, holdIndex).setValue (0.75f);
    parameter (*plugin, lrmsIndex).setValue (1.0f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto inner = rawChunk();
    ASSERT_GT (inner.getSize(), 0u);

    // The host frames the plug-in's chunk; damage the chunk, keep the frame.
    const auto* begin = static_cast<const char*> (state.getData());
    const auto* end = begin + state.getSize();
    const auto* found = std::search (begin, end, inner.begin(), inner.end());
    ASSERT_NE (found, end) << "the plug-in's chunk is not inside the host's state";

    for (auto offset = (size_t) (found - begin); offset < (size_t) (found - begin) + inner.getSize(); ++offset)
        state[offset] = (char) (state[offset] ^ 0x5a);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    parameter (*second, holdIndex).setValue (0.25f);
    parameter (*second, lrmsIndex).setValue (0.5f);

    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (parameter (*second, holdIndex).getValue(), 0.25f);
    EXPECT_EQ (parameter (*second, lrmsIndex).getValue(), 0.5f);
}
} // namespace
