// The processors under ThreadSanitizer, driven from three threads at once the
// way a host and the editor drive them: the audio thread runs blocks under the
// callback lock, the message thread changes every shared setting through one
// instance while others meter (each follows a changed type or time at its next
// block), saves and reloads the settings, makes and drops
// other instances and reads the meters under a non-blocking try of the lock,
// and a host thread sets the parameters and saves and restores the state.
// The processors' own sources are compiled with -fsanitize=thread into this
// executable; any report ends the run with exit code 66.

#include "OrloTestSupport.h"

#include "KettaSharedSettings.h"
#include "OrloSharedSettings.h"
#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using namespace orlotest;

constexpr int audioBlocks = 3000;
constexpr int minimumLoops = 2000;  // for the message and host threads...
constexpr int maximumLoops = 200000; // ...which go on while the audio thread runs

/** Three threads that start together; the message and host threads go on while
    the audio thread runs, and at least a given number of loops. */
struct ThreeThreads
{
    std::atomic<int> ready { 0 };
    std::atomic<bool> audioDone { false };
    int leastLoops = minimumLoops;

    void startTogether()
    {
        ++ready;
        while (ready.load() < 3)
            std::this_thread::yield();
    }

    bool keepGoing (int i) const { return i < leastLoops || (! audioDone.load() && i < maximumLoops); }
};

/** The next block of a tone loud enough for overs, with a NaN now and then,
    and the right channel at half level and opposite polarity. */
void fillBlock (juce::AudioBuffer<float>& buffer, long& n)
{
    const Tone tone { 1.2, 997.0, 48000.0 };

    for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
    {
        const float s = (n % 10007 == 0) ? std::numeric_limits<float>::quiet_NaN() : tone (n);
        buffer.setSample (0, i, s);
        buffer.setSample (1, i, -0.5f * s);
    }
}

/** The audio thread: blocks of the test signal through every processor in turn,
    each under its callback lock, as a host runs several instances. */
std::thread audioThread (ThreeThreads& threads, std::vector<juce::AudioProcessor*> processors, int numBlocks)
{
    return std::thread ([&threads, processors, numBlocks]
    {
        threads.startTogether();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        long n = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            fillBlock (buffer, n);

            for (auto* p : processors)
            {
                const juce::ScopedLock lock (p->getCallbackLock());
                p->processBlock (buffer, midi);
            }
        }

        threads.audioDone = true;
    });
}

TEST (OrloTsanStress, AudioMessageAndHostThreadsAtOnce)
{
    TemporaryStore store;
    ZdkOrloAudioProcessor processor, other;
    applyDefaultSettings (processor);
    prepare (processor, 48000.0, 2, 2, 256);
    prepare (other, 44100.0, 2, 2, 256); // follows what is set through processor

    ThreeThreads threads;

    auto audio = audioThread (threads, { &processor, &other }, audioBlocks);

    std::thread message ([&]
    {
        threads.startTogether();
        const float values[] = { 0.0f, 0.3f, 0.5f, 0.61f, 1.0f };

        for (int i = 0; threads.keepGoing (i); ++i)
        {
            const int setting = i % 8;
            processor.setSharedSetting (values[(i / 8) % 5], setting);
            (void) processor.getSharedSetting (setting + 3);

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
        threads.startTogether();

        for (int i = 0; threads.keepGoing (i); ++i)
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

    for (const auto* p : { &processor, &other })
    {
        for (const auto& m : p->meters)
        {
            EXPECT_TRUE (std::isfinite (m.level));
            EXPECT_TRUE (std::isfinite (m.holdLevel));
        }
    }
}

/** Reads what an editor's tick reads of a processor, if its lock is free. */
template <typename Processor>
void readDisplayIfFree (Processor& p, int numMeters, float c)
{
    if (! p.getCallbackLock().tryEnter())
        return;

    for (int meter = 0; meter < numMeters; ++meter)
    {
        (void) p.getMeterDisplay().getDisplayLevel (meter, c);
        (void) p.getMeterDisplay().getDisplayHold (meter, c);

        if (p.meters[meter].overCounter >= 3.0)
            p.meters[meter].overCounter = 0.0;
    }

    p.getCallbackLock().exit();
}

template <typename Processor>
void roundTripState (Processor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
}

// The stereo PPM (two instances, which retune each other's coefficients through
// the process-wide times) beside both single-meter editions (two single VUs, one
// following what is set through the other), which read the stereo editions'
// stored settings while the stereo PPM saves them.
TEST (EditionsTsanStress, AudioMessageAndHostThreadsAtOnce)
{
    TemporaryStore store;
    ZdkKettaAudioProcessor ppm, otherPpm;
    ZdkKettaMAudioProcessor singlePpm;
    ZdkOrloMAudioProcessor singleVu, otherSingleVu;
    prepare (ppm, 48000.0, 2, 2, 256);
    prepare (otherPpm, 44100.0, 2, 2, 256);
    prepare (singlePpm, 96000.0, 2, 2, 256);
    prepare (singleVu, 48000.0, 2, 2, 256);
    prepare (otherSingleVu, 96000.0, 2, 2, 256);

    ThreeThreads threads;
    threads.leastLoops = minimumLoops / 4;

    auto audio = audioThread (threads, { &ppm, &otherPpm, &singlePpm, &singleVu, &otherSingleVu }, audioBlocks / 2);

    std::thread message ([&]
    {
        threads.startTogether();
        const float values[] = { 0.0f, 0.3f, 0.5f, 0.61f, 1.0f };

        for (int i = 0; threads.keepGoing (i); ++i)
        {
            const float value = values[(i / 8) % 5];
            ppm.setSharedSetting (value, i % ketta::numSettings);
            singlePpm.setSharedSetting (value, i % 6);
            singleVu.setSharedSetting (value, i % 7);

            const auto c = (float) (i % 7) * 0.25f;
            readDisplayIfFree (ppm, 2, c);
            readDisplayIfFree (otherPpm, 2, c);
            readDisplayIfFree (singlePpm, 1, c);
            readDisplayIfFree (singleVu, 1, c);
            readDisplayIfFree (otherSingleVu, 1, c);

            if (i % 100 == 0)
            {
                ketta::saveSharedSettings();
                orlo::saveSharedSettings();
                singlePpm.loadSharedSettings();
                singleVu.loadSharedSettings();
            }

            if (i % 500 == 0)
            {
                ZdkKettaAudioProcessor another; // reads the process-wide values, saves them when it goes
                ZdkKettaMAudioProcessor anotherSingle;
            }
        }
    });

    std::thread host ([&]
    {
        threads.startTogether();

        for (int i = 0; threads.keepGoing (i); ++i)
        {
            const auto hold = (float) (i % 5) * 0.25f;
            ppm.setParameter (ZdkKettaAudioProcessor::holdParameter, hold);
            ppm.setParameter (ZdkKettaAudioProcessor::lrmsParameter, (i % 3) == 0 ? 1.0f : 0.0f);
            otherPpm.setParameter (ZdkKettaAudioProcessor::holdParameter, 1.0f - hold);
            singlePpm.setParameter (ZdkKettaMAudioProcessor::holdParameter, hold);
            singleVu.setParameter (ZdkOrloMAudioProcessor::holdParameter, hold);

            if (i % 20 == 0)
            {
                roundTripState (ppm);
                roundTripState (singlePpm);
                roundTripState (singleVu);
            }
        }
    });

    audio.join();
    message.join();
    host.join();

    for (const auto* m : { &ppm.meters[0], &ppm.meters[1], &otherPpm.meters[0], &singlePpm.meters[0] })
    {
        EXPECT_TRUE (std::isfinite (m->level));
        EXPECT_TRUE (std::isfinite (m->holdLevel));
    }

    for (const auto* p : { &singleVu, &otherSingleVu })
        EXPECT_TRUE (std::isfinite (p->meters[0].level));
}

} // namespace
