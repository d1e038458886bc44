#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zdk
{
/** What every edition's processor does alike: channel housekeeping, screening of
    outside input (samples, rates, parameter values) and the plug-in state. */

/** A sample rate the filters and ballistics can be designed for. */
inline bool isUsableRate (double rate) noexcept { return std::isfinite (rate) && rate > 0.0; }

/** A host parameter value ready to store: false for a value that is not finite
    (it is ignored), otherwise the value limited to 0..1. */
inline bool screenParameterValue (float value, float& screened) noexcept
{
    if (! std::isfinite (value))
        return false;

    screened = juce::jlimit (0.0f, 1.0f, value);
    return true;
}

/** The audio passes through: outputs without an input are cleared, and a single
    input feeds both sides of a stereo output. numIn and numOut must not exceed
    the buffer's channels. */
void routeChannels (juce::AudioBuffer<float>& buffer, int numIn, int numOut) noexcept;

/** The plug-in state: one XML element named tag whose attributes carry the host
    parameters as "%.9g" texts, wrapped in JUCE's binary XML format. */
void writeParameterState (juce::MemoryBlock& destination, const char* tag,
                          const std::vector<std::pair<const char*, double>>& attributes);

/** Reads a state written by writeParameterState. Data that does not unwrap or
    carries another tag (compared ignoring case) changes nothing. For each named
    attribute present (names ignoring case) apply (parameter index, value) is
    called in the order given; a missing attribute is skipped. */
void readParameterState (const void* data, int sizeInBytes, const char* tag,
                         const std::vector<std::pair<const char*, int>>& attributes,
                         const std::function<void (int parameterIndex, float value)>& apply);
} // namespace zdk
