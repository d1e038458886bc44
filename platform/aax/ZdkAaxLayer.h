#pragma once

#include "ZdkAax.h"

#include <cstdint>

// The work behind the entry points. The entry points themselves are compiled
// into every plug-in module (ZdkAaxEntryPoints.cpp), so that a static library
// never decides which symbols a module exports; they only forward here. Every
// function answers the host with a result and lets no exception through.
namespace zdk::aax
{

ZdkAaxResult registerPlugin (const ZdkAaxEffectDescription** description) noexcept;
ZdkAaxResult registerComponent (std::uint32_t componentIndex, ZdkAaxComponentDescription* component) noexcept;
ZdkAaxResult getClassFactory (std::uint32_t id, const ZdkAaxClassFactory** factory) noexcept;
bool canUnloadNow() noexcept;
ZdkAaxResult startup() noexcept;
ZdkAaxResult shutdown() noexcept;
ZdkAaxResult getInterfaceVersion (std::uint32_t* version) noexcept;

} // namespace zdk::aax
