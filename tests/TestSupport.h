#pragma once

// What the tests of every edition share: a private settings store per test, the
// framework's message manager for tests that draw, driving a processor the way
// a host does, test tones, and the number formats the texts are checked with,
// written out here rather than taken from the code under test.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace zdktest
{
constexpr double pi = 3.14159265358979323846;

//==============================================================================
/** Sets or clears an environment variable and puts the old value back when it
    goes. */
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment (const char* variableName) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;
    }

    ~ScopedEnvironment()
    {
        if (previous)
            set (*previous);
        else
            clear();
    }

    void set (const juce::String& value)
    {
       #if JUCE_WINDOWS
        ::_putenv_s (name, value.toRawUTF8());
       #else
        ::setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    void clear()
    {
       #if JUCE_WINDOWS
        ::_putenv_s (name, "");
       #else
        ::unsetenv (name);
       #endif
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

/** A new, empty folder in the temporary folder whose name starts with prefix;
    an invalid File when none could be made. */
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

   #if JUCE_WINDOWS
    const auto folder = temporary.getNonexistentChildFile (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                           {}, false);
    return folder.createDirectory().wasOk() ? folder : juce::File();
   #else
    // mkdtemp picks the name and makes the folder in one step, so test
    // processes running side by side never share one.
    auto pattern = temporary.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
   #endif
}

/** Points the per-user settings store (XDG_CONFIG_HOME outside Windows) at a
    fresh, empty folder for as long as it lives. Constructing and destroying
    processors reads and writes the store, so every test that makes one keeps it
    away from the user's own settings and from what other tests left. */
class TemporaryStore
{
public:
    TemporaryStore() : folder (makeTemporaryFolder ("zdk-test-"))
    {
        if (isReady())
            xdgConfigHome.set (folder.getFullPathName());
    }

    ~TemporaryStore()
    {
        if (isReady())
            folder.deleteRecursively();
    }

    bool isReady() const { return folder.isDirectory(); }
    const juce::File& getFolder() const noexcept { return folder; }

    TemporaryStore (const TemporaryStore&) = delete;
    TemporaryStore& operator= (const TemporaryStore&) = delete;

private:
    ScopedEnvironment xdgConfigHome { "XDG_CONFIG_HOME" };
    juce::File folder;
};

//==============================================================================
/** The framework's message manager and desktop for the whole run, for tests
    that create and draw components. Register it once per test program:
    ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment). */
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override       { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override    { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline juce::Image decodeImage (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** The component and its children drawn into a transparent image of its size,
    off screen. */
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

//==============================================================================
/** Drives a processor like a host: channel layout and rate first, then
    prepareToPlay. */
inline void prepare (juce::AudioProcessor& p, double rate, int numIns = 2, int numOuts = 2, int blockSize = 512)
{
    p.setPlayConfigDetails (numIns, numOuts, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

/** Every channel filled with noise between -0.8 and 0.8. */
inline void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
}

/** Channel a of one buffer holds the same samples, bit for bit, as channel b of another. */
inline bool sameSamples (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                        sizeof (float) * (size_t) a.getNumSamples()) == 0;
}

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

//==============================================================================
/** "%.9g" of a float widened to double: how settings and states are written. */
inline std::string g9 (float value)
{
    char text[40];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

/** Fixed-decimal text the way the settings faces print numbers: the digits of
    int (|v| * 10^decimals + 0.5), a point that many places from the right, and a
    "-" for any negative value, also when all digits are zero. */
inline std::string fixedText (double v, int decimals)
{
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;

    auto digits = std::to_string ((long long) (std::abs (v) * (double) scale + 0.5));

    while ((int) digits.size() <= decimals)
        digits.insert (digits.begin(), '0');

    if (decimals > 0)
        digits.insert (digits.end() - decimals, '.');

    return (v < 0.0 ? "-" : "") + digits;
}
} // namespace zdktest
