// The VST2 entry point of every VST2 edition, around JUCE's VST client.
//
// Hosts show the vendor version (effGetVendorVersion) as the plug-in's version.
// JUCE's client answers it with its hex version code (0x20001 for 2.0.1); the
// family announces its version in decimal everywhere (201, as in the effect's
// version field), so this entry answers that request itself and passes every
// other one to JUCE's dispatcher unchanged.
//
// zdk_add_vst_plugin gives JUCE's own entry a private name (ZDK_JUCE_VST_ENTRY)
// and passes the version (ZDK_VST_VENDOR_VERSION).

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>

#if ! defined (ZDK_JUCE_VST_ENTRY) || ! defined (ZDK_VST_VENDOR_VERSION)
 #error "ZDK_JUCE_VST_ENTRY and ZDK_VST_VENDOR_VERSION come from zdk_add_vst_plugin"
#endif

#if defined (_WIN32)
 #define ZDK_VST_EXPORT extern "C" __declspec (dllexport)
#else
 #define ZDK_VST_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

extern "C" AEffect* ZDK_JUCE_VST_ENTRY (audioMasterCallback audioMaster);

namespace
{
// JUCE's dispatcher, one function for every effect JUCE makes. It is kept here
// and not in the effect, which JUCE frees when the host closes it.
std::atomic<AEffectDispatcherProc> juceDispatcher { nullptr };

VstIntPtr VSTCALLBACK dispatch (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == effGetVendorVersion)
        return ZDK_VST_VENDOR_VERSION;

    // effClose as well: JUCE frees the effect while it handles it, so nothing
    // here touches the effect after the call.
    return juceDispatcher.load() (effect, opcode, index, value, ptr, opt);
}
} // namespace

ZDK_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);

ZDK_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    auto* const effect = ZDK_JUCE_VST_ENTRY (audioMaster);

    // JUCE makes no effect for a host it cannot work with, or when the
    // processor cannot be made; the host gets that null as it is.
    if (effect == nullptr)
        return nullptr;

    juceDispatcher.store (effect->dispatcher);
    effect->dispatcher = dispatch;
    return effect;
}
