// VST2 interface for the test hosts only: Debian's free fst headers, except
// for the speaker arrangement.
//
// fst declares VstSpeakerArrangement with a flexible speaker array, so its
// size covers no speaker at all. JUCE's VST2 host code sizes, allocates and
// copies arrangements as the classic struct with room for eight speakers and
// adds room only beyond eight; with fst's struct every stereo arrangement it
// builds in prepareToPlay runs past the end of its heap block. The hosts
// therefore see the fixed layout. The header offsets of both layouts are the
// same, so a plug-in built on the plain fst struct reads what the host wrote.
//
// JUCE includes this file inside its own namespace, so it must not include
// anything but fst itself (which includes nothing).
#pragma once

#ifndef FST2VST
 #define FST2VST 1
#endif

// fst marks the values it has not confirmed as deprecated; JUCE's host code
// names all of them, which would only bury real warnings.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#define VstSpeakerArrangement ZdkFstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
