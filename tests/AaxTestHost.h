#pragma once

// A minimal AAX-style host for the tests: it loads a plug-in module at run time
// and talks to it only through its exported entry points and the function
// tables they hand out, as a host would. It needs nothing of the framework, so
// that a test host can stay free of it.

#include <ZdkAax.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zdk::aax::testing
{
/** A four-character code as the interface packs it, first character highest. */
constexpr std::uint32_t fourChars (const char (&code)[5])
{
    return (std::uint32_t (std::uint8_t (code[0])) << 24) | (std::uint32_t (std::uint8_t (code[1])) << 16)
         | (std::uint32_t (std::uint8_t (code[2])) << 8) | std::uint32_t (std::uint8_t (code[3]));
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

    const ZdkAaxEffectDescription* description() const
    {
        const ZdkAaxEffectDescription* result = nullptr;
        return registerPlugin (&result) == ZDK_AAX_OK ? result : nullptr;
    }

    const ZdkAaxClassFactory* factory() const
    {
        const ZdkAaxClassFactory* result = nullptr;
        const auto* d = description();
        return d != nullptr && getClassFactory (d->productId, &result) == ZDK_AAX_OK ? result : nullptr;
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

//==============================================================================
struct InstanceDeleter
{
    void operator() (ZdkAaxInstance* instance) const { instance->functions->destroy (instance); }
};

using Instance = std::unique_ptr<ZdkAaxInstance, InstanceDeleter>;

inline Instance createInstance (const AaxModule& module)
{
    ZdkAaxInstance* instance = nullptr;
    const auto* factory = module.factory();

    if (factory == nullptr || factory->createInstance (factory, &instance) != ZDK_AAX_OK)
        return {};

    return Instance (instance);
}

inline const ZdkAaxInstanceFunctions& call (const Instance& instance) { return *instance->functions; }

inline std::string parameterName (const Instance& instance, int index)
{
    char buffer[64] {};
    return call (instance).getParameterName (instance.get(), index, buffer, sizeof (buffer)) == ZDK_AAX_OK
               ? buffer : "<refused>";
}

inline std::string parameterText (const Instance& instance, int index)
{
    char buffer[64] {};
    return call (instance).getParameterText (instance.get(), index, buffer, sizeof (buffer)) == ZDK_AAX_OK
               ? buffer : "<refused>";
}

inline float parameterValue (const Instance& instance, int index)
{
    float value = -1.0f;
    call (instance).getParameter (instance.get(), index, &value);
    return value;
}

inline std::vector<std::uint8_t> chunkOf (const Instance& instance)
{
    std::uint32_t size = 0;

    if (call (instance).getChunk (instance.get(), nullptr, &size) != ZDK_AAX_OK)
        return {};

    std::vector<std::uint8_t> chunk (size);

    if (call (instance).getChunk (instance.get(), chunk.data(), &size) != ZDK_AAX_OK)
        return {};

    chunk.resize (size);
    return chunk;
}

//==============================================================================
/** A channel configuration as an edition is expected to describe it. */
struct ExpectedConfiguration
{
    std::uint32_t numInputs, numOutputs, nativePluginId, inputStem, outputStem;
};

inline void expectConfiguration (const ZdkAaxChannelConfiguration& actual, const ExpectedConfiguration& expected)
{
    EXPECT_EQ (actual.numInputs, expected.numInputs);
    EXPECT_EQ (actual.numOutputs, expected.numOutputs);
    EXPECT_EQ (actual.nativePluginId, expected.nativePluginId);
    EXPECT_EQ (actual.inputStemFormat, expected.inputStem);
    EXPECT_EQ (actual.outputStemFormat, expected.outputStem);
}

/** The three channel configurations the editions offer, each at its place in
    the edition's list: its native ID is 'jcaa' (0x6A636161) plus that place. */
inline ExpectedConfiguration stereoToStereo (std::uint32_t place)
{
    return { 2, 2, 0x6A636161u + place, ZDK_AAX_STEM_STEREO, ZDK_AAX_STEM_STEREO };
}

inline ExpectedConfiguration monoToStereo (std::uint32_t place)
{
    return { 1, 2, 0x6A636161u + place, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_STEREO };
}

inline ExpectedConfiguration monoToMono (std::uint32_t place)
{
    return { 1, 1, 0x6A636161u + place, ZDK_AAX_STEM_MONO, ZDK_AAX_STEM_MONO };
}

/** Who an edition's module says it is. */
struct EditionIdentity
{
    const char* name;
    std::uint32_t productId;
    const char* effectIdentifier;
    std::vector<ExpectedConfiguration> configurations;
};

/** The module describes the edition: the interface version, the names, the
    maker, the product, the version 2.0.1, the category and bypass, and its
    configurations, each also registered as a component of its own; none
    beyond them. */
inline void expectDescribesEdition (const AaxModule& module, const EditionIdentity& edition)
{
    std::uint32_t version = 0;
    ASSERT_EQ (module.getSdkVersion (&version), ZDK_AAX_OK);
    EXPECT_EQ (version, ZDK_AAX_INTERFACE_VERSION);

    const ZdkAaxEffectDescription* description = nullptr;
    ASSERT_EQ (module.registerPlugin (&description), ZDK_AAX_OK);
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->structSize, sizeof (ZdkAaxEffectDescription));
    EXPECT_STREQ (description->effectDescription, edition.name);
    EXPECT_STREQ (description->effectName, edition.name);
    EXPECT_STREQ (description->packageDescription, edition.name);
    EXPECT_STREQ (description->packageName, edition.name);
    EXPECT_STREQ (description->manufacturerName, "Zendrik");
    EXPECT_EQ (description->manufacturerId, 0x005A444Bu);
    EXPECT_EQ (description->productId, edition.productId);
    EXPECT_STREQ (description->effectIdentifier, edition.effectIdentifier);
    EXPECT_EQ (description->packageVersion, (2u << 16) | (0u << 8) | 1u);
    EXPECT_EQ (description->pluginCategory, 0u);
    EXPECT_EQ (description->canBypass, 1u);

    const auto numConfigurations = (std::uint32_t) edition.configurations.size();
    ASSERT_EQ (description->numConfigurations, numConfigurations);

    for (std::uint32_t i = 0; i < numConfigurations; ++i)
    {
        SCOPED_TRACE (i);
        expectConfiguration (description->configurations[i], edition.configurations[i]);

        ZdkAaxComponentDescription component {};
        ASSERT_EQ (module.registerComponent (i, &component), ZDK_AAX_OK);
        EXPECT_EQ (component.structSize, sizeof (ZdkAaxComponentDescription));
        EXPECT_EQ (component.componentIndex, i);
        EXPECT_STREQ (component.effectIdentifier, edition.effectIdentifier);
        expectConfiguration (component.configuration, edition.configurations[i]);
    }

    ZdkAaxComponentDescription beyond {};
    EXPECT_EQ (module.registerComponent (numConfigurations, &beyond), ZDK_AAX_ERROR_INVALID_ARGUMENT);
}

/** The module hands out one class factory, for its product ID and for the
    native ID of each of its configurations, and none for another product ID. */
inline void expectOneClassFactory (const AaxModule& module, std::uint32_t productId,
                                   const std::vector<ExpectedConfiguration>& configurations, std::uint32_t otherProductId)
{
    const ZdkAaxClassFactory* byProduct = nullptr;
    ASSERT_EQ (module.getClassFactory (productId, &byProduct), ZDK_AAX_OK);
    ASSERT_NE (byProduct, nullptr);

    for (const auto& configuration : configurations)
    {
        const ZdkAaxClassFactory* byNativeId = nullptr;
        EXPECT_EQ (module.getClassFactory (configuration.nativePluginId, &byNativeId), ZDK_AAX_OK);
        EXPECT_EQ (byNativeId, byProduct);
    }

    const ZdkAaxClassFactory* other = byProduct;
    EXPECT_EQ (module.getClassFactory (otherProductId, &other), ZDK_AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ (other, nullptr);
}

//==============================================================================
/** What the plug-in reports to the host about its own parameter changes. */
struct ParameterChanges
{
    static void ZDK_AAX_CALL record (void* context, std::int32_t index, float value)
    {
        static_cast<ParameterChanges*> (context)->changes.emplace_back (index, value);
    }

    bool attachTo (const Instance& instance)
    {
        return call (instance).setParameterChangedCallback (instance.get(), record, this) == ZDK_AAX_OK;
    }

    std::vector<std::pair<std::int32_t, float>> changes;
};

/** JUCE's binary XML wrapping: magic number, text length, text, terminating zero. */
inline std::vector<std::uint8_t> wrappedXml (const std::string& text)
{
    std::vector<std::uint8_t> chunk (8 + text.size() + 1, 0);
    const std::uint32_t magic = 0x21324356;
    const auto length = std::uint32_t (text.size());
    std::memcpy (chunk.data(), &magic, 4);
    std::memcpy (chunk.data() + 4, &length, 4);
    std::memcpy (chunk.data() + 8, text.data(), text.size());
    return chunk;
}

//==============================================================================
/** Parameter values by index, in the order they were set or reported. */
using ParameterValues = std::vector<std::pair<std::int32_t, float>>;

/** A value a host sets and the text the plug-in must show for it. */
struct ParameterCase
{
    int index;
    float value;
    const char* text;
};

/** Sets each value as a host does and reads value and text back. The plug-in
    must not report the host's own changes back to it. */
inline void expectParameterCases (const Instance& instance, const std::vector<ParameterCase>& cases)
{
    ParameterChanges heard;
    ASSERT_TRUE (heard.attachTo (instance));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.index << " := " << c.value);
        ASSERT_EQ (call (instance).setParameter (instance.get(), c.index, c.value), ZDK_AAX_OK);
        EXPECT_EQ (parameterValue (instance, c.index), c.value);
        EXPECT_EQ (parameterText (instance, c.index), c.text);
    }

    EXPECT_TRUE (heard.changes.empty());
}

/** A session restored in another instance: sets the values on source, checks
    that its chunk holds the settings element, loads the chunk into target and
    checks that target takes every value and tells the host about each, in
    order. The host's ear stays on target for as long as the caller keeps it. */
inline void expectChunkCarriesValues (const Instance& source, const Instance& target, ParameterChanges& heard,
                                      const std::string& element, const ParameterValues& values)
{
    for (const auto& [index, value] : values)
        ASSERT_EQ (call (source).setParameter (source.get(), index, value), ZDK_AAX_OK);

    const auto chunk = chunkOf (source);
    ASSERT_GT (chunk.size(), 8u);
    const std::string text (chunk.begin() + 8, chunk.end());
    EXPECT_NE (text.find (element), std::string::npos) << text;

    ASSERT_TRUE (heard.attachTo (target));
    ASSERT_EQ (call (target).setChunk (target.get(), chunk.data(), std::uint32_t (chunk.size())), ZDK_AAX_OK);

    for (const auto& [index, value] : values)
        EXPECT_EQ (parameterValue (target, index), value);

    EXPECT_EQ (heard.changes, values);
}

/** Chunks that are not this edition's state: none at all, too short, cut in
    half, garbage and another edition's settings. The plug-in takes each without
    an error and keeps the values it had. */
inline void expectDamagedChunksChangeNothing (const Instance& instance, const std::vector<std::uint8_t>& good,
                                              const std::string& otherEditionsXml, const ParameterValues& values)
{
    const std::vector<std::vector<std::uint8_t>> damaged {
        {},
        { 1, 2, 3 },
        std::vector<std::uint8_t> (good.begin(), good.begin() + (long) good.size() / 2),
        std::vector<std::uint8_t> (200, 0xff),
        wrappedXml (otherEditionsXml),
    };

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (call (instance).setChunk (instance.get(), damaged[i].data(), std::uint32_t (damaged[i].size())), ZDK_AAX_OK);

        for (const auto& [index, value] : values)
            EXPECT_EQ (parameterValue (instance, index), value);
    }
}

//==============================================================================
using Channels = std::vector<std::vector<float>>;

/** A sine of the given peak amplitude, starting at phase 0. */
inline std::vector<float> sine (double frequency, int numSamples, double amplitude = 0.5, double sampleRate = 48000.0)
{
    std::vector<float> samples ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = float (amplitude * std::sin (2.0 * M_PI * frequency * i / sampleRate));

    return samples;
}

/** Sines of 1, 2, 3 ... kHz, one a channel, so that every channel differs. */
inline Channels sineInputs (int numChannels, int numSamples)
{
    Channels inputs;

    for (int ch = 0; ch < numChannels; ++ch)
        inputs.push_back (sine (1000.0 * (ch + 1), numSamples));

    return inputs;
}

/** The channel pointers a host hands to process. */
inline std::vector<const float*> pointersTo (const Channels& channels)
{
    std::vector<const float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    return pointers;
}

inline std::vector<float*> pointersTo (Channels& channels)
{
    std::vector<float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    return pointers;
}

/** Runs one call of process on outputs that hold garbage beforehand. */
inline Channels processed (const Instance& instance, const Channels& inputs, int numOutputs, int numSamples,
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

/** Prepares the instance for a configuration at 48 kHz in blocks of 512, runs
    the inputs through in one call and checks that each output carries, sample
    for sample, the input named for it. */
inline void expectOutputsCarryTheInputs (const Instance& instance, std::uint32_t configuration, const Channels& inputs,
                                         const std::vector<int>& sourceOfOutput)
{
    ASSERT_EQ (call (instance).prepare (instance.get(), 48000.0, 512, configuration), ZDK_AAX_OK);

    const auto numSamples = inputs.empty() ? 0 : (int) inputs.front().size();
    ZdkAaxResult result = ZDK_AAX_ERROR_FAILED;
    const auto outputs = processed (instance, inputs, (int) sourceOfOutput.size(), numSamples, &result);
    ASSERT_EQ (result, ZDK_AAX_OK);

    for (size_t ch = 0; ch < outputs.size(); ++ch)
        EXPECT_EQ (outputs[ch], inputs[(size_t) sourceOfOutput[ch]]) << "output " << ch;
}

/** "%.9g" of a float widened to double: how the state chunk writes numbers. */
inline std::string printed (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", double (value));
    return text;
}
} // namespace zdk::aax::testing
