// The stereo VU processor under ThreadSanitizer, driven from three threads at
// once the way a host and the editor drive it: the audio thread runs blocks
// under the callback lock, the message thread changes every shared setting
// (the integration retunes the ballistics), saves the settings, makes and drops
// other instances and reads the meters under a non-blocking try of the lock,
// and a host thread sets the parameters and saves and restores the state.
// The processor's own sources are compiled with -fsanitize=thread into this
// executable; any report ends the run with exit code 66.

#include "OrloTestSupport.h"

#include "OrloSharedSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
using namespace orlotest;

constexpr int audioBlocks = 3000;
constexpr int minimumLoops = 2000;  // for the message and host threads...
constexpr int maximumLoops = 200000; // ...which go on while the audio thread runs

TEST (OrloTsanStress, AudioMessageAndHostThreadsAtOnce)
{
    TemporaryStore store;
    ZdkOrloAudioProcessor processor;
    applyDefaultSettings (processor);
    prepare (processor, 48000.0, 2, 2, 256);

    std::atomic<int> ready { 0 };
    std::atomic<bool> audioDone { false };
    auto startTogether = [&ready]
    {
        ++ready;
        while (ready.load() < 3)
            std::this_thread::yield();
    };
    auto keepGoing = [&audioDone] (int i) { return i < minimumLoops || (! audioDone.load() && i < maximumLoops); };

    std::thread audio ([&]
    {
        startTogether();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const Tone tone { 1.2, 997.0, 48000.0 }; // loud enough for overs
        long n = 0;

        for (int block = 0; block < audioBlocks; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
            {
                const float s = (n % 10007 == 0) ? std::numeric_limits<float>::quiet_NaN() : tone (n);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, -0.5f * s);
            }

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        audioDone = true;
    });

    std::thread message ([&]
    {
        startTogether();
        const float values[] = { 0.0f, 0.3f, 0.5f, 0.61f, 1.0f };

        for (int i = 0; keepGoing (i); ++i)
        {
            const int setting = i % 8;
            processor.setSharedSetting (values[(i / 8) % 5], setting);
            (void) processor.getSharedSetting (setting + 3);

            if (setting == orlo::meterTypeSetting)
                processor.updateBallistics();

            if (i % 16 == 0)
                for (const int panel : { 5, 6, 8 })
                    (void) processor.getSettingText (panel);

            if (processor.getCallbackLock().tryEnter())
            {
                const auto c = (float) (i % 7) * 0.25f;
                for (int meter = 0; meter < 2; ++meter)
                {
                    (void) processor.getDisplayLevel (meter, c);
                    (void) processor.getDisplayHold (meter, c);

                    if (processor.meters[meter].overCounter >= 3.0)
                        processor.meters[meter].overCounter = 0.0;
                }

                if (i % 50 == 0)
                    processor.resetHoldDisplays (c);

                (void) (processor.display.blockStartTime + processor.display.blockDuration);
                processor.getCallbackLock().exit();
            }

            if (i % 500 == 0)
                orlo::saveSharedSettings();

            if (i % 1000 == 0)
                ZdkOrloAudioProcessor another; // reads the process-wide values, saves them when it goes
        }
    });

    std::thread host ([&]
    {
        startTogether();

        for (int i = 0; keepGoing (i); ++i)
        {
            processor.setParameter (ZdkOrloAudioProcessor::holdParameter, (float) (i % 5) * 0.25f);
            processor.setParameter (ZdkOrloAudioProcessor::lrmsParameter, (i % 3) == 0 ? 1.0f : 0.0f);
            (void) processor.getParameter (i % 2);

            if (i % 20 == 0)
            {
                (void) processor.getParameterText (i % 2);
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
        }
    });

    audio.join();
    message.join();
    host.join();

    for (const auto& m : processor.meters)
    {
        EXPECT_TRUE (std::isfinite (m.level));
        EXPECT_TRUE (std::isfinite (m.holdLevel));
    }
}

} // namespace
