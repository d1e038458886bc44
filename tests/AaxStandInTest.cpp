// A test host for the AAX deliverables: it loads the plug-in modules at run
// time and talks to them only through their exported entry points, as an AAX
// host would. OrloAax is checked against the stereo VU edition's identity and
// behaviour; AaxProbe, a tiny edition built for this test, checks the generic
// layer where the stereo VU processor gives no handle on it.

#include "AaxTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace zdk::aax::testing;

// SetUp sets these before any test runs and TearDown deletes them; the tests dereference them
// without checking.
AaxModule* orloModule = nullptr;
AaxModule* probeModule = nullptr;

// Both modules stay loaded and started for the whole run, as in a host
// session; the last shutdown and the unload come at the end.
class AaxHostEnvironment final : public ::testing::Environment
{
public:
    // Loads both modules and starts each once; ASSERT_TRUE stops SetUp before startup when
    // isComplete is false, and dlerror gives the loader's reason.
    void SetUp() override
    {
        orloModule = new AaxModule (ZDK_ORLO_AAX_PATH);
        probeModule = new AaxModule (ZDK_AAX_PROBE_PATH);
        ASSERT_TRUE (orloModule->isComplete()) << dlerror();
        ASSERT_TRUE (probeModule->isComplete()) << dlerror();
        ASSERT_EQ (orloModule->startup(), ZDK_AAX_OK);
        ASSERT_EQ (probeModule->startup(), ZDK_AAX_OK);
    }

    void TearDown() override
    {
        // canUnloadNow must be 1 here, so every test must have destroyed its instances. The first
        // shutdown balances SetUp's startup, and the second must find the framework already
        // stopped, which shows the tests left no startup unbalanced.
        for (auto** module : { &orloModule, &probeModule })
        {
            if (*module != nullptr && (*module)->isComplete())
            {
                EXPECT_EQ ((*module)->canUnloadNow(), 1);
                EXPECT_EQ ((*module)->shutdown(), ZDK_AAX_OK);
                EXPECT_EQ ((*module)->shutdown(), ZDK_AAX_ERROR_NOT_STARTED);
            }

            // Deleted even when incomplete, so a module that failed to load is still freed; the
            // pointer is then cleared.
            delete *module;
            *module = nullptr;
        }
    }
};

// Registered during static initialisation, before the tests run; googletest owns and deletes the
// environment, and the pointer exists only to hold the registration.
[[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new AaxHostEnvironment);

//==============================================================================
// Largest absolute difference; infinity when the lengths differ.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, float scaleOfB = 1.0f)
{
    // Different lengths give infinity, so an EXPECT_EQ against 0 or an EXPECT_LE against a
    // tolerance fails instead of comparing a prefix.
    if (a.size() != b.size())
        return INFINITY;

    float largest = 0.0f;

    // scaleOfB compares against an input scaled by a known gain, e.g. 1.6 for the probe's gain of
    // 0.8 doubled.
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::fmax (largest, std::fabs (a[i] - scaleOfB * b[i]));

    return largest;
}

//==============================================================================
// OrloAax: identity

// Stereo, mono to stereo, mono.
const EditionIdentity orloIdentity { "ZDK ORLO", fourChars ("ZkOr"), "com.zendrik.zdkorlo",
                                     { stereoToStereo (0), monoToStereo (1), monoToMono (2) } };
// Index i of this list is the configuration number that prepare and the pass-through cases use.
const auto& orloConfigurations = orloIdentity.configurations;

TEST (OrloAaxIdentity, DescribesTheStereoVuEditionAndRegistersOneComponentPerConfiguration)
{
    expectDescribesEdition (*orloModule, orloIdentity);
    // Pins how fourChars packs its characters: the first one lands in the highest byte.
    EXPECT_EQ (fourChars ("jcaa"), 0x6A636161u);
}

TEST (OrloAaxIdentity, ClassFactoryAnswersToProductAndNativeIds)
{
    ASSERT_NO_FATAL_FAILURE (expectOneClassFactory (*orloModule, fourChars ("ZkOr"), orloConfigurations, fourChars ("ZkKt")));

    // A lookup by product ID alone must also succeed, and the factory's structSize must match this
    // host's struct so that both sides agree on its layout.
    const ZdkAaxClassFactory* byProduct = nullptr;
    ASSERT_EQ (orloModule->getClassFactory (fourChars ("ZkOr"), &byProduct), ZDK_AAX_OK);
    EXPECT_EQ (byProduct->structSize, sizeof (ZdkAaxClassFactory));
}

TEST (OrloAaxIdentity, EntryPointsRefuseNullArguments)
{
    // Each entry point answers a null pointer with INVALID_ARGUMENT instead of dereferencing it,
    // across module, factory and instance functions.
    EXPECT_EQ (orloModule->registerPlugin (nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->registerComponent (0, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->getClassFactory (fourChars ("ZkOr"), nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->getSdkVersion (nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);

    const auto* factory = orloModule->factory();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->createInstance (factory, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);

    // A live instance is needed to test the other null arguments; prepare and destroy are given a
    // null instance itself.
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    EXPECT_EQ (f.structSize, sizeof (ZdkAaxInstanceFunctions));
    EXPECT_EQ (f.prepare (nullptr, 48000.0, 512, 0), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.getParameter (instance.get(), 0, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.getParameterName (instance.get(), 0, nullptr, 10), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.getChunk (instance.get(), nullptr, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.setChunk (instance.get(), nullptr, 4), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.createEditor (instance.get(), nullptr, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.destroy (nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

//==============================================================================
// OrloAax: lifecycle

TEST (OrloAaxLifecycle, UnloadAndShutdownWaitForTheLastInstance)
{
    // Other tests must have destroyed their instances, so the count starts at zero.
    EXPECT_EQ (orloModule->canUnloadNow(), 1);

    auto first = createInstance (*orloModule);
    auto second = createInstance (*orloModule);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (orloModule->canUnloadNow(), 0);
    // With instances alive, shutdown is refused with BUSY.
    EXPECT_EQ (orloModule->shutdown(), ZDK_AAX_ERROR_BUSY);

    // Destroying one of two instances leaves the module busy; only the last one brings
    // canUnloadNow back to 1.
    first.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 0);
    second.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 1);

    // Startups nest: an inner pair leaves the framework up for the next instance.
    ASSERT_EQ (orloModule->startup(), ZDK_AAX_OK);
    // The inner shutdown only undoes the inner startup; the environment's startup still holds, so
    // a new instance can be created and TearDown's first shutdown still returns OK.
    ASSERT_EQ (orloModule->shutdown(), ZDK_AAX_OK);
    auto third = createInstance (*orloModule);
    EXPECT_NE (third, nullptr);
}

//==============================================================================
// OrloAax: audio

TEST (OrloAaxAudio, PreparesInEveryConfigurationAndRefusesOthers)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    // Configurations 0 to 2 are Orlo's three and 3 is one past the list; a zero or NaN sample rate
    // and a zero block size are refused in the same way.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ (f.prepare (instance.get(), 48000.0, 512, i), ZDK_AAX_OK) << i;

    EXPECT_EQ (f.prepare (instance.get(), 48000.0, 512, 3), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.prepare (instance.get(), 0.0, 512, 0), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.prepare (instance.get(), NAN, 512, 0), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (f.prepare (instance.get(), 48000.0, 0, 0), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

TEST (OrloAaxAudio, RefusesToProcessBeforePrepare)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    ZdkAaxResult result = ZDK_AAX_OK;
    processed (instance, sineInputs (2, 64), 2, 64, &result);
    // Processing before prepare reports NOT_PREPARED through result.
    EXPECT_EQ (result, ZDK_AAX_ERROR_NOT_PREPARED);
}

// Each output channel is the input channel named here.
struct PassThroughCase
{
    const char* name;
    uint32_t configuration;
    int numInputs;
    std::vector<int> sourceOfOutput;
};

class OrloAaxPassThrough : public ::testing::TestWithParam<PassThroughCase> {};

TEST_P (OrloAaxPassThrough, OutputsCarryTheInputs)
{
    const auto& c = GetParam();
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    expectOutputsCarryTheInputs (instance, c.configuration, sineInputs (c.numInputs, 512), c.sourceOfOutput);
}

// The lambda names each case after its name field, giving for example
// Configurations/OrloAaxPassThrough.OutputsCarryTheInputs/OneToTwo.
INSTANTIATE_TEST_SUITE_P (Configurations, OrloAaxPassThrough,
                          ::testing::Values (PassThroughCase { "TwoToTwo", 0, 2, { 0, 1 } },
                                             PassThroughCase { "OneToTwo", 1, 1, { 0, 0 } }, // input 0 copied to output 1
                                             PassThroughCase { "OneToOne", 2, 1, { 0 } }),
                          [] (const auto& parameterInfo) { return std::string (parameterInfo.param.name); });

TEST (OrloAaxAudio, ProcessesInPlaceAndBlocksLongerThanPrepared)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    ASSERT_EQ (f.prepare (instance.get(), 48000.0, 512, 0), ZDK_AAX_OK);

    // In place: the host's buffers are both input and output.
    const auto original = sineInputs (2, 512);
    auto buffers = original;
    const auto pointers = pointersTo (buffers);
    // One pointer array serves as both input and output, and the outputs must equal the original
    // exactly.
    ASSERT_EQ (f.process (instance.get(), pointers.data(), pointers.data(), 512), ZDK_AAX_OK);

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (buffers[ch], original[ch]), 0.0f);

    // 1300 samples run as 512 + 512 + 276.
    const auto inputs = sineInputs (2, 1300);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    // The block is longer than the 512 samples prepared, yet the outputs must still equal the
    // inputs exactly.
    const auto outputs = processed (instance, inputs, 2, 1300, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (outputs[ch], inputs[ch]), 0.0f);

    // An empty block is fine; a missing channel is not.
    auto out = sineInputs (2, 16);
    const auto outPointers = pointersTo (out);
    const auto inPointers = pointersTo (inputs);
    // A zero-length block is accepted with OK.
    EXPECT_EQ (f.process (instance.get(), inPointers.data(), outPointers.data(), 0), ZDK_AAX_OK);

    const float* missing[] { inputs[0].data(), nullptr };
    // A null pointer for one of the two input channels is refused with INVALID_ARGUMENT.
    EXPECT_EQ (f.process (instance.get(), missing, outPointers.data(), 16), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

//==============================================================================
// OrloAax: parameters, state, editor

TEST (OrloAaxParameters, AnswerWithTheEditionsTwoParameters)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    // Exactly two parameters. For Hold, 0.24 gives 2 * 0.24 + 0.5 = 0.98, whose integer part 0
    // reads Off, while 0.25 gives 1.0 and reads Infinity, so the cases below sit on either side of
    // each step.
    ASSERT_EQ (f.getParameterCount (instance.get()), 2);
    EXPECT_EQ (parameterName (instance, 0), " LR/MS ");
    EXPECT_EQ (parameterName (instance, 1), "Hold");
    // Index 2 is past the two parameters: its name is refused and setParameter answers
    // INVALID_ARGUMENT.
    EXPECT_EQ (parameterName (instance, 2), "<refused>");
    EXPECT_EQ (f.setParameter (instance.get(), 2, 1.0f), ZDK_AAX_ERROR_INVALID_ARGUMENT);

    // Hold mode is the integer part of 2x + 0.5; LR/MS reads " MS " from 0.5 on.
    // The host made these changes; it is not told about them again.
    expectParameterCases (instance, {
        { 0, 0.0f, " LR " }, { 0, 0.49f, " LR " }, { 0, 0.5f, " MS " }, { 0, 1.0f, " MS " },
        { 1, 0.0f, "Off" },  { 1, 0.24f, "Off" },  { 1, 0.25f, "Infinity" }, { 1, 0.74f, "Infinity" },
        { 1, 0.75f, "On" },  { 1, 1.0f, "On" },
    });
}

TEST (OrloAaxState, ChunkRestoresAnotherInstanceAndTellsTheHost)
{
    auto source = createInstance (*orloModule);
    auto target = createInstance (*orloModule);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const float lrms = 1.0f, hold = 0.3f;
    const auto element = "<ZDKORLOsettings hold=\"" + printed (hold) + "\" LRMS=\"" + printed (lrms) + "\"/>";
    // heard collects the parameter changes that the target reports to the host while the chunk is
    // set.
    ParameterChanges heard;
    expectChunkCarriesValues (source, target, heard, element, { { 0, lrms }, { 1, hold } });
}

TEST (OrloAaxState, DamagedChunksChangeNothing)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    // Values are set before the good chunk is taken, so it carries LR/MS 1 and Hold 0.5, and a
    // damaged chunk that altered them would show.
    ASSERT_EQ (f.setParameter (instance.get(), 0, 1.0f), ZDK_AAX_OK);
    ASSERT_EQ (f.setParameter (instance.get(), 1, 0.5f), ZDK_AAX_OK);

    const auto good = chunkOf (instance);
    // The good chunk must be longer than eight bytes before it is damaged.
    ASSERT_GT (good.size(), 8u);
    // The third argument is a well-formed element whose tag is not ZDKORLOsettings; like the
    // damaged chunks, it must leave LR/MS at 1 and Hold at 0.5.
    expectDamagedChunksChangeNothing (instance, good, "<ZDKKETTAsettings hold=\"0\" LRMS=\"0\"/>", { { 0, 1.0f }, { 1, 0.5f } });
}

TEST (OrloAaxEditor, OpensAndClosesTheEditor)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    // Without a parent window the editor is built but not put on screen.
    ZdkAaxEditorInfo info {};
    // With a null parent the call still returns an editor handle and a positive size, but no
    // native window.
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    EXPECT_EQ (info.structSize, sizeof (ZdkAaxEditorInfo));
    EXPECT_NE (info.editorHandle, nullptr);
    EXPECT_EQ (info.nativeWindow, nullptr);
    EXPECT_GT (info.width, 0);
    EXPECT_GT (info.height, 0);

    ZdkAaxEditorInfo again {};
    // A second createEditor while one is open returns the same editor, not a new one.
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &again), ZDK_AAX_OK);
    EXPECT_EQ (again.editorHandle, info.editorHandle);

    // A second destroyEditor, with no editor open, still returns OK.
    EXPECT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);
    EXPECT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);

    // Destroying an instance with its editor open closes the editor first.
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    // The instance is destroyed with its editor still open; canUnloadNow returning 1 shows that
    // neither is left behind.
    instance.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 1);
}

//==============================================================================
// The generic layer, through the probe edition

TEST (AaxLayer, DescribesOnlyConfigurationsOfAtMostEightChannels)
{
    // The strings, product ID and version come straight from the probe's EditionDescription, and
    // its false flag is reported as canBypass 0.
    const auto* description = probeModule->description();
    ASSERT_NE (description, nullptr);
    EXPECT_STREQ (description->effectDescription, "ZDK PROBE description");
    EXPECT_STREQ (description->effectName, "ZDK PROBE");
    EXPECT_STREQ (description->packageDescription, "ZDK PROBE package description");
    EXPECT_STREQ (description->packageName, "ZDK PROBE package");
    EXPECT_EQ (description->productId, fourChars ("ZkPr"));
    EXPECT_EQ (description->packageVersion, 0x10203u);
    EXPECT_EQ (description->canBypass, 0u);

    // The edition lists {2,2}, {9,2}, {1,1}, {2,1}, {1,2}, {3,8}; a native ID
    // keeps the index of its configuration in that list.
    const auto base = fourChars ("prbe");
    // {9,2} has nine inputs and is left out, so the five described configurations are list
    // positions 0, 2, 3, 4 and 5; e.g. {1,2} is described at index 3 but its native ID is base +
    // 4. One channel is a mono stem, two are stereo, and 3 or 8 are discrete.
    const ExpectedConfiguration expected[] {
        { 2, 2, base + 0, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO },
        { 1, 1, base + 2, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO },
        { 2, 1, base + 3, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_MONO },
        { 1, 2, base + 4, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO },
        { 3, 8, base + 5, ZDK_AAX_STEM_DISCRETE, ZDK_AAX_STEM_DISCRETE },
    };

    ASSERT_EQ (description->numConfigurations, 5u);

    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        expectConfiguration (description->configurations[i], expected[i]);
        ZdkAaxComponentDescription component {};
        // registerComponent with a described index must give the same configuration as the
        // description's list.
        ASSERT_EQ (probeModule->registerComponent (i, &component), ZDK_AAX_OK);
        expectConfiguration (component.configuration, expected[i]);
    }

    const ZdkAaxClassFactory* factory = nullptr;
    // base + 1 is the native ID of the dropped {9,2}, so no class factory answers to it.
    EXPECT_EQ (probeModule->getClassFactory (base + 1, &factory), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (probeModule->getClassFactory (base + 5, &factory), ZDK_AAX_OK);
}

TEST (AaxLayer, EveryInputReachesTheProcessorAndFurtherOutputsAreSilent)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    // {2,1}: the second input has no output but reaches processBlock.
    ASSERT_EQ (f.prepare (instance.get(), 44100.0, 256, 2), ZDK_AAX_OK);
    const auto stereo = sineInputs (2, 256);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    // With one output, the probe's processBlock adds input 1 into output 0. The default gain of
    // 0.5 doubled is exactly 1, so output 0 must equal the sum to the last bit.
    auto outputs = processed (instance, stereo, 1, 256, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    std::vector<float> sum (256);
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = stereo[0][i] + stereo[1][i];

    EXPECT_EQ (maxDifference (outputs[0], sum), 0.0f);

    // {1,2}: the processor leaves output 1 alone, so it must come out silent.
    ASSERT_EQ (f.prepare (instance.get(), 44100.0, 256, 3), ZDK_AAX_OK);
    const auto mono = sineInputs (1, 256);
    outputs = processed (instance, mono, 2, 256, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);
    EXPECT_EQ (maxDifference (outputs[0], mono[0]), 0.0f);
    // Output 1 has no input behind it, and a gain of exactly 1 keeps whatever it holds, so it must
    // reach processBlock silent.
    EXPECT_EQ (maxDifference (outputs[1], std::vector<float> (256, 0.0f)), 0.0f);

    // {3,8}: three inputs through, five silent outputs.
    ASSERT_EQ (f.prepare (instance.get(), 44100.0, 256, 4), ZDK_AAX_OK);
    const auto three = sineInputs (3, 256);
    outputs = processed (instance, three, 8, 256, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    // Outputs 0 to 2 carry the three inputs unchanged; outputs 3 to 7 have no input and must be
    // zero.
    for (size_t ch = 0; ch < 8; ++ch)
        EXPECT_EQ (maxDifference (outputs[ch], ch < 3 ? three[ch] : std::vector<float> (256, 0.0f)), 0.0f) << ch;
}

TEST (AaxLayer, HostParameterChangesReachTheAudioButAreNotEchoed)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    ParameterChanges heard;
    ASSERT_TRUE (heard.attachTo (instance));

    ASSERT_EQ (f.prepare (instance.get(), 48000.0, 128, 0), ZDK_AAX_OK);
    // At gain 0.8, processBlock scales by 2 * 0.8 = 1.6, so the outputs are compared with 1.6
    // times the inputs, within 1e-6 for float rounding; the text shows the value with two
    // decimals.
    ASSERT_EQ (f.setParameter (instance.get(), 0, 0.8f), ZDK_AAX_OK);
    EXPECT_EQ (parameterValue (instance, 0), 0.8f);
    EXPECT_EQ (parameterText (instance, 0), "0.80");

    const auto inputs = sineInputs (2, 128);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, 2, 128, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);
    EXPECT_LE (maxDifference (outputs[0], inputs[0], 1.6f), 1.0e-6f);
    EXPECT_LE (maxDifference (outputs[1], inputs[1], 1.6f), 1.0e-6f);

    // A change that the host made itself must not come back through the callback attached above.
    EXPECT_TRUE (heard.changes.empty());
}

TEST (AaxLayer, ChangesMadeByTheEditorReachTheHost)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    const auto* factory = probeModule->factory();
    ParameterChanges heard;
    ASSERT_TRUE (heard.attachTo (instance));

    ZdkAaxEditorInfo info {};
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    // This is the size the probe editor sets, setSize (320, 180).
    EXPECT_EQ (info.width, 320);
    EXPECT_EQ (info.height, 180);

    // One change while the editor opens, one from the message loop.
    using Changes = std::vector<std::pair<int32_t, float>>;
    // The editor constructor's mode change reaches the host before createEditor returns; the gain
    // change waits for the message loop.
    EXPECT_EQ (heard.changes, (Changes { { 1, 0.25f } }));
    // dispatchMessages runs the editor's pending async update, so at least one message is handled;
    // the second call finds nothing pending and returns 0.
    EXPECT_GE (factory->dispatchMessages (factory, 100), 1u);
    EXPECT_EQ (heard.changes, (Changes { { 1, 0.25f }, { 0, 0.75f } }));
    EXPECT_EQ (parameterValue (instance, 0), 0.75f);
    EXPECT_EQ (parameterValue (instance, 1), 0.25f);
    EXPECT_EQ (factory->dispatchMessages (factory, 100), 0u);

    // A removed callback hears nothing more.
    ASSERT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);
    // With the callback removed, reopening the editor makes its two changes again, but heard keeps
    // only the earlier two.
    ASSERT_EQ (f.setParameterChangedCallback (instance.get(), nullptr, nullptr), ZDK_AAX_OK);
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    factory->dispatchMessages (factory, 100);
    EXPECT_EQ (heard.changes.size(), 2u);
}

TEST (AaxLayer, ChunkSizeIsAskedForThenFilled)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    uint32_t needed = 0;
    // A null buffer asks for the size only.
    ASSERT_EQ (f.getChunk (instance.get(), nullptr, &needed), ZDK_AAX_OK);
    ASSERT_GT (needed, 0u);

    std::vector<uint8_t> buffer (needed + 10, 0xaa);
    uint32_t size = needed - 1;
    // One byte short: the call fails, reports the size needed and writes nothing, so the first
    // byte keeps its 0xaa fill.
    EXPECT_EQ (f.getChunk (instance.get(), buffer.data(), &size), ZDK_AAX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ (size, needed);
    EXPECT_EQ (buffer[0], 0xaa);

    size = uint32_t (buffer.size());
    ASSERT_EQ (f.getChunk (instance.get(), buffer.data(), &size), ZDK_AAX_OK);
    EXPECT_EQ (size, needed);
    // With room to spare, exactly the needed bytes are written; the byte after them keeps its
    // fill.
    EXPECT_EQ (buffer[needed], 0xaa);
    // The XML text starts after the 8-byte header that copyXmlToBinary writes, and it holds the
    // default gain of 0.5.
    const std::string text (buffer.begin() + 8, buffer.begin() + size);
    EXPECT_NE (text.find ("<PROBE gain=\"0.5\""), std::string::npos) << text;
}

TEST (AaxLayer, ExceptionsInsideThePluginBecomeErrors)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const char poison[] = "throw";
    // The probe's setStateInformation throws on data that starts with throw; the layer must catch
    // it, return FAILED and leave the gain at its default of 0.5.
    EXPECT_EQ (call (instance).setChunk (instance.get(), poison, sizeof (poison)), ZDK_AAX_ERROR_FAILED);
    EXPECT_EQ (parameterValue (instance, 0), 0.5f);
}

} // namespace
