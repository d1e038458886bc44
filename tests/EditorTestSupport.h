#pragma once

// What the window tests of every edition share: delivering the message queue as
// the host's message thread would, presses, and listeners that count change
// broadcasts and record what the host hears.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <ostream>
#include <thread>
#include <vector>

#if JUCE_LINUX || JUCE_WINDOWS
namespace juce
{
// The framework's own single step of its message loop (its plug-in wrappers
// declare it the same way); modal loops are switched off in this build.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace zdktest::editor
{
/** Delivers every message waiting on the message thread, including those that
    delivering the first ones posts (a knob's asynchronous notification posts a
    change broadcast). */
inline void deliverPendingMessages()
{
   #if JUCE_LINUX || JUCE_WINDOWS
    for (int i = 0; i < 1000; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
   #endif
}

inline juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

inline void press (juce::Component& c, float x, float y)
{
    c.mouseDown (pressAt (c, { x, y }));
}

/** The block fraction as the window should use it: elapsed time over block
    length, never below 0, and the newest values (1) when no block has length. */
inline float expectedFraction (double now, double start, double duration)
{
    const auto c = (now - start) / duration;

    if (! std::isfinite (c))
        return 1.0f;

    return (float) std::max (0.0, c);
}

/** The needle of a meter whose last block went from prev to value: a rise at
    once, a fall along the line, in single precision. */
inline float expectedNeedle (float prev, float value, float c)
{
    return value > prev ? value : (1.0f - c) * prev + c * value;
}

struct BroadcastCounter : juce::ChangeListener
{
    explicit BroadcastCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~BroadcastCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

struct ParameterChange
{
    int index;
    float value;

    bool operator== (const ParameterChange& other) const { return index == other.index && value == other.value; }
};

inline std::ostream& operator<< (std::ostream& os, const ParameterChange& c)
{
    return os << "{" << c.index << ", " << c.value << "}";
}

/** What the host hears from the processor. */
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::vector<ParameterChange> changes;
};

/** Records what a component invalidates (its repaint calls), headlessly: set on
    the component as its cached image, it sees every repaint before the framework
    would hand it on to a window. The component then paints nothing itself, and
    owns the recorder. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** The list the component's invalidated areas are added to from now on; it
        lives as long as the component. */
    static std::vector<juce::Rectangle<int>>& install (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder (c);
        c.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return recorder->areas;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;
};

/** Holds the processor's callback lock from another thread, as the audio thread
    does while it runs a block, until it goes out of scope. */
class CallbackLockHolder
{
public:
    explicit CallbackLockHolder (const juce::CriticalSection& lock)
        : thread ([this, &lock]
                  {
                      const juce::ScopedLock sl (lock);
                      locked.set_value();
                      release.get_future().wait();
                  })
    {
        locked.get_future().wait();
    }

    ~CallbackLockHolder()
    {
        release.set_value();
        thread.join();
    }

private:
    std::promise<void> locked, release;
    std::thread thread;
};

} // namespace zdktest::editor
