// A test host for the AAX deliverables: it loads the plug-in modules at run
// time and talks to them only through their exported entry points, as an AAX
// host would. OrloAax is checked against the stereo VU edition's identity and
// behaviour; AaxProbe, a tiny edition built for this test, checks the generic
// layer where the stereo VU processor gives no handle on it.

#include <ZdkAax.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr uint32_t fourChars (char a, char b, char c, char d)
{
    return (uint32_t (uint8_t (a)) << 24) | (uint32_t (uint8_t (b)) << 16)
         | (uint32_t (uint8_t (c)) << 8) | uint32_t (uint8_t (d));
}

//==============================================================================
class AaxModule
{
public:
    explicit AaxModule (const char* path)
        : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;

        resolve (registerPlugin, "ACFRegisterPlugin");
        resolve (registerComponent, "ACFRegisterComponent");
        resolve (getClassFactory, "ACFGetClassFactory");
        resolve (canUnloadNow, "ACFCanUnloadNow");
        resolve (startup, "ACFStartup");
        resolve (shutdown, "ACFShutdown");
        resolve (getSdkVersion, "ACFGetSDKVersion");
    }

    ~AaxModule()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    AaxModule (const AaxModule&) = delete;
    AaxModule& operator= (const AaxModule&) = delete;

    bool isComplete() const
    {
        return handle != nullptr && registerPlugin != nullptr && registerComponent != nullptr
            && getClassFactory != nullptr && canUnloadNow != nullptr && startup != nullptr
            && shutdown != nullptr && getSdkVersion != nullptr;
    }

    const ZdkAaxEffectDescription& description() const
    {
        const ZdkAaxEffectDescription* result = nullptr;
        registerPlugin (&result);
        return *result;
    }

    const ZdkAaxClassFactory* factory() const
    {
        const ZdkAaxClassFactory* result = nullptr;
        getClassFactory (description().productId, &result);
        return result;
    }

    ZdkAaxRegisterPluginFunction registerPlugin = nullptr;
    ZdkAaxRegisterComponentFunction registerComponent = nullptr;
    ZdkAaxGetClassFactoryFunction getClassFactory = nullptr;
    ZdkAaxCanUnloadNowFunction canUnloadNow = nullptr;
    ZdkAaxStartupFunction startup = nullptr;
    ZdkAaxShutdownFunction shutdown = nullptr;
    ZdkAaxGetSDKVersionFunction getSdkVersion = nullptr;

private:
    template <typename Function>
    void resolve (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (handle, name));
    }

    void* handle = nullptr;
};

AaxModule* orloModule = nullptr;
AaxModule* probeModule = nullptr;

// Both modules stay loaded and started for the whole run, as in a host
// session; the last shutdown and the unload come at the end.
class AaxHostEnvironment final : public ::testing::Environment
{
public:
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
        for (auto** module : { &orloModule, &probeModule })
        {
            if (*module != nullptr && (*module)->isComplete())
            {
                EXPECT_EQ ((*module)->canUnloadNow(), 1);
                EXPECT_EQ ((*module)->shutdown(), ZDK_AAX_OK);
                EXPECT_EQ ((*module)->shutdown(), ZDK_AAX_ERROR_NOT_STARTED);
            }

            delete *module;
            *module = nullptr;
        }
    }
};

[[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new AaxHostEnvironment);

//==============================================================================
struct InstanceDeleter
{
    void operator() (ZdkAaxInstance* instance) const
    {
        instance->functions->destroy (instance);
    }
};

using Instance = std::unique_ptr<ZdkAaxInstance, InstanceDeleter>;

Instance createInstance (const AaxModule& module)
{
    ZdkAaxInstance* instance = nullptr;
    const auto* factory = module.factory();

    if (factory == nullptr || factory->createInstance (factory, &instance) != ZDK_AAX_OK)
        return {};

    return Instance (instance);
}

const ZdkAaxInstanceFunctions& call (const Instance& instance)
{
    return *instance->functions;
}

std::string parameterName (const Instance& instance, int index)
{
    char buffer[64] {};
    return call (instance).getParameterName (instance.get(), index, buffer, sizeof (buffer)) == ZDK_AAX_OK
               ? buffer : "<refused>";
}

std::string parameterText (const Instance& instance, int index)
{
    char buffer[64] {};
    return call (instance).getParameterText (instance.get(), index, buffer, sizeof (buffer)) == ZDK_AAX_OK
               ? buffer : "<refused>";
}

float parameterValue (const Instance& instance, int index)
{
    float value = -1.0f;
    call (instance).getParameter (instance.get(), index, &value);
    return value;
}

std::vector<uint8_t> chunkOf (const Instance& instance)
{
    uint32_t size = 0;

    if (call (instance).getChunk (instance.get(), nullptr, &size) != ZDK_AAX_OK)
        return {};

    std::vector<uint8_t> chunk (size);

    if (call (instance).getChunk (instance.get(), chunk.data(), &size) != ZDK_AAX_OK)
        return {};

    chunk.resize (size);
    return chunk;
}

// Records what the plug-in reports to the host.
struct ParameterChanges
{
    static void ZDK_AAX_CALL record (void* context, int32_t index, float value)
    {
        static_cast<ParameterChanges*> (context)->changes.emplace_back (index, value);
    }

    void attachTo (const Instance& instance)
    {
        ASSERT_EQ (call (instance).setParameterChangedCallback (instance.get(), record, this), ZDK_AAX_OK);
    }

    std::vector<std::pair<int32_t, float>> changes;
};

//==============================================================================
using Channels = std::vector<std::vector<float>>;

std::vector<float> sine (double frequency, int numSamples, double sampleRate = 48000.0, double amplitude = 0.5)
{
    std::vector<float> samples ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = float (amplitude * std::sin (2.0 * M_PI * frequency * i / sampleRate));

    return samples;
}

Channels sineInputs (int numChannels, int numSamples)
{
    Channels inputs;

    for (int ch = 0; ch < numChannels; ++ch)
        inputs.push_back (sine (1000.0 * (ch + 1), numSamples));

    return inputs;
}

std::vector<const float*> pointersTo (const Channels& channels)
{
    std::vector<const float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    return pointers;
}

std::vector<float*> pointersTo (Channels& channels)
{
    std::vector<float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    return pointers;
}

// Runs one call of process on outputs that hold garbage beforehand.
Channels processed (const Instance& instance, const Channels& inputs, int numOutputs, int numSamples,
                    ZdkAaxResult* result = nullptr)
{
    Channels outputs ((size_t) numOutputs, std::vector<float> ((size_t) numSamples, 7.0f));
    const auto in = pointersTo (inputs);
    const auto out = pointersTo (outputs);
    const auto r = call (instance).process (instance.get(), in.data(), out.data(), numSamples);

    if (result != nullptr)
        *result = r;

    return outputs;
}

// Largest absolute difference; infinity when the lengths differ.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, float scaleOfB = 1.0f)
{
    if (a.size() != b.size())
        return INFINITY;

    float largest = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
        largest = std::fmax (largest, std::fabs (a[i] - scaleOfB * b[i]));

    return largest;
}

// JUCE's binary XML wrapping: magic number, text length, text, terminating zero.
std::vector<uint8_t> wrappedXml (const std::string& text)
{
    std::vector<uint8_t> chunk (8 + text.size() + 1, 0);
    const uint32_t magic = 0x21324356;
    const auto length = uint32_t (text.size());
    std::memcpy (chunk.data(), &magic, 4);
    std::memcpy (chunk.data() + 4, &length, 4);
    std::memcpy (chunk.data() + 8, text.data(), text.size());
    return chunk;
}

std::string printed (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", double (value));
    return text;
}

//==============================================================================
// OrloAax: identity

struct ExpectedConfiguration
{
    uint32_t numInputs, numOutputs, nativePluginId, inputStem, outputStem;
};

void expectConfiguration (const ZdkAaxChannelConfiguration& actual, const ExpectedConfiguration& expected)
{
    EXPECT_EQ (actual.numInputs, expected.numInputs);
    EXPECT_EQ (actual.numOutputs, expected.numOutputs);
    EXPECT_EQ (actual.nativePluginId, expected.nativePluginId);
    EXPECT_EQ (actual.inputStemFormat, expected.inputStem);
    EXPECT_EQ (actual.outputStemFormat, expected.outputStem);
}

const ExpectedConfiguration orloConfigurations[] {
    { 2, 2, 0x6A636161u + 0, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO },
    { 1, 2, 0x6A636161u + 1, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO },
    { 1, 1, 0x6A636161u + 2, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO },
};

TEST (OrloAaxIdentity, DescribesTheStereoVuEdition)
{
    uint32_t version = 0;
    ASSERT_EQ (orloModule->getSdkVersion (&version), ZDK_AAX_OK);
    EXPECT_EQ (version, ZDK_AAX_INTERFACE_VERSION);

    const ZdkAaxEffectDescription* description = nullptr;
    ASSERT_EQ (orloModule->registerPlugin (&description), ZDK_AAX_OK);
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->structSize, sizeof (ZdkAaxEffectDescription));
    EXPECT_STREQ (description->effectDescription, "ZDK ORLO");
    EXPECT_STREQ (description->effectName, "ZDK ORLO");
    EXPECT_STREQ (description->packageDescription, "ZDK ORLO");
    EXPECT_STREQ (description->packageName, "ZDK ORLO");
    EXPECT_STREQ (description->manufacturerName, "Zendrik");
    EXPECT_EQ (description->manufacturerId, 0x005A444Bu);
    EXPECT_EQ (description->productId, fourChars ('Z', 'k', 'O', 'r'));
    EXPECT_STREQ (description->effectIdentifier, "com.zendrik.zdkorlo");
    EXPECT_EQ (description->packageVersion, (2u << 16) | (0u << 8) | 1u);
    EXPECT_EQ (description->pluginCategory, 0u);
    EXPECT_EQ (description->canBypass, 1u);

    ASSERT_EQ (description->numConfigurations, 3u);
    EXPECT_EQ (fourChars ('j', 'c', 'a', 'a'), 0x6A636161u);

    for (uint32_t i = 0; i < description->numConfigurations; ++i)
    {
        SCOPED_TRACE (i);
        expectConfiguration (description->configurations[i], orloConfigurations[i]);
    }
}

TEST (OrloAaxIdentity, RegistersOneComponentPerConfiguration)
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        ZdkAaxComponentDescription component {};
        ASSERT_EQ (orloModule->registerComponent (i, &component), ZDK_AAX_OK);
        EXPECT_EQ (component.structSize, sizeof (ZdkAaxComponentDescription));
        EXPECT_EQ (component.componentIndex, i);
        EXPECT_STREQ (component.effectIdentifier, "com.zendrik.zdkorlo");
        expectConfiguration (component.configuration, orloConfigurations[i]);
    }

    ZdkAaxComponentDescription beyond {};
    EXPECT_EQ (orloModule->registerComponent (3, &beyond), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

TEST (OrloAaxIdentity, ClassFactoryAnswersToProductAndNativeIds)
{
    const ZdkAaxClassFactory* byProduct = nullptr;
    ASSERT_EQ (orloModule->getClassFactory (fourChars ('Z', 'k', 'O', 'r'), &byProduct), ZDK_AAX_OK);
    ASSERT_NE (byProduct, nullptr);
    EXPECT_EQ (byProduct->structSize, sizeof (ZdkAaxClassFactory));

    for (const auto& configuration : orloConfigurations)
    {
        const ZdkAaxClassFactory* byNativeId = nullptr;
        EXPECT_EQ (orloModule->getClassFactory (configuration.nativePluginId, &byNativeId), ZDK_AAX_OK);
        EXPECT_EQ (byNativeId, byProduct);
    }

    const ZdkAaxClassFactory* unknown = byProduct;
    EXPECT_EQ (orloModule->getClassFactory (fourChars ('Z', 'k', 'K', 't'), &unknown), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (unknown, nullptr);
}

TEST (OrloAaxIdentity, EntryPointsRefuseNullArguments)
{
    EXPECT_EQ (orloModule->registerPlugin (nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->registerComponent (0, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->getClassFactory (fourChars ('Z', 'k', 'O', 'r'), nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (orloModule->getSdkVersion (nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);

    const auto* factory = orloModule->factory();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->createInstance (factory, nullptr), ZDK_AAX_ERROR_INVALID_ARGUMENT);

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
    EXPECT_EQ (orloModule->canUnloadNow(), 1);

    auto first = createInstance (*orloModule);
    auto second = createInstance (*orloModule);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (orloModule->canUnloadNow(), 0);
    EXPECT_EQ (orloModule->shutdown(), ZDK_AAX_ERROR_BUSY);

    first.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 0);
    second.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 1);

    // Startups nest: an inner pair leaves the framework up for the next instance.
    ASSERT_EQ (orloModule->startup(), ZDK_AAX_OK);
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
    ASSERT_EQ (call (instance).prepare (instance.get(), 48000.0, 512, c.configuration), ZDK_AAX_OK);

    const auto inputs = sineInputs (c.numInputs, 512);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, (int) c.sourceOfOutput.size(), 512, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < outputs.size(); ++ch)
        EXPECT_EQ (maxDifference (outputs[ch], inputs[(size_t) c.sourceOfOutput[ch]]), 0.0f) << "output " << ch;
}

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
    ASSERT_EQ (f.process (instance.get(), pointers.data(), pointers.data(), 512), ZDK_AAX_OK);

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (buffers[ch], original[ch]), 0.0f);

    // 1300 samples run as 512 + 512 + 276.
    const auto inputs = sineInputs (2, 1300);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, 2, 1300, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (maxDifference (outputs[ch], inputs[ch]), 0.0f);

    // An empty block is fine; a missing channel is not.
    auto out = sineInputs (2, 16);
    const auto outPointers = pointersTo (out);
    const auto inPointers = pointersTo (inputs);
    EXPECT_EQ (f.process (instance.get(), inPointers.data(), outPointers.data(), 0), ZDK_AAX_OK);

    const float* missing[] { inputs[0].data(), nullptr };
    EXPECT_EQ (f.process (instance.get(), missing, outPointers.data(), 16), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

//==============================================================================
// OrloAax: parameters, state, editor

struct ParameterCase
{
    int index;
    float value;
    const char* text;
};

TEST (OrloAaxParameters, AnswerWithTheEditionsTwoParameters)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    ASSERT_EQ (f.getParameterCount (instance.get()), 2);
    EXPECT_EQ (parameterName (instance, 0), " LR/MS ");
    EXPECT_EQ (parameterName (instance, 1), "Hold");
    EXPECT_EQ (parameterName (instance, 2), "<refused>");
    EXPECT_EQ (f.setParameter (instance.get(), 2, 1.0f), ZDK_AAX_ERROR_INVALID_ARGUMENT);

    // Hold mode is the integer part of 2x + 0.5; LR/MS reads " MS " from 0.5 on.
    const ParameterCase cases[] {
        { 0, 0.0f, " LR " }, { 0, 0.49f, " LR " }, { 0, 0.5f, " MS " }, { 0, 1.0f, " MS " },
        { 1, 0.0f, "Off" },  { 1, 0.24f, "Off" },  { 1, 0.25f, "Infinity" }, { 1, 0.74f, "Infinity" },
        { 1, 0.75f, "On" },  { 1, 1.0f, "On" },
    };

    ParameterChanges heard;
    heard.attachTo (instance);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.index << " := " << c.value);
        ASSERT_EQ (f.setParameter (instance.get(), c.index, c.value), ZDK_AAX_OK);
        EXPECT_EQ (parameterValue (instance, c.index), c.value);
        EXPECT_EQ (parameterText (instance, c.index), c.text);
    }

    // The host made these changes; it is not told about them again.
    EXPECT_TRUE (heard.changes.empty());
}

TEST (OrloAaxState, ChunkRestoresAnotherInstanceAndTellsTheHost)
{
    auto source = createInstance (*orloModule);
    auto target = createInstance (*orloModule);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    const float lrms = 1.0f, hold = 0.3f;
    ASSERT_EQ (call (source).setParameter (source.get(), 0, lrms), ZDK_AAX_OK);
    ASSERT_EQ (call (source).setParameter (source.get(), 1, hold), ZDK_AAX_OK);

    const auto chunk = chunkOf (source);
    ASSERT_GT (chunk.size(), 8u);
    const std::string text (chunk.begin() + 8, chunk.end());
    const auto element = "<ZDKORLOsettings hold=\"" + printed (hold) + "\" LRMS=\"" + printed (lrms) + "\"/>";
    EXPECT_NE (text.find (element), std::string::npos) << text;

    ParameterChanges heard;
    heard.attachTo (target);
    ASSERT_EQ (call (target).setChunk (target.get(), chunk.data(), uint32_t (chunk.size())), ZDK_AAX_OK);
    EXPECT_EQ (parameterValue (target, 0), lrms);
    EXPECT_EQ (parameterValue (target, 1), hold);

    const std::vector<std::pair<int32_t, float>> expected { { 0, lrms }, { 1, hold } };
    EXPECT_EQ (heard.changes, expected);
}

TEST (OrloAaxState, DamagedChunksChangeNothing)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    ASSERT_EQ (f.setParameter (instance.get(), 0, 1.0f), ZDK_AAX_OK);
    ASSERT_EQ (f.setParameter (instance.get(), 1, 0.5f), ZDK_AAX_OK);

    const auto good = chunkOf (instance);
    ASSERT_GT (good.size(), 8u);

    const std::vector<std::vector<uint8_t>> damaged {
        {},
        { 1, 2, 3 },
        std::vector<uint8_t> (good.begin(), good.begin() + (long) good.size() / 2),
        std::vector<uint8_t> (200, 0xff),
        wrappedXml ("<ZDKKETTAsettings hold=\"0\" LRMS=\"0\"/>"),
    };

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (f.setChunk (instance.get(), damaged[i].data(), uint32_t (damaged[i].size())), ZDK_AAX_OK);
        EXPECT_EQ (parameterValue (instance, 0), 1.0f);
        EXPECT_EQ (parameterValue (instance, 1), 0.5f);
    }
}

TEST (OrloAaxEditor, OpensAndClosesTheEditor)
{
    auto instance = createInstance (*orloModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);

    // Without a parent window the editor is built but not put on screen.
    ZdkAaxEditorInfo info {};
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    EXPECT_EQ (info.structSize, sizeof (ZdkAaxEditorInfo));
    EXPECT_NE (info.editorHandle, nullptr);
    EXPECT_EQ (info.nativeWindow, nullptr);
    EXPECT_GT (info.width, 0);
    EXPECT_GT (info.height, 0);

    ZdkAaxEditorInfo again {};
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &again), ZDK_AAX_OK);
    EXPECT_EQ (again.editorHandle, info.editorHandle);

    EXPECT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);
    EXPECT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);

    // Destroying an instance with its editor open closes the editor first.
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    instance.reset();
    EXPECT_EQ (orloModule->canUnloadNow(), 1);
}

//==============================================================================
// The generic layer, through the probe edition

TEST (AaxLayer, DescribesOnlyConfigurationsOfAtMostEightChannels)
{
    const auto& description = probeModule->description();
    EXPECT_STREQ (description.effectDescription, "ZDK PROBE description");
    EXPECT_STREQ (description.effectName, "ZDK PROBE");
    EXPECT_STREQ (description.packageDescription, "ZDK PROBE package description");
    EXPECT_STREQ (description.packageName, "ZDK PROBE package");
    EXPECT_EQ (description.productId, fourChars ('Z', 'k', 'P', 'r'));
    EXPECT_EQ (description.packageVersion, 0x10203u);
    EXPECT_EQ (description.canBypass, 0u);

    // The edition lists {2,2}, {9,2}, {1,1}, {2,1}, {1,2}, {3,8}; a native ID
    // keeps the index of its configuration in that list.
    const auto base = fourChars ('p', 'r', 'b', 'e');
    const ExpectedConfiguration expected[] {
        { 2, 2, base + 0, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO },
        { 1, 1, base + 2, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO },
        { 2, 1, base + 3, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_MONO },
        { 1, 2, base + 4, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO },
        { 3, 8, base + 5, ZDK_AAX_STEM_DISCRETE, ZDK_AAX_STEM_DISCRETE },
    };

    ASSERT_EQ (description.numConfigurations, 5u);

    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        expectConfiguration (description.configurations[i], expected[i]);
        ZdkAaxComponentDescription component {};
        ASSERT_EQ (probeModule->registerComponent (i, &component), ZDK_AAX_OK);
        expectConfiguration (component.configuration, expected[i]);
    }

    const ZdkAaxClassFactory* factory = nullptr;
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
    EXPECT_EQ (maxDifference (outputs[1], std::vector<float> (256, 0.0f)), 0.0f);

    // {3,8}: three inputs through, five silent outputs.
    ASSERT_EQ (f.prepare (instance.get(), 44100.0, 256, 4), ZDK_AAX_OK);
    const auto three = sineInputs (3, 256);
    outputs = processed (instance, three, 8, 256, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < 8; ++ch)
        EXPECT_EQ (maxDifference (outputs[ch], ch < 3 ? three[ch] : std::vector<float> (256, 0.0f)), 0.0f) << ch;
}

TEST (AaxLayer, HostParameterChangesReachTheAudioButAreNotEchoed)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    ParameterChanges heard;
    heard.attachTo (instance);

    ASSERT_EQ (f.prepare (instance.get(), 48000.0, 128, 0), ZDK_AAX_OK);
    ASSERT_EQ (f.setParameter (instance.get(), 0, 0.8f), ZDK_AAX_OK);
    EXPECT_EQ (parameterValue (instance, 0), 0.8f);
    EXPECT_EQ (parameterText (instance, 0), "0.80");

    const auto inputs = sineInputs (2, 128);
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, 2, 128, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);
    EXPECT_LE (maxDifference (outputs[0], inputs[0], 1.6f), 1.0e-6f);
    EXPECT_LE (maxDifference (outputs[1], inputs[1], 1.6f), 1.0e-6f);

    EXPECT_TRUE (heard.changes.empty());
}

TEST (AaxLayer, ChangesMadeByTheEditorReachTheHost)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const auto& f = call (instance);
    const auto* factory = probeModule->factory();
    ParameterChanges heard;
    heard.attachTo (instance);

    ZdkAaxEditorInfo info {};
    ASSERT_EQ (f.createEditor (instance.get(), nullptr, &info), ZDK_AAX_OK);
    EXPECT_EQ (info.width, 320);
    EXPECT_EQ (info.height, 180);

    // One change while the editor opens, one from the message loop.
    using Changes = std::vector<std::pair<int32_t, float>>;
    EXPECT_EQ (heard.changes, (Changes { { 1, 0.25f } }));
    EXPECT_GE (factory->dispatchMessages (factory, 100), 1u);
    EXPECT_EQ (heard.changes, (Changes { { 1, 0.25f }, { 0, 0.75f } }));
    EXPECT_EQ (parameterValue (instance, 0), 0.75f);
    EXPECT_EQ (parameterValue (instance, 1), 0.25f);
    EXPECT_EQ (factory->dispatchMessages (factory, 100), 0u);

    // A removed callback hears nothing more.
    ASSERT_EQ (f.destroyEditor (instance.get()), ZDK_AAX_OK);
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
    ASSERT_EQ (f.getChunk (instance.get(), nullptr, &needed), ZDK_AAX_OK);
    ASSERT_GT (needed, 0u);

    std::vector<uint8_t> buffer (needed + 10, 0xaa);
    uint32_t size = needed - 1;
    EXPECT_EQ (f.getChunk (instance.get(), buffer.data(), &size), ZDK_AAX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ (size, needed);
    EXPECT_EQ (buffer[0], 0xaa);

    size = uint32_t (buffer.size());
    ASSERT_EQ (f.getChunk (instance.get(), buffer.data(), &size), ZDK_AAX_OK);
    EXPECT_EQ (size, needed);
    EXPECT_EQ (buffer[needed], 0xaa);
    const std::string text (buffer.begin() + 8, buffer.begin() + size);
    EXPECT_NE (text.find ("<PROBE gain=\"0.5\""), std::string::npos) << text;
}

TEST (AaxLayer, ExceptionsInsideThePluginBecomeErrors)
{
    auto instance = createInstance (*probeModule);
    ASSERT_NE (instance, nullptr);
    const char poison[] = "throw";
    EXPECT_EQ (call (instance).setChunk (instance.get(), poison, sizeof (poison)), ZDK_AAX_ERROR_FAILED);
    EXPECT_EQ (parameterValue (instance, 0), 0.5f);
}

} // namespace
