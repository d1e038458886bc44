#pragma once

// What the window tests of every edition share: a fixture that opens an
// edition's window on a real processor, delivering the message queue as the
// host's message thread would, presses, listeners that count change broadcasts
// and record what the host hears, and the headless pictures of the faces.

#include "EditorTick.h"
#include "MeterEditor.h"
#include "SettingsRegistry.h"
#include "TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>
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

//==============================================================================
/** A real processor of an edition and its window, driven headlessly: the
    processor prepared at 48 kHz, the window opened with the test's clock and its
    timer stopped, so that only the test's ticks run. The edition names its
    Processor and Editor, its blockSize, and resetSettings (Processor&), which
    puts the process-wide settings back where a fresh store has them. Nothing is
    opened until a test calls openEditor. */
template <typename Edition>
class WindowFixture : public ::testing::Test
{
protected:
    using Processor = typename Edition::Processor;
    using Editor = typename Edition::Editor;

    static constexpr double sampleRate = 48000.0;

    WindowFixture()
    {
        processor = makeProcessor();
    }

    ~WindowFixture() override
    {
        // The observers capture the tests' locals, which are gone by now; the
        // processor still writes the settings as it goes.
        zdk::setRegistryWriteObserver ({});
        zdk::setManualOpener ({});
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<Processor> makeProcessor()
    {
        auto p = std::make_unique<Processor>();
        p->setRateAndBufferSizeDetails (sampleRate, Edition::blockSize);
        p->prepareToPlay (sampleRate, Edition::blockSize);

        // The settings are process-wide: every case starts from the defaults,
        // whatever an earlier case in this process left.
        Edition::resetSettings (*p);
        return p;
    }

    /** Opens a window as the host does and lets its first messages arrive. */
    template <typename EditorType = Editor>
    std::unique_ptr<EditorType> openWindow (Processor& p)
    {
        auto e = std::make_unique<EditorType> (p, [this] { return now; });
        e->stopTimer();
        deliverPendingMessages();
        return e;
    }

    void openEditor()
    {
        editor.reset();
        editor = openWindow (*processor);
    }

    template <typename AnyEditor>
    static void ticks (AnyEditor& e, int count)
    {
        for (int i = 0; i < count; ++i)
            e.timerCallback();
    }

    void tick() { editor->timerCallback(); }

    zdk::MeterFace& meterFace() { return editor->getMeterFace(); }
    zdk::SettingsFace& settingsFace() { return editor->getSettingsFace(); }

    bool meterFaceShown() { return meterFace().isVisible() && ! settingsFace().isVisible(); }
    bool settingsFaceShown() { return settingsFace().isVisible() && ! meterFace().isVisible(); }

    juce::ScopedJuceInitialiser_GUI gui;
    zdktest::TemporaryStore store;
    double now = 100.0;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<Editor> editor;
};

/** Leaves headless pictures of the faces beside the real windows' screenshots
    (build/screenshots), each under its file name. */
inline void saveHeadlessPictures (std::initializer_list<std::pair<juce::String, const juce::Image*>> pictures)
{
   #ifdef ZDK_SCREENSHOT_DIR
    const juce::File folder (ZDK_SCREENSHOT_DIR);
    folder.createDirectory();

    for (const auto& [name, image] : pictures)
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << name;
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (*image, out)) << name;
    }
   #else
    juce::ignoreUnused (pictures);
   #endif
}

} // namespace zdktest::editor
