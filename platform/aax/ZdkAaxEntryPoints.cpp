// The exported entry points of one AAX plug-in module. zdk_add_aax_plugin
// compiles this file into every module; the module's export list names exactly
// these seven functions.

#include "ZdkAaxLayer.h"

extern "C"
{

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFRegisterPlugin (const ZdkAaxEffectDescription** description)
{
    return zdk::aax::registerPlugin (description);
}

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFRegisterComponent (uint32_t componentIndex,
                                                              ZdkAaxComponentDescription* component)
{
    return zdk::aax::registerComponent (componentIndex, component);
}

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFGetClassFactory (uint32_t id, const ZdkAaxClassFactory** factory)
{
    return zdk::aax::getClassFactory (id, factory);
}

ZDK_AAX_EXPORT int32_t ZDK_AAX_CALL ACFCanUnloadNow (void)
{
    return zdk::aax::canUnloadNow() ? 1 : 0;
}

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFStartup (void)
{
    return zdk::aax::startup();
}

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFShutdown (void)
{
    return zdk::aax::shutdown();
}

ZDK_AAX_EXPORT ZdkAaxResult ZDK_AAX_CALL ACFGetSDKVersion (uint32_t* version)
{
    return zdk::aax::getInterfaceVersion (version);
}

} // extern "C"
