/*
 * Adapts one JUCE AudioProcessor edition to the plain C interface that the exported entry points
 * hand to an AAX host. The edition's data is turned once into an effect description and one
 * component for each channel configuration that fits, and getClassFactory hands out a single
 * factory whose createInstance wraps a fresh processor in an Instance. The host reaches each
 * Instance through a table of C functions that check the handle, call the matching method and turn
 * any exception into an error code. Calls must come in order: startup initialises JUCE before any
 * instance is created, prepare must succeed before process, and shutdown is refused while any
 * instance is alive. Parameter changes flow both ways: host writes reach the processor and its
 * editor, while changes made by the processor, or brought by a restored chunk, go to the host's
 * callback.
 */
#include "ZdkAaxLayer.h"
#include "ZdkAaxEdition.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Gives legacy (index-based) and managed parameters one interface, as JUCE's
// own plug-in clients use it.
#include <juce_audio_processors/format_types/juce_LegacyAudioParameter.cpp>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

// The edition's factory, defined next to its processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// Runs one message of JUCE's Linux message queue; part of juce_events.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace zdk::aax
{
namespace
{
// Restoring a chunk tells the host about changed values of at most this many
// parameters (the editions have two).
constexpr int maxNotifiedParameters = 64;

//==============================================================================
// What the host sees of the edition, built once from the edition's data.
struct Description
{
    // Handed to the host by registerPlugin; its configurations pointer points into the vector
    // below, so both live inside the one static object.
    ZdkAaxEffectDescription effect {};
    // Only the describable configurations, in the edition's order; a component index is a position
    // in this vector, not in the edition's list.
    std::vector<ZdkAaxChannelConfiguration> configurations;
};

// Maps a channel count to the stem format the host is told: 0 gives none, 1 mono, 2 stereo, and
// any larger count up to 8, say 6, discrete.
std::uint32_t stemFormatFor (int numChannels) noexcept
{
    switch (numChannels)
    {
        case 0:  return ZDK_AAX_STEM_NONE;
        case 1:  return ZDK_AAX_STEM_MONO;
        case 2:  return ZDK_AAX_STEM_STEREO;
        default: return ZDK_AAX_STEM_DISCRETE;
    }
}

// juce::isPositiveAndNotGreaterThan admits zero, so each side may have 0 to 8 channels; a pair
// such as {10, 10} is dropped.
bool isDescribable (const ChannelPair& pair) noexcept
{
    return juce::isPositiveAndNotGreaterThan (pair.numInputs, maxChannelsPerSide)
        && juce::isPositiveAndNotGreaterThan (pair.numOutputs, maxChannelsPerSide);
}

const Description& description()
{
    // A function-local static, so the description is built on the first call from any entry point
    // and the same object, at the same address, serves every later call.
    static const Description built = []
    {
        const auto& edition = editionDescription();
        Description d;

        // i counts over the whole edition list, skipped pairs included: with base 100 and pairs
        // {2,2}, {10,10}, {1,1}, the kept pairs get IDs 100 and 102.
        for (std::size_t i = 0; i < edition.channelConfigurations.size(); ++i)
        {
            const auto& pair = edition.channelConfigurations[i];

            if (isDescribable (pair))
                d.configurations.push_back ({ std::uint32_t (pair.numInputs),
                                              std::uint32_t (pair.numOutputs),
                                              edition.nativePluginIdBase + std::uint32_t (i),
                                              stemFormatFor (pair.numInputs),
                                              stemFormatFor (pair.numOutputs) });
        }

        auto& e = d.effect;
        e.structSize = sizeof (ZdkAaxEffectDescription);
        e.effectDescription = edition.effectDescription;
        e.effectName = edition.effectName;
        e.packageDescription = edition.packageDescription;
        e.packageName = edition.packageName;
        e.manufacturerName = edition.manufacturerName;
        e.manufacturerId = edition.manufacturerId;
        e.productId = edition.productId;
        e.effectIdentifier = edition.effectIdentifier;
        e.packageVersion = edition.packageVersion;
        e.pluginCategory = edition.pluginCategory;
        e.canBypass = edition.canBypass ? 1u : 0u;
        e.numConfigurations = std::uint32_t (d.configurations.size());
        e.configurations = d.configurations.data(); // a moved vector keeps its elements
        return d;
    }();

    return built;
}

//==============================================================================
std::mutex lifecycleMutex;
// Startup calls not yet balanced by shutdown; JUCE is initialised when this leaves 0 and shut down
// when it returns to 0.
std::atomic<int> startupCount { 0 };
// Instances made by the factory and not yet destroyed; while this is above zero, shutdown answers
// BUSY and canUnloadNow answers false.
std::atomic<int> liveInstances { 0 };

bool isStarted() noexcept
{
    return startupCount.load() > 0;
}

// Set while a host change is applied, so that the processor's echo of it is
// not reported back to the host as a change of the plug-in's own.
thread_local const void* instanceApplyingHostChange = nullptr;

// Copies the text as UTF-8, cut to fit the buffer and null-terminated; a missing or zero-size
// buffer is rejected before anything is written.
ZdkAaxResult copyText (const juce::String& text, char* buffer, std::uint32_t bufferSize)
{
    if (buffer == nullptr || bufferSize == 0)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    text.copyToUTF8 (buffer, bufferSize);
    return ZDK_AAX_OK;
}

// Wraps each call into JUCE or the processor so that no exception crosses the C boundary; any
// throw becomes ZDK_AAX_ERROR_FAILED.
template <typename Function>
ZdkAaxResult guarded (Function&& function) noexcept
{
    try
    {
        return function();
    }
    catch (...)
    {
        return ZDK_AAX_ERROR_FAILED;
    }
}

// The guard sets the AAX wrapper type just before createPluginFilter, and its destructor resets
// the next-plugin type even if the factory throws, so processors made later are not tagged AAX.
std::unique_ptr<juce::AudioProcessor> createEditionProcessor()
{
    // The processor reads the wrapper type while it is constructed.
    struct NextPluginType
    {
        NextPluginType()
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
        }

        ~NextPluginType()
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };

    const NextPluginType nextPluginType;
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

//==============================================================================
class Instance final : public ZdkAaxInstance,
                       private juce::AudioProcessorListener
{
public:
    // The base gets the shared function table, so the host can call back through the handle alone;
    // listening starts only after the parameter wrapper has indexed the processor's parameters, so
    // any reported index can be looked up.
    explicit Instance (std::unique_ptr<juce::AudioProcessor> processorToUse)
        : ZdkAaxInstance { &functionTable },
          processor (std::move (processorToUse))
    {
        parameters.update (*processor, false);
        processor->addListener (this);
    }

    // Only detaches the listener; closing the editor and releasing resources belong to close,
    // which instanceDestroy calls first.
    ~Instance() override
    {
        processor->removeListener (this);
    }

    // Everything that may fail in the processor happens here, where the
    // caller can still catch it; the destructor only detaches.
    void close()
    {
        // The editor goes first, while the processor it was made for is still prepared.
        closeEditor();

        // exchange clears the flag and returns its old value in one step, so releaseResources runs
        // only after a successful prepare and never twice.
        if (prepared.exchange (false))
            processor->releaseResources();
    }

    // May be called again with new settings; configurationIndex is a position in the describable
    // list, the same as a component index.
    ZdkAaxResult prepare (double sampleRate, int maxBlockSize, std::uint32_t configurationIndex)
    {
        const auto& configurations = description().configurations;

        // Rejects NaN, infinite, zero and negative rates, empty blocks and unknown configurations
        // before any state changes.
        if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || maxBlockSize <= 0
            || configurationIndex >= configurations.size())
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        const auto& configuration = configurations[configurationIndex];
        const auto ins = int (configuration.numInputs);
        const auto outs = int (configuration.numOutputs);

        // Any earlier preparation is undone first, and prepared stays false from here on, so a
        // failure below leaves process answering NOT_PREPARED.
        if (prepared.exchange (false))
            processor->releaseResources();

        processor->setPlayConfigDetails (ins, outs, sampleRate, maxBlockSize);

        // The processor may refuse the layout; comparing the counts it ended up with catches that,
        // and the instance then stays unprepared.
        if (processor->getTotalNumInputChannels() != ins || processor->getTotalNumOutputChannels() != outs)
            return ZDK_AAX_ERROR_UNSUPPORTED;

        processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
        processor->setNonRealtime (false);

        // Inputs beyond the outputs still reach processBlock, in channels of their own.
        spareChannels.setSize (juce::jmax (0, ins - outs), maxBlockSize);
        // Reserves MIDI storage up front; processPart clears and reuses this buffer for every
        // part.
        midi.ensureSize (64);

        // processPart relies on these counts and on blockSize, which caps each part, so they are
        // stored before prepared is set.
        numInputs = ins;
        numOutputs = outs;
        blockSize = maxBlockSize;

        // prepareToPlay runs before the flag is set, so process never reaches a processor not yet
        // prepared for this rate and block size.
        processor->prepareToPlay (sampleRate, maxBlockSize);
        prepared = true;
        return ZDK_AAX_OK;
    }

    ZdkAaxResult process (const float* const* inputs, float* const* outputs, int numSamples)
    {
        if (! prepared.load())
            return ZDK_AAX_ERROR_NOT_PREPARED;

        // Channel arrays are checked against the counts fixed by prepare; a count of zero accepts
        // a null array.
        if (numSamples < 0 || ! areChannelsValid (inputs, numInputs) || ! areChannelsValid (outputs, numOutputs))
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        // Denormal flushing holds for every part of this call and ends when it returns.
        const juce::ScopedNoDenormals noDenormals;
        int done = 0;

        // The do-while runs at least once, so zero samples still make one empty call; longer calls
        // are split at blockSize, so 1000 samples with a block size of 512 go as 512 then 488.
        do
        {
            const auto n = juce::jmin (numSamples - done, blockSize);
            processPart (inputs, outputs, done, n);
            done += n;
        }
        while (done < numSamples);

        return ZDK_AAX_OK;
    }

    int getParameterCount() const
    {
        return parameters.getNumParameters();
    }

    ZdkAaxResult getParameterName (int index, char* buffer, std::uint32_t bufferSize) const
    {
        // The largest int asks for the full name rather than one shortened to a length.
        if (auto* parameter = parameters.getParamForIndex (index))
            return copyText (parameter->getName (std::numeric_limits<int>::max()), buffer, bufferSize);

        return ZDK_AAX_ERROR_INVALID_ARGUMENT;
    }

    ZdkAaxResult getParameterText (int index, char* buffer, std::uint32_t bufferSize) const
    {
        if (auto* parameter = parameters.getParamForIndex (index))
            return copyText (parameter->getCurrentValueAsText(), buffer, bufferSize);

        return ZDK_AAX_ERROR_INVALID_ARGUMENT;
    }

    ZdkAaxResult getParameter (int index, float* value) const
    {
        auto* parameter = parameters.getParamForIndex (index);

        if (parameter == nullptr || value == nullptr)
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        *value = parameter->getValue();
        return ZDK_AAX_OK;
    }

    ZdkAaxResult setParameter (int index, float value)
    {
        // The value is passed on as given; nothing here clamps it.
        auto* parameter = parameters.getParamForIndex (index);

        if (parameter == nullptr)
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        // The processor and its listeners (an open editor) hear of the change;
        // the host, which made it, does not hear it back.
        const juce::ScopedValueSetter<const void*> applying (instanceApplyingHostChange, this);
        // setValue alone changes the value; the message that follows reaches the processor's
        // listeners, this instance among them, which sees the marker and stays silent.
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        return ZDK_AAX_OK;
    }

    ZdkAaxResult setParameterChangedCallback (ZdkAaxParameterChangedCallback callback, void* context)
    {
        // Both fields change under the lock that notifyHost holds, so a notification never pairs a
        // new callback with an old context; a null callback stops notifications.
        const juce::ScopedLock sl (hostCallbackLock);
        hostCallback = callback;
        hostContext = context;
        return ZDK_AAX_OK;
    }

    ZdkAaxResult getChunk (void* buffer, std::uint32_t* size) const
    {
        if (size == nullptr)
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        juce::MemoryBlock state;
        // The whole state is serialised on every call, a size query included.
        processor->getStateInformation (state);

        if (state.getSize() > std::numeric_limits<std::uint32_t>::max())
            return ZDK_AAX_ERROR_FAILED;

        const auto needed = std::uint32_t (state.getSize());

        // A null buffer is a size query and only reports the size; a buffer too small, say 256
        // bytes for a 300-byte state, gets *size set to 300 and BUFFER_TOO_SMALL with nothing
        // copied.
        if (buffer != nullptr && *size < needed)
        {
            *size = needed;
            return ZDK_AAX_ERROR_BUFFER_TOO_SMALL;
        }

        if (buffer != nullptr && needed > 0)
            std::memcpy (buffer, state.getData(), needed);

        *size = needed;
        return ZDK_AAX_OK;
    }

    ZdkAaxResult setChunk (const void* data, std::uint32_t size)
    {
        // setStateInformation takes an int size, so sizes above INT_MAX are refused; a null
        // pointer is allowed only with size 0.
        if ((data == nullptr && size > 0) || size > std::uint32_t (std::numeric_limits<int>::max()))
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        // Only the first 64 parameters are snapshotted; parameters past that are restored but
        // never reported.
        std::array<float, maxNotifiedParameters> before {};
        const auto numNotified = juce::jmin (parameters.getNumParameters(), maxNotifiedParameters);

        for (int i = 0; i < numNotified; ++i)
            if (auto* parameter = parameters.getParamForIndex (i))
                before[(size_t) i] = parameter->getValue();

        // Changes are found by exact float comparison with the snapshot, so a parameter restored
        // to the value it already had is not reported.
        processor->setStateInformation (data, int (size));

        // The processor restores its parameters quietly; the host learns the
        // values that changed from here, as from any change the plug-in made.
        for (int i = 0; i < numNotified; ++i)
            if (auto* parameter = parameters.getParamForIndex (i))
                if (parameter->getValue() != before[(size_t) i])
                    notifyHost (i, parameter->getValue());

        return ZDK_AAX_OK;
    }

    // An existing editor is reused, so a later call only reports on it, attaching it first if it
    // is not yet on the desktop.
    ZdkAaxResult openEditor (void* parentWindow, ZdkAaxEditorInfo* info)
    {
        if (info == nullptr)
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        if (editor == nullptr)
        {
            if (! processor->hasEditor())
                return ZDK_AAX_ERROR_NO_EDITOR;

            editor.reset (processor->createEditorIfNeeded());

            if (editor == nullptr)
                return ZDK_AAX_ERROR_NO_EDITOR;
        }

        // Without a parent window the editor exists but is not on the desktop, and nativeWindow
        // comes back null.
        if (parentWindow != nullptr && ! editor->isOnDesktop())
        {
            editor->setVisible (true);
            editor->addToDesktop (0, parentWindow);
        }

        info->structSize = sizeof (ZdkAaxEditorInfo);
        info->editorHandle = editor.get();
        info->nativeWindow = editor->isOnDesktop() ? editor->getWindowHandle() : nullptr;
        info->width = editor->getWidth();
        info->height = editor->getHeight();
        return ZDK_AAX_OK;
    }

    void closeEditor()
    {
        if (editor != nullptr)
        {
            // Popup menus are dismissed and the processor is told before deletion, so the
            // processor drops its pointer to the editor while the object still exists.
            juce::PopupMenu::dismissAllActiveMenus();
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    static Instance* from (ZdkAaxInstance* instance) noexcept
    {
        // Valid only for handles made by factoryCreateInstance, each of which is an Instance.
        return static_cast<Instance*> (instance);
    }

    // One table shared by all instances, defined after the C functions it points to.
    static const ZdkAaxInstanceFunctions functionTable;

private:
    static bool areChannelsValid (const float* const* channels, int numChannels) noexcept
    {
        if (numChannels == 0)
            return true;

        if (channels == nullptr)
            return false;

        for (int i = 0; i < numChannels; ++i)
            if (channels[i] == nullptr)
                return false;

        return true;
    }

    // channels has room for 16 pointers, enough because only configurations with at most 8 inputs
    // and 8 outputs can be prepared.
    void processPart (const float* const* inputs, float* const* outputs, int offset, int numSamples)
    {
        // JUCE processes in place: one buffer with room for every input and
        // every output channel, inputs copied in, further outputs silent.
        float* channels[maxChannelsPerSide * 2] {};
        const auto numChannels = juce::jmax (numInputs, numOutputs);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            // The first numOutputs channels are the host's outputs at this offset; the rest come
            // from spareChannels, read from index 0 in each part because a part never exceeds
            // blockSize. With 4 inputs and 2 outputs, channels 2 and 3 are spare channels 0 and 1.
            auto* destination = ch < numOutputs ? outputs[ch] + offset
                                                : spareChannels.getWritePointer (ch - numOutputs);

            if (ch < numInputs)
            {
                const auto* source = inputs[ch] + offset;

                // When the host processes in place, input and output are the same memory and the
                // copy is skipped.
                if (source != destination)
                    juce::FloatVectorOperations::copy (destination, source, numSamples);
            }
            else
            {
                // A channel with no input, such as the second of a 1-in, 2-out layout, starts
                // silent.
                juce::FloatVectorOperations::clear (destination, numSamples);
            }

            channels[ch] = destination;
        }

        // The AudioBuffer refers to these pointers without copying, so processBlock writes
        // straight into the host's outputs.
        juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
        // No MIDI goes in, and whatever the processor leaves here is dropped by the next clear.
        midi.clear();

        // The processor's callback lock keeps suspension from changing while a block is processed.
        const juce::ScopedLock sl (processor->getCallbackLock());

        // A suspended processor yields silence on the outputs only; spare channels keep their
        // copied input.
        if (processor->isSuspended())
        {
            for (int ch = 0; ch < numOutputs; ++ch)
                juce::FloatVectorOperations::clear (channels[ch], numSamples);
        }
        else
        {
            processor->processBlock (buffer, midi);
        }
    }

    void notifyHost (int index, float value)
    {
        // The callback runs with the lock held, so it cannot be swapped during a call.
        const juce::ScopedLock sl (hostCallbackLock);

        if (hostCallback != nullptr)
            hostCallback (hostContext, std::int32_t (index), value);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Only setParameter on this thread sets the marker; changes from the editor, the processor
        // itself or another thread still reach the host.
        if (instanceApplyingHostChange != this)
            notifyHost (index, value);
    }

    // Changes other than parameter values are not forwarded to the host.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Declared first, so it is destroyed after the parameter wrapper and the editor.
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::LegacyAudioParametersWrapper parameters;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    // True only between a successful prepare and the next release.
    std::atomic<bool> prepared { false };
    int numInputs = 0;
    int numOutputs = 0;
    int blockSize = 0;
    juce::AudioBuffer<float> spareChannels;
    juce::MidiBuffer midi;

    juce::CriticalSection hostCallbackLock;
    ZdkAaxParameterChangedCallback hostCallback = nullptr;
    void* hostContext = nullptr;
};

//==============================================================================
// The C side of an instance: check the handle, call in, catch everything.
ZdkAaxResult ZDK_AAX_CALL instanceDestroy (ZdkAaxInstance* handle) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    auto* instance = Instance::from (handle);
    // close runs guarded so a throw becomes the result, but the instance is deleted and the count
    // lowered either way, so the handle is invalid afterwards.
    const auto result = guarded ([instance] { instance->close(); return ZDK_AAX_OK; });
    delete instance;
    --liveInstances;
    return result;
}

ZdkAaxResult ZDK_AAX_CALL instancePrepare (ZdkAaxInstance* handle, double sampleRate,
                                           std::int32_t maxBlockSize, std::uint32_t configurationIndex) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->prepare (sampleRate, maxBlockSize, configurationIndex); });
}

ZdkAaxResult ZDK_AAX_CALL instanceProcess (ZdkAaxInstance* handle, const float* const* inputs,
                                           float* const* outputs, std::int32_t numSamples) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->process (inputs, outputs, numSamples); });
}

std::int32_t ZDK_AAX_CALL instanceGetParameterCount (ZdkAaxInstance* handle) noexcept
{
    try
    {
        // This returns a count, not a result code, so a null handle and any exception both yield
        // 0.
        return handle != nullptr ? Instance::from (handle)->getParameterCount() : 0;
    }
    catch (...)
    {
        return 0;
    }
}

ZdkAaxResult ZDK_AAX_CALL instanceGetParameterName (ZdkAaxInstance* handle, std::int32_t index,
                                                    char* buffer, std::uint32_t bufferSize) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->getParameterName (index, buffer, bufferSize); });
}

ZdkAaxResult ZDK_AAX_CALL instanceGetParameterText (ZdkAaxInstance* handle, std::int32_t index,
                                                    char* buffer, std::uint32_t bufferSize) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->getParameterText (index, buffer, bufferSize); });
}

ZdkAaxResult ZDK_AAX_CALL instanceGetParameter (ZdkAaxInstance* handle, std::int32_t index, float* value) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->getParameter (index, value); });
}

ZdkAaxResult ZDK_AAX_CALL instanceSetParameter (ZdkAaxInstance* handle, std::int32_t index, float value) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->setParameter (index, value); });
}

ZdkAaxResult ZDK_AAX_CALL instanceSetParameterChangedCallback (ZdkAaxInstance* handle,
                                                               ZdkAaxParameterChangedCallback callback,
                                                               void* hostContext) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->setParameterChangedCallback (callback, hostContext); });
}

ZdkAaxResult ZDK_AAX_CALL instanceGetChunk (ZdkAaxInstance* handle, void* buffer, std::uint32_t* size) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->getChunk (buffer, size); });
}

ZdkAaxResult ZDK_AAX_CALL instanceSetChunk (ZdkAaxInstance* handle, const void* data, std::uint32_t size) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->setChunk (data, size); });
}

ZdkAaxResult ZDK_AAX_CALL instanceCreateEditor (ZdkAaxInstance* handle, void* parentWindow,
                                                ZdkAaxEditorInfo* info) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { return Instance::from (handle)->openEditor (parentWindow, info); });
}

ZdkAaxResult ZDK_AAX_CALL instanceDestroyEditor (ZdkAaxInstance* handle) noexcept
{
    if (handle == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([&] { Instance::from (handle)->closeEditor(); return ZDK_AAX_OK; });
}

const ZdkAaxInstanceFunctions Instance::functionTable {
    sizeof (ZdkAaxInstanceFunctions),
    instanceDestroy,
    instancePrepare,
    instanceProcess,
    instanceGetParameterCount,
    instanceGetParameterName,
    instanceGetParameterText,
    instanceGetParameter,
    instanceSetParameter,
    instanceSetParameterChangedCallback,
    instanceGetChunk,
    instanceSetChunk,
    instanceCreateEditor,
    instanceDestroyEditor
};

//==============================================================================
ZdkAaxResult ZDK_AAX_CALL factoryCreateInstance (const ZdkAaxClassFactory* factory, ZdkAaxInstance** instance) noexcept
{
    if (factory == nullptr || instance == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    *instance = nullptr;

    // Creation needs JUCE initialised by startup; *instance was nulled above, so the host sees
    // null on this and every later failure.
    if (! isStarted())
        return ZDK_AAX_ERROR_NOT_STARTED;

    return guarded ([instance]
    {
        auto processor = createEditionProcessor();

        if (processor == nullptr)
            return ZDK_AAX_ERROR_FAILED;

        auto created = std::make_unique<Instance> (std::move (processor));
        // The count rises only once the Instance exists, just before ownership passes to the host;
        // a throw before that leaves both unchanged.
        ++liveInstances;
        *instance = created.release();
        return ZDK_AAX_OK;
    });
}

std::uint32_t ZDK_AAX_CALL factoryDispatchMessages (const ZdkAaxClassFactory*, std::uint32_t maxMessages) noexcept
{
   #if JUCE_LINUX || JUCE_BSD
    try
    {
        // Asking without creating avoids making a MessageManager when none exists.
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        // The queue exists only between startup and shutdown, and belongs to
        // the message thread.
        if (! isStarted() || messageManager == nullptr || ! messageManager->isThisTheMessageThread())
            return 0;

        std::uint32_t dispatched = 0;

        // true makes each dispatch return at once when nothing is pending, so the loop ends at
        // maxMessages or when the queue is empty.
        while (dispatched < maxMessages && juce::dispatchNextMessageOnSystemQueue (true))
            ++dispatched;

        return dispatched;
    }
    catch (...)
    {
        return 0;
    }
   #else
    juce::ignoreUnused (maxMessages);
    return 0;
   #endif
}

// The one factory for every ID that getClassFactory accepts.
const ZdkAaxClassFactory classFactory {
    sizeof (ZdkAaxClassFactory),
    factoryCreateInstance,
    factoryDispatchMessages
};

} // namespace

//==============================================================================
ZdkAaxResult registerPlugin (const ZdkAaxEffectDescription** result) noexcept
{
    if (result == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    *result = nullptr;
    // The pointer refers to the static description and stays valid while the module is loaded.
    return guarded ([result] { *result = &description().effect; return ZDK_AAX_OK; });
}

ZdkAaxResult registerComponent (std::uint32_t componentIndex, ZdkAaxComponentDescription* component) noexcept
{
    if (component == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    return guarded ([componentIndex, component]
    {
        const auto& d = description();

        // componentIndex counts only describable configurations, so it runs from 0 to their number
        // minus 1.
        if (componentIndex >= d.configurations.size())
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        component->structSize = sizeof (ZdkAaxComponentDescription);
        component->componentIndex = componentIndex;
        component->effectIdentifier = d.effect.effectIdentifier;
        component->configuration = d.configurations[componentIndex];
        return ZDK_AAX_OK;
    });
}

ZdkAaxResult getClassFactory (std::uint32_t id, const ZdkAaxClassFactory** factory) noexcept
{
    if (factory == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    *factory = nullptr;

    return guarded ([id, factory]
    {
        const auto& d = description();
        // The product ID or any kept configuration's native ID is accepted; IDs of dropped
        // configurations are not.
        auto known = id == d.effect.productId;

        for (const auto& configuration : d.configurations)
            known = known || id == configuration.nativePluginId;

        if (! known)
            return ZDK_AAX_ERROR_INVALID_ARGUMENT;

        *factory = &classFactory;
        return ZDK_AAX_OK;
    });
}

bool canUnloadNow() noexcept
{
    return liveInstances.load() == 0;
}

ZdkAaxResult startup() noexcept
{
    return guarded ([]
    {
        // The mutex makes the check and the increment one step, so two concurrent first calls
        // cannot both initialise JUCE.
        const std::lock_guard<std::mutex> lock (lifecycleMutex);

        if (startupCount.load() == 0)
        {
            juce::initialiseJuce_GUI();
            // The thread of the first startup becomes the message thread; factoryDispatchMessages
            // dispatches only when called from it.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        ++startupCount;
        return ZDK_AAX_OK;
    });
}

ZdkAaxResult shutdown() noexcept
{
    return guarded ([]
    {
        const std::lock_guard<std::mutex> lock (lifecycleMutex);

        if (startupCount.load() == 0)
            return ZDK_AAX_ERROR_NOT_STARTED;

        // A refused shutdown leaves the count unchanged, so the host can call it again once its
        // instances are destroyed.
        if (liveInstances.load() > 0)
            return ZDK_AAX_ERROR_BUSY;

        // JUCE is shut down only by the call that balances the first startup.
        if (startupCount.load() == 1)
            juce::shutdownJuce_GUI();

        --startupCount;
        return ZDK_AAX_OK;
    });
}

ZdkAaxResult getInterfaceVersion (std::uint32_t* version) noexcept
{
    if (version == nullptr)
        return ZDK_AAX_ERROR_INVALID_ARGUMENT;

    *version = ZDK_AAX_INTERFACE_VERSION;
    return ZDK_AAX_OK;
}

} // namespace zdk::aax
