// KettaAax seen from an AAX-style host: the module is loaded at run time and
// used only through its entry points. The registry store it writes to lives in
// a folder of this test's own.

#include "AaxTestHost.h"
#include "TestSupport.h"

#include <Registry.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace zdk::aax::testing;

const juce::String kettaKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA";

AaxModule* ketta = nullptr;

// The module stays loaded and started for the whole run, as in a host session,
// with a registry store of the run's own.
class KettaHostEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        store = std::make_unique<zdktest::TemporaryStore>();
        ASSERT_TRUE (store->isReady());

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
        store.reset();
    }

private:
    std::unique_ptr<zdktest::TemporaryStore> store;
};

[[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new KettaHostEnvironment);

//==============================================================================
// The edition's own order: stereo, mono, mono to stereo.
const std::vector<ExpectedConfiguration> kettaConfigurations {
    { 2, 2, 0x6A636161u + 0, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO },
    { 1, 1, 0x6A636161u + 1, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO },
    { 1, 2, 0x6A636161u + 2, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO },
};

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
    expectOneClassFactory (*ketta, fourChars ("ZkKt"), kettaConfigurations, fourChars ("ZkOr"));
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

    // 1300 samples run as 512 + 512 + 276.
    expectOutputsCarryTheInputs (instance, c.configuration, sineInputs (c.numInputs, 1300), c.sourceOfOutput);
}

INSTANTIATE_TEST_SUITE_P (Configurations, KettaAaxPassThrough,
                          ::testing::Values (PassThroughCase { 0, 2, { 0, 1 } },
                                             PassThroughCase { 1, 1, { 0 } },
                                             PassThroughCase { 2, 1, { 0, 0 } }), // input 0 copied to output 1
                          [] (const ::testing::TestParamInfo<PassThroughCase>& testInfo)
                          {
                              return "In" + std::to_string (testInfo.param.numInputs) + "Out"
                                     + std::to_string (testInfo.param.sourceOfOutput.size());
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

    expectParameterCases (instance, {
        { 0, 0.0f, "Off" }, { 0, 0.25f, "Infinity" }, { 0, 0.75f, "On" },
        { 1, 0.0f, " LR " }, { 1, 0.5f, " MS " },     { 1, 1.0f, " MS " },
    });
}

TEST (KettaAaxState, ChunkRestoresAnotherInstanceAndDamagedOnesChangeNothing)
{
    auto source = createInstance (*ketta);
    auto target = createInstance (*ketta);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const float hold = 0.3f, lrms = 1.0f;
    const ParameterValues values { { 0, hold }, { 1, lrms } };
    const auto element = "<ZDKKETTAsettings hold=\"" + printed (hold) + "\" LRMS=\"" + printed (lrms) + "\"/>";
    ParameterChanges heard;
    ASSERT_NO_FATAL_FAILURE (expectChunkCarriesValues (source, target, heard, element, values));
    EXPECT_EQ (parameterText (target, 0), "Infinity");
    EXPECT_EQ (parameterText (target, 1), " MS ");

    expectDamagedChunksChangeNothing (target, chunkOf (source), "<ZDKORLOsettings hold=\"0\" LRMS=\"0\"/>", values);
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
