// KettaAax seen from an AAX-style host: the module is loaded at run time and
// used only through its entry points. The registry store it writes to lives in
// a folder of this test's own.

#include "AaxTestHost.h"

#include <Registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using namespace zdk::aax::testing;

constexpr uint32_t fourChars (const char (&code)[5])
{
    return (uint32_t (uint8_t (code[0])) << 24) | (uint32_t (uint8_t (code[1])) << 16)
         | (uint32_t (uint8_t (code[2])) << 8) | uint32_t (uint8_t (code[3]));
}

const juce::String kettaKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA";

AaxModule* ketta = nullptr;
juce::File registryFolder;

// The module stays loaded and started for the whole run, as in a host session.
class KettaHostEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("zdk-ketta-aax-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        registryFolder = juce::File (pattern);
        ::setenv ("XDG_CONFIG_HOME", pattern.c_str(), 1);

        ketta = new AaxModule (ZDK_KETTA_AAX_PATH);
        ASSERT_TRUE (ketta->isComplete()) << dlerror();
        ASSERT_EQ (ketta->startup(), ZDK_AAX_OK);
    }

    void TearDown() override
    {
        if (ketta != nullptr && ketta->isComplete())
        {
            EXPECT_EQ (ketta->canUnloadNow(), 1);
            EXPECT_EQ (ketta->shutdown(), ZDK_AAX_OK);
        }

        delete ketta;
        ketta = nullptr;
        registryFolder.deleteRecursively();
    }
};

[[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new KettaHostEnvironment);

std::string printed (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", double (value));
    return text;
}

std::vector<float> sine (double frequency, int numSamples, double amplitude)
{
    std::vector<float> samples ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = float (amplitude * std::sin (2.0 * M_PI * frequency * i / 48000.0));

    return samples;
}

//==============================================================================
struct ExpectedConfiguration
{
    uint32_t numInputs, numOutputs, nativePluginId, inputStem, outputStem;
};

// The edition's own order: stereo, mono, mono to stereo.
const ExpectedConfiguration kettaConfigurations[] {
    { 2, 2, 0x6A636161u + 0, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO },
    { 1, 1, 0x6A636161u + 1, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO },
    { 1, 2, 0x6A636161u + 2, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO },
};

void expectConfiguration (const ZdkAaxChannelConfiguration& actual, const ExpectedConfiguration& expected)
{
    EXPECT_EQ (actual.numInputs, expected.numInputs);
    EXPECT_EQ (actual.numOutputs, expected.numOutputs);
    EXPECT_EQ (actual.nativePluginId, expected.nativePluginId);
    EXPECT_EQ (actual.inputStemFormat, expected.inputStem);
    EXPECT_EQ (actual.outputStemFormat, expected.outputStem);
}

TEST (KettaAaxIdentity, DescribesTheStereoPpmEdition)
{
    uint32_t version = 0;
    ASSERT_EQ (ketta->getSdkVersion (&version), ZDK_AAX_OK);
    EXPECT_EQ (version, ZDK_AAX_INTERFACE_VERSION);

    const auto* description = ketta->description();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->structSize, sizeof (ZdkAaxEffectDescription));
    EXPECT_STREQ (description->effectDescription, "ZDK KETTA");
    EXPECT_STREQ (description->effectName, "ZDK KETTA");
    EXPECT_STREQ (description->packageDescription, "ZDK KETTA");
    EXPECT_STREQ (description->packageName, "ZDK KETTA");
    EXPECT_STREQ (description->manufacturerName, "Zendrik");
    EXPECT_EQ (description->manufacturerId, 0x005A444Bu);
    EXPECT_EQ (description->productId, 0x5A6B4B74u);
    EXPECT_EQ (fourChars ("ZkKt"), 0x5A6B4B74u);
    EXPECT_STREQ (description->effectIdentifier, "com.zendrik.zdkketta");
    EXPECT_EQ (description->packageVersion, (2u << 16) | (0u << 8) | 1u);
    EXPECT_EQ (description->pluginCategory, 0u);
    EXPECT_EQ (description->canBypass, 1u);
    EXPECT_EQ (fourChars ("jcaa"), 0x6A636161u);

    ASSERT_EQ (description->numConfigurations, 3u);

    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        expectConfiguration (description->configurations[i], kettaConfigurations[i]);

        ZdkAaxComponentDescription component {};
        ASSERT_EQ (ketta->registerComponent (i, &component), ZDK_AAX_OK);
        EXPECT_EQ (component.componentIndex, i);
        EXPECT_STREQ (component.effectIdentifier, "com.zendrik.zdkketta");
        expectConfiguration (component.configuration, kettaConfigurations[i]);
    }

    ZdkAaxComponentDescription beyond {};
    EXPECT_EQ (ketta->registerComponent (3, &beyond), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

TEST (KettaAaxIdentity, ClassFactoryAnswersToProductAndNativeIdsOnly)
{
    const ZdkAaxClassFactory* byProduct = nullptr;
    ASSERT_EQ (ketta->getClassFactory (fourChars ("ZkKt"), &byProduct), ZDK_AAX_OK);
    ASSERT_NE (byProduct, nullptr);

    for (const auto& configuration : kettaConfigurations)
    {
        const ZdkAaxClassFactory* byNativeId = nullptr;
        EXPECT_EQ (ketta->getClassFactory (configuration.nativePluginId, &byNativeId), ZDK_AAX_OK);
        EXPECT_EQ (byNativeId, byProduct);
    }

    const ZdkAaxClassFactory* other = byProduct;
    EXPECT_EQ (ketta->getClassFactory (fourChars ("ZkOr"), &other), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (other, nullptr);
}

//==============================================================================
struct PassThroughCase
{
    uint32_t configuration;
    int numInputs;
    std::vector<int> sourceOfOutput;
};

void PrintTo (const PassThroughCase& c, std::ostream* os)
{
    *os << "configuration " << c.configuration;
}

class KettaAaxPassThrough : public ::testing::TestWithParam<PassThroughCase> {};

TEST_P (KettaAaxPassThrough, OutputsCarryTheInputs)
{
    const auto& c = GetParam();
    auto instance = createInstance (*ketta);
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (call (instance).prepare (instance.get(), 48000.0, 512, c.configuration), ZDK_AAX_OK);

    Channels inputs;
    for (int ch = 0; ch < c.numInputs; ++ch)
        inputs.push_back (sine (1000.0 * (ch + 1), 1300, 0.5));

    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, (int) c.sourceOfOutput.size(), 1300, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < outputs.size(); ++ch)
        EXPECT_EQ (outputs[ch], inputs[(size_t) c.sourceOfOutput[ch]]) << "output " << ch;
}

INSTANTIATE_TEST_SUITE_P (Configurations, KettaAaxPassThrough,
                          ::testing::Values (PassThroughCase { 0, 2, { 0, 1 } },
                                             PassThroughCase { 1, 1, { 0 } },
                                             PassThroughCase { 2, 1, { 0, 0 } }), // input 0 copied to output 1
                          [] (const ::testing::TestParamInfo<PassThroughCase>& info)
                          {
                              return "In" + std::to_string (info.param.numInputs) + "Out"
                                     + std::to_string (info.param.sourceOfOutput.size());
                          });

//==============================================================================
TEST (KettaAaxParameters, HoldFirstThenLrms)
{
    auto instance = createInstance (*ketta);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    ASSERT_EQ (f.getParameterCount (instance.get()), 2);
    EXPECT_EQ (parameterName (instance, 0), "Hold");
    EXPECT_EQ (parameterName (instance, 1), " LR/MS ");
    EXPECT_EQ (parameterName (instance, 2), "<refused>");

    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    const Case cases[] {
        { 0, 0.0f, "Off" }, { 0, 0.25f, "Infinity" }, { 0, 0.75f, "On" },
        { 1, 0.0f, " LR " }, { 1, 0.5f, " MS " },     { 1, 1.0f, " MS " },
    };

    ParameterChanges heard;
    ASSERT_TRUE (heard.attachTo (instance));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.index << " := " << c.value);
        ASSERT_EQ (f.setParameter (instance.get(), c.index, c.value), ZDK_AAX_OK);
        EXPECT_EQ (parameterValue (instance, c.index), c.value);
        EXPECT_EQ (parameterText (instance, c.index), c.text);
    }

    EXPECT_TRUE (heard.changes.empty());
}

TEST (KettaAaxState, ChunkRestoresAnotherInstanceAndDamagedOnesChangeNothing)
{
    auto source = createInstance (*ketta);
    auto target = createInstance (*ketta);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const float hold = 0.3f, lrms = 1.0f;
    ASSERT_EQ (call (source).setParameter (source.get(), 0, hold), ZDK_AAX_OK);
    ASSERT_EQ (call (source).setParameter (source.get(), 1, lrms), ZDK_AAX_OK);

    const auto chunk = chunkOf (source);
    ASSERT_GT (chunk.size(), 8u);
    const std::string text (chunk.begin() + 8, chunk.end());
    const auto element = "<ZDKKETTAsettings hold=\"" + printed (hold) + "\" LRMS=\"" + printed (lrms) + "\"/>";
    EXPECT_NE (text.find (element), std::string::npos) << text;

    ParameterChanges heard;
    ASSERT_TRUE (heard.attachTo (target));
    ASSERT_EQ (call (target).setChunk (target.get(), chunk.data(), uint32_t (chunk.size())), ZDK_AAX_OK);
    EXPECT_EQ (parameterValue (target, 0), hold);
    EXPECT_EQ (parameterValue (target, 1), lrms);
    EXPECT_EQ (parameterText (target, 0), "Infinity");
    EXPECT_EQ (parameterText (target, 1), " MS ");
    const std::vector<std::pair<int32_t, float>> expected { { 0, hold }, { 1, lrms } };
    EXPECT_EQ (heard.changes, expected);

    const std::vector<std::vector<uint8_t>> damaged {
        {},
        { 1, 2, 3 },
        std::vector<uint8_t> (chunk.begin(), chunk.begin() + (long) chunk.size() / 2),
        std::vector<uint8_t> (200, 0xff),
        wrappedXml ("<ZDKORLOsettings hold=\"0\" LRMS=\"0\"/>"),
    };

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (call (target).setChunk (target.get(), damaged[i].data(), uint32_t (damaged[i].size())), ZDK_AAX_OK);
        EXPECT_EQ (parameterValue (target, 0), hold);
        EXPECT_EQ (parameterValue (target, 1), lrms);
    }
}

TEST (KettaAaxLifecycle, InstancesSaveTheSettingsAndOpenAnEditor)
{
    auto instance = createInstance (*ketta);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (ketta->canUnloadNow(), 0);

    ZdkAaxEditorInfo info {};
    ASSERT_EQ (call (instance).createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    EXPECT_NE (info.editorHandle, nullptr);
    EXPECT_GT (info.width, 0);
    EXPECT_GT (info.height, 0);

    // Destroying the instance closes its editor and writes the settings.
    ASSERT_TRUE (zdk::registry::deleteValue (kettaKey + "\\kettaIntegration"));
    instance.reset();
    EXPECT_EQ (ketta->canUnloadNow(), 1);
    EXPECT_EQ (zdk::registry::getValue (kettaKey + "\\kettaIntegration", "<missing>"), "0.512499988");
    EXPECT_EQ (zdk::registry::getValue (kettaKey + "\\kettaOver", "<missing>"), "0.222000003");
}
} // namespace
