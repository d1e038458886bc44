#pragma once

// A minimal AAX-style host for the tests: it loads a plug-in module at run time
// and talks to it only through its exported entry points and the function
// tables they hand out, as a host would.

#include <ZdkAax.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zdk::aax::testing
{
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

//==============================================================================
using Channels = std::vector<std::vector<float>>;

/** Runs one call of process on outputs that hold garbage beforehand. */
inline Channels processed (const Instance& instance, const Channels& inputs, int numOutputs, int numSamples,
                           ZdkAaxResult* result = nullptr)
{
    Channels outputs ((size_t) numOutputs, std::vector<float> ((size_t) numSamples, 7.0f));
    std::vector<const float*> in;
    std::vector<float*> out;

    for (auto& channel : inputs)
        in.push_back (channel.data());

    for (auto& channel : outputs)
        out.push_back (channel.data());

    const auto r = call (instance).process (instance.get(), in.data(), out.data(), numSamples);

    if (result != nullptr)
        *result = r;

    return outputs;
}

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
} // namespace zdk::aax::testing
