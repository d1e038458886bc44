#pragma once

// What the stereo PPM tests share: a private registry store per test, the
// processor driven sample by sample, and the meter's definitions computed from
// first principles (never through the code under test).

#include "TestSupport.h"

#include <ZdkKettaAudioProcessor.h>

#include <Registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ketta::testing
{
using namespace zdktest;

inline const juce::String kettaKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA";

inline juce::String storedText (const juce::String& valueName)
{
    return zdk::registry::getValue (kettaKey + valueName, "<missing>");
}

inline void storeText (const juce::String& valueName, const juce::String& text)
{
    ASSERT_TRUE (zdk::registry::setValue (kettaKey + valueName, text));
}

/** The seven settings as a fresh store gives them, by setting index. */
inline constexpr float defaultSettings[ketta::numSettings] = { 0.5f, 0.52f, 0.5f, 0.5f, 0.222f, 0.0f, 0.5f };

/** Puts every process-wide setting back to its default, so that a test does not
    depend on what an earlier test in the same process left behind. */
inline void applyDefaultSettings (ZdkKettaAudioProcessor& p)
{
    for (int i = 0; i < ketta::numSettings; ++i)
        p.setSharedSetting (defaultSettings[i], i);
}

inline const char* const kettaValueNames[] {
    "\\kettaReference", "\\kettaIntegration", "\\kettaHold", "\\kettaReturn",
    "\\kettaOver", "\\kettaOverReference", "\\kettaMS",
};

/** Every test starts with its own empty store and the settings loaded from it,
    that is the defaults, whatever an earlier test of the process set. */
class KettaFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (store.isReady());

        {
            ZdkKettaAudioProcessor loader;
            loader.loadSharedSettings();
        }

        // The loader saved the set when it went; start from nothing stored.
        for (auto* name : kettaValueNames)
            ASSERT_TRUE (zdk::registry::deleteValue (kettaKey + name));
    }

    TemporaryStore store;
};

//==============================================================================
// The meter's definitions.

/** The dial corrections: a quarter step equal to the left value (in single
    precision) is replaced by the right one; the first match wins. */
struct Correction
{
    float step, replacement;
};

inline const std::vector<Correction> integrationCorrections {
    { 1.75f, 1.6f },   { 2.0f, 1.7f },     { 6.0f, 6.25f },   { 6.25f, 6.4f },   { 8.0f, 8.095f },
    { 10.0f, 10.4f },  { 10.25f, 10.45f }, { 10.5f, 10.6f },  { 11.75f, 11.6f }, { 12.0f, 11.73f },
    { 14.0f, 14.12f }, { 16.0f, 16.09f },  { 18.0f, 18.47f }, { 18.25f, 18.5f }, { 18.5f, 18.65f },
};

inline const std::vector<Correction> holdCorrections {
    { 1.75f, 1.6f },   { 2.0f, 1.7f },    { 5.75f, 5.6f },   { 6.0f, 5.7f },     { 8.0f, 8.155f },
    { 11.75f, 11.6f }, { 12.0f, 11.76f }, { 14.0f, 14.47f }, { 14.25f, 14.52f }, { 14.5f, 14.6f },
    { 16.0f, 16.025f }, { 18.0f, 18.451f }, { 18.25f, 18.5f }, { 18.5f, 18.6f },
};

inline float corrected (float step, const std::vector<Correction>& table)
{
    for (const auto& row : table)
        if (step == row.step)
            return row.replacement;

    return step;
}

/** 0 .. 100 ms on the integration dial's step n = 0..80. */
inline double integrationMsOfStep (int n)
{
    const auto e = corrected ((float) (n / 4.0), integrationCorrections);
    return std::pow (101.0, (double) (float) (e * 0.05)) - 1.0;
}

/** 100 ms .. 10 s on the hold or return dial's step n = 0..80. */
inline double holdMsOfStep (int n)
{
    const auto b = corrected ((float) (n / 4.0), holdCorrections);
    return 100.0 * std::pow (100.0, (double) (float) (b * 0.05));
}

inline double referenceGainOf (double x) { return std::pow (10.0, (24.0 * x - 24.0) * (double) 0.05f); }

/** The defaults of an empty store: integration 0.52 lands on step 41, hold and
    return on step 40. */
inline const double defaultIntegrationMs = integrationMsOfStep (41);
inline const double defaultHoldMs = holdMsOfStep (40);
inline const double defaultReturnMs = holdMsOfStep (40);

inline double samplesOf (double milliseconds, double rate) { return milliseconds * 0.001 * rate; }

//==============================================================================
// Driving the processor.

/** A signal: the sample of channel ch at index i. */
using Signal = std::function<float (int ch, int i)>;

/** The same step on both channels that needs no settling: the highest frequency,
    whose rectified value is the amplitude itself and which the 4 Hz input
    high-pass lets through with a gain of 1 - 1e-7. */
inline Signal alternating (double amplitude, int start = 0, int end = 1 << 30)
{
    return [=] (int, int i) -> float
    {
        if (i < start || i >= end)
            return 0.0f;
        return (float) ((i % 2 == 0) ? amplitude : -amplitude);
    };
}

inline Signal tone (double frequency, double rate, double amplitude, int end = 1 << 30)
{
    const Tone sine { amplitude, frequency, rate };

    return [=] (int, int i) -> float
    {
        if (i >= end)
            return 0.0f;
        return sine (i);
    };
}

/** Runs numSamples samples of the signal through, one block per sample, and calls
    observe (index) after each, when the meter fields hold that sample's result.
    The first sample has index firstIndex. */
inline void runSamples (ZdkKettaAudioProcessor& p, const Signal& signal, int numSamples,
                        const std::function<void (int)>& observe = {}, int firstIndex = 0)
{
    const auto numChannels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, 1);
    juce::MidiBuffer midi;

    for (int i = firstIndex; i < firstIndex + numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, 0, ch < p.getTotalNumInputChannels() ? signal (ch, i) : 0.0f);

        p.processBlock (buffer, midi);

        if (observe)
            observe (i);
    }
}

/** Runs numSamples samples through in blocks of blockSize (faster where no
    per-sample view is needed). */
inline void runBlocks (ZdkKettaAudioProcessor& p, const Signal& signal, int numSamples, int blockSize = 512, int firstIndex = 0)
{
    const auto numChannels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (blockSize, numSamples - done);
        buffer.setSize (numChannels, n, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, ch < p.getTotalNumInputChannels() ? signal (ch, firstIndex + done + i) : 0.0f);

        p.processBlock (buffer, midi);
        done += n;
    }
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace ketta::testing
