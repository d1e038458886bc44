#pragma once

// Helpers shared by the stereo VU tests: a private settings store per test, a
// stand-in host that drives the processor the way a plug-in client does, and
// the test signals.

#include "ZdkOrloAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace orlotest
{
constexpr double pi = 3.14159265358979323846;

/** Points the settings store at a fresh, empty folder for as long as it lives.
    Constructing and destroying processors reads and writes the store, so every
    test that makes one keeps it away from the user's own settings. */
class TemporaryStore
{
public:
    TemporaryStore()
    {
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            previous = old;

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zdk-orlo-test-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {});
        folder.createDirectory();
       #if ! JUCE_WINDOWS
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~TemporaryStore()
    {
       #if ! JUCE_WINDOWS
        if (previous)
            ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
       #endif
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    TemporaryStore (const TemporaryStore&) = delete;
    TemporaryStore& operator= (const TemporaryStore&) = delete;

private:
    juce::File folder;
    std::optional<std::string> previous;
};

inline const juce::String vuKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO";

/** The eight settings as a fresh store gives them, by setting index. */
inline constexpr float defaultSettings[8] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.222f, 1.0f };

/** Puts every process-wide setting back to its default, so that a test does not
    depend on what an earlier test in the same process left behind. */
inline void applyDefaultSettings (ZdkOrloAudioProcessor& p)
{
    for (int i = 0; i < 8; ++i)
        p.setSharedSetting (defaultSettings[i], i);
}

/** Drives one processor like a host: channel layout and rate first, then
    prepareToPlay, then blocks under the processor's callback lock. */
inline void prepare (juce::AudioProcessor& p, double rate, int numIns = 2, int numOuts = 2, int blockSize = 512)
{
    p.setPlayConfigDetails (numIns, numOuts, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

inline void process (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (p.getCallbackLock());
    p.processBlock (buffer, midi);
}

/** Feeds a signal one sample at a time, so every sample's meter state can be seen. */
class SampleFeeder
{
public:
    explicit SampleFeeder (ZdkOrloAudioProcessor& p, int numChannels = 2)
        : processor (p), buffer (numChannels, 1)
    {
    }

    void feed (float left, float right)
    {
        buffer.setSample (0, 0, left);
        if (buffer.getNumChannels() > 1)
            buffer.setSample (1, 0, right);

        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

private:
    ZdkOrloAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** A sine of the given peak amplitude, starting at phase 0. */
struct Tone
{
    double amplitude;
    double frequency;
    double rate;

    float operator() (long n) const
    {
        return (float) (amplitude * std::sin (2.0 * pi * frequency * (double) n / rate));
    }
};

inline double decibelsToGain (double db) { return std::pow (10.0, db / 20.0); }

/** The integration time the ballistics use for a normalised setting x: 200 steps
    over a factor of 32 around the 350.1 ms middle. */
inline double integrationMsFor (float x)
{
    const int step = (int) (200.0 * (double) x + 0.5);
    return std::pow (32.0, step / 200.0) * 53.0330086 * 1.167;
}

//==============================================================================
// An independent model of one meter, written from the definition of the chain.

/** What the meter chain multiplies the rectified input with before the
    ballistics: sqrt 2, the type's calibration (1.114 for type A, 1.096 for type
    B), the input gain of the reference level and two scale constants. */
inline double chainGain (bool typeA, double referenceDb)
{
    const double cal = typeA ? 1.114 : 1.096;
    return 1.4142136 * cal * decibelsToGain (-referenceDb) * 0.8 * 1.033;
}

struct LowPassSpec
{
    double frequency, q;
};

/** The ballistics pair of a meter type for integration time t (ms). */
inline std::pair<LowPassSpec, LowPassSpec> ballisticsFilters (bool typeA, double t)
{
    if (typeA)
        return { { 857.6 / t, 0.57 }, { 536.0 / t, 0.68 } };

    return { { 804.0 / t, 0.5 }, { 469.0 / t, 0.8972 } };
}

/** DC gain per sample of a cookbook low-pass: the sum of its normalised
    feed-forward coefficients, 2 (1 - cos w) / (1 + alpha). It says how hard the
    filter pulls its output towards its input on each sample. */
inline double lowPassPull (const LowPassSpec& f, double rate)
{
    const double w = 2.0 * pi * f.frequency / rate;
    const double alpha = std::sin (w) / (2.0 * f.q);
    return 2.0 * (1.0 - std::cos (w)) / (1.0 + alpha);
}

/** One meter fed by one channel in left/right: the 4 Hz input high-pass,
    rectification, the chain gain, then the attack low-pass while the input is
    above the reading and the release low-pass otherwise, both continuing from
    one shared history. Filters designed after the audio EQ cookbook. */
class ReferenceMeter
{
public:
    ReferenceMeter (LowPassSpec attackSpec, LowPassSpec releaseSpec, double gainOfChain, double rate)
        : gain (gainOfChain),
          highPass (design (false, { 4.0, 0.5 }, rate)),
          attack (design (true, attackSpec, rate)),
          release (design (true, releaseSpec, rate))
    {
    }

    ReferenceMeter (bool typeA, double integrationMs, double referenceDb, double rate)
        : ReferenceMeter (ballisticsFilters (typeA, integrationMs).first,
                          ballisticsFilters (typeA, integrationMs).second,
                          chainGain (typeA, referenceDb), rate)
    {
    }

    float tick (float input)
    {
        const auto a = (float) run (highPass, hpState, input);
        const double in = std::abs (a) * gain;
        level = (float) run (in > level ? attack : release, lpState, in);
        return level;
    }

private:
    struct Coefficients { double b0, b1, b2, a1, a2; };
    struct History { double x1 = 0, x2 = 0, y1 = 0, y2 = 0; };

    static Coefficients design (bool lowPass, LowPassSpec f, double rate)
    {
        const double w = 2.0 * pi * f.frequency / rate;
        const double alpha = std::sin (w) / (2.0 * f.q);
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        const double b0 = (lowPass ? 1.0 - c : 1.0 + c) / 2.0;
        const double b1 = lowPass ? 1.0 - c : -(1.0 + c);
        return { b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    }

    static double run (const Coefficients& k, History& h, double x)
    {
        const double y = k.b0 * x + k.b1 * h.x1 + k.b2 * h.x2 - k.a1 * h.y1 - k.a2 * h.y2;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    double gain;
    Coefficients highPass, attack, release;
    History hpState, lpState;
    float level = 0.0f;
};

/** Fixed-decimal text the way the settings face prints numbers: the digits of
    int (|v| * 10^decimals + 0.5), a point that many places from the right, and a
    "-" for any negative value, also when all digits are zero. */
inline juce::String fixedText (double v, int decimals)
{
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;

    const auto digits = (long long) (std::abs (v) * (double) scale + 0.5);
    auto text = juce::String (digits / scale);

    if (decimals > 0)
        text << "." << juce::String (digits % scale).paddedLeft ('0', decimals);

    return (v < 0 ? "-" : "") + text;
}
} // namespace orlotest
