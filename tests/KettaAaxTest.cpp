// The PPM editions' AAX deliverables, KettaAax (stereo) and KettaMAax (single
// meter), seen from an AAX-style host: the modules are loaded at run time and
// used only through their entry points. The registry store they use lives in a
// folder of this test's own.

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

/** What one edition's module must show a host. */
struct PpmAaxEdition
{
    const char* label; // names the test cases
    const char* path;
    const char* name;
    const char (&productCode)[5];
    const char* effectIdentifier;
    std::vector<const char*> parameterNames;
    std::vector<ParameterCase> parameterCases;
    /** A session's values and the element its chunk carries them in. */
    ParameterValues stateValues;
    std::string stateElement;
    std::vector<std::pair<std::int32_t, const char*>> restoredTexts;
    /** Another edition's state, which must change nothing. */
    std::string foreignState;
    /** Destroying an instance writes the settings (the stereo edition), or leaves
        the store as it is (the single-meter edition). */
    bool savesSettings;
};

const PpmAaxEdition kettaAax {
    "KettaAax", ZDK_KETTA_AAX_PATH, "ZDK KETTA", "ZkKt", "com.zendrik.zdkketta",
    { "Hold", " LR/MS " },
    { { 0, 0.0f, "Off" }, { 0, 0.25f, "Infinity" }, { 0, 0.75f, "On" },
      { 1, 0.0f, " LR " }, { 1, 0.5f, " MS " }, { 1, 1.0f, " MS " } },
    { { 0, 0.3f }, { 1, 1.0f } },
    "<ZDKKETTAsettings hold=\"" + printed (0.3f) + "\" LRMS=\"1\"/>",
    { { 0, "Infinity" }, { 1, " MS " } },
    "<ZDKORLOsettings hold=\"0\" LRMS=\"0\"/>",
    true
};

const PpmAaxEdition kettaMAax {
    "KettaMAax", ZDK_KETTAM_AAX_PATH, "ZDK KETTAM", "ZkKM", "com.zendrik.zdkkettam",
    { "Hold" },
    { { 0, 0.0f, "Off" }, { 0, 0.25f, "Infinity" }, { 0, 0.75f, "On" }, { 0, 0.2f, "Off" } },
    { { 0, 0.3f } },
    "<ZDKKETTAMsettings hold=\"" + printed (0.3f) + "\"/>",
    { { 0, "Infinity" } },
    // The stereo PPM's state is not this edition's.
    "<ZDKKETTAsettings hold=\"0\" LRMS=\"0\"/>",
    false
};

const PpmAaxEdition* const editions[] = { &kettaAax, &kettaMAax };
std::vector<std::unique_ptr<AaxModule>> modules; // in the order of editions

// The modules stay loaded and started for the whole run, as in a host session,
// with a registry store of the run's own.
class KettaHostEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        store = std::make_unique<zdktest::TemporaryStore>();
        ASSERT_TRUE (store->isReady());

        for (const auto* edition : editions)
        {
            modules.push_back (std::make_unique<AaxModule> (edition->path));
            ASSERT_TRUE (modules.back()->isComplete()) << dlerror();
            ASSERT_EQ (modules.back()->startup(), ZDK_AAX_OK);
        }
    }

    void TearDown() override
    {
        for (auto& module : modules)
        {
            if (module->isComplete())
            {
                EXPECT_EQ (module->canUnloadNow(), 1);
                EXPECT_EQ (module->shutdown(), ZDK_AAX_OK);
            }
        }

        modules.clear();
        store.reset();
    }

private:
    std::unique_ptr<zdktest::TemporaryStore> store;
};

[[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new KettaHostEnvironment);

class PpmAax : public ::testing::TestWithParam<int>
{
protected:
    const PpmAaxEdition& edition() const { return *editions[GetParam()]; }
    AaxModule& module() const { return *modules[(size_t) GetParam()]; }
};

//==============================================================================
// Both editions' own order: stereo, mono, mono to stereo.
const std::vector<ExpectedConfiguration> kettaConfigurations { stereoToStereo (0), monoToMono (1), monoToStereo (2) };

TEST_P (PpmAax, DescribesTheEdition)
{
    expectDescribesEdition (module(), { edition().name, fourChars (edition().productCode), edition().effectIdentifier,
                                        kettaConfigurations });
}

TEST (PpmAaxCodes, AreTheEditionsOwn)
{
    EXPECT_EQ (fourChars ("ZkKt"), 0x5A6B4B74u);
    EXPECT_EQ (fourChars ("ZkKM"), 0x5A6B4B4Du);
    EXPECT_EQ (fourChars ("jcaa"), 0x6A636161u);
}

TEST_P (PpmAax, ClassFactoryAnswersToItsProductAndNativeIdsOnly)
{
    // Neither the stereo VU's product nor the other PPM edition's.
    expectOneClassFactory (module(), fourChars (edition().productCode), kettaConfigurations, fourChars ("ZkOr"));
    const auto& other = *editions[1 - GetParam()];
    expectOneClassFactory (module(), fourChars (edition().productCode), kettaConfigurations, fourChars (other.productCode));
}

//==============================================================================
TEST_P (PpmAax, OutputsCarryTheInputsInEveryConfiguration)
{
    struct PassThroughCase
    {
        uint32_t configuration;
        int numInputs;
        std::vector<int> sourceOfOutput;
    };

    const PassThroughCase cases[] = { { 0, 2, { 0, 1 } }, { 1, 1, { 0 } }, { 2, 1, { 0, 0 } } }; // input 0 copied to output 1

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configuration);
        auto instance = createInstance (module());
        ASSERT_NE (instance, nullptr);

        // 1300 samples run as 512 + 512 + 276.
        expectOutputsCarryTheInputs (instance, c.configuration, sineInputs (c.numInputs, 1300), c.sourceOfOutput);
    }
}

//==============================================================================
TEST_P (PpmAax, ParametersAnswerWithHoldFirst)
{
    auto instance = createInstance (module());
    ASSERT_NE (instance, nullptr);
    const auto& names = edition().parameterNames;

    ASSERT_EQ (call (instance).getParameterCount (instance.get()), (int) names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (parameterName (instance, (int) i), names[i]);
    EXPECT_EQ (parameterName (instance, (int) names.size()), "<refused>");

    expectParameterCases (instance, edition().parameterCases);
}

TEST_P (PpmAax, ChunkRestoresAnotherInstanceAndDamagedOrForeignOnesChangeNothing)
{
    auto source = createInstance (module());
    auto target = createInstance (module());
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    ParameterChanges heard;
    ASSERT_NO_FATAL_FAILURE (expectChunkCarriesValues (source, target, heard, edition().stateElement, edition().stateValues));

    for (const auto& [index, text] : edition().restoredTexts)
        EXPECT_EQ (parameterText (target, index), text);

    expectDamagedChunksChangeNothing (target, chunkOf (source), edition().foreignState, edition().stateValues);
}

TEST_P (PpmAax, InstancesOpenAnEditorAndOnlyTheStereoEditionSavesTheSettings)
{
    auto instance = createInstance (module());
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (module().canUnloadNow(), 0);

    ZdkAaxEditorInfo info {};
    ASSERT_EQ (call (instance).createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    EXPECT_NE (info.editorHandle, nullptr);
    EXPECT_GT (info.width, 0);
    EXPECT_GT (info.height, 0);

    // Destroying the instance closes its editor; the stereo edition writes the
    // settings, the single-meter edition only ever reads them.
    ASSERT_TRUE (zdk::registry::deleteValue (kettaKey + "\\kettaIntegration"));
    ASSERT_TRUE (zdk::registry::deleteValue (kettaKey + "\\kettaOver"));
    instance.reset();
    EXPECT_EQ (module().canUnloadNow(), 1);

    const auto stored = [] (const char* name) { return zdk::registry::getValue (kettaKey + name, "<missing>"); };

    if (edition().savesSettings)
    {
        EXPECT_EQ (stored ("\\kettaIntegration"), "0.512499988");
        EXPECT_EQ (stored ("\\kettaOver"), "0.222000003");
    }
    else
    {
        EXPECT_EQ (stored ("\\kettaIntegration"), "<missing>");
        EXPECT_EQ (stored ("\\kettaOver"), "<missing>");
    }
}

INSTANTIATE_TEST_SUITE_P (Editions, PpmAax, ::testing::Values (0, 1),
                          [] (const ::testing::TestParamInfo<int>& testInfo) { return std::string (editions[testInfo.param]->label); });
} // namespace
