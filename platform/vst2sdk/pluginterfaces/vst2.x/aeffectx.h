// Forwards to Debian's free VST2 interface headers (package fst-dev).
#pragma once

// fst marks the values it has not confirmed as deprecated; JUCE's client names
// several of them, which would only bury real warnings.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#include <pluginterfaces/fst/aeffectx.h>
