// One 20 ms tick of the stereo VU window with moving needles: the tick itself
// (block fraction, display values, over LEDs, control push), and the tick
// followed by painting what it invalidated, as a host's window would.

#include "ZdkOrloAudioProcessorEditor.h"

#include "COldVuMeter2.h"
#include "OrloSharedSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
/** A processor and its open window, the window's timer stopped so that only the
    benchmark ticks, its clock driven by the benchmark, its settings store in a
    folder of its own. */
class OpenWindow
{
public:
    OpenWindow()
    {
        configFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getNonexistentChildFile ("zdk-editor-tick-benchmark", {}, false);
        configFolder.createDirectory();
       #if ! JUCE_WINDOWS
        ::setenv ("XDG_CONFIG_HOME", configFolder.getFullPathName().toRawUTF8(), 1);
       #endif

        processor = std::make_unique<ZdkOrloAudioProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 480);
        processor->prepareToPlay (48000.0, 480);
        // Hold mode On: both meters show their hold needles, three zones each.
        processor->setParameter (ZdkOrloAudioProcessor::holdParameter, 1.0f);

        editor = std::make_unique<ZdkOrloAudioProcessorEditor> (*processor, [this] { return now; });
        editor->stopTimer();
    }

    ~OpenWindow()
    {
        editor.reset();
        processor.reset();
        configFolder.deleteRecursively();
    }

    /** Feeds the next block's meter values: needles sweeping through the whole
        scale at different speeds, so that the ticks cross the zone bands, rise
        and fall, and an over completes now and then. */
    void nextBlock()
    {
        ++blockIndex;

        for (int m = 0; m < 2; ++m)
        {
            auto& meter = processor->meters[m];
            const auto phase = 0.07 * blockIndex * (m == 0 ? 1.0 : 1.37);
            meter.prevLevel = meter.level;
            meter.level = (float) (0.75 + 0.7 * std::sin (phase));
            meter.prevHold = meter.holdLevel;
            meter.holdLevel = (float) (0.8 + 0.6 * std::sin (phase - 0.4));
            meter.overCounter = blockIndex % 50 == 0 ? 100.0 : 0.0;
        }

        processor->display.blockStartTime = now;
        processor->display.blockDuration = 0.01;
        now += 0.02 / 3.0; // a tick a third of the way into the next 10 ms block
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File configFolder;
    double now = 1000.0;
    long blockIndex = 0;
    std::unique_ptr<ZdkOrloAudioProcessor> processor;
    std::unique_ptr<ZdkOrloAudioProcessorEditor> editor;
};

/** What one meter's repaintMeterZones invalidated on the last tick, in window
    coordinates: the zones getRepaintZones reports for the move from the values
    shown before the tick to those shown after it. */
void addInvalidatedZones (juce::RectangleList<int>& region, const zdk::COldVuMeter2& meter,
                          float needleBefore, float holdBefore)
{
    const auto& law = zdk::vuMeterLaw();
    const auto origin = meter.getPosition();

    region.add (law.needleZones.choose (needleBefore, meter.getNeedleValue()) + origin);

    if (meter.showHold)
        region.add (law.holdZones.choose (holdBefore, meter.getHoldValue()) + origin);

    region.add (law.ledArea + origin);
}

void BM_EditorTick (benchmark::State& state)
{
    OpenWindow window;

    for (auto _ : state)
    {
        window.nextBlock();
        window.editor->timerCallback();
        benchmark::DoNotOptimize (window.editor->frontPanel->meterA->getNeedleValue());
    }

    state.SetItemsProcessed (state.iterations());
}

void BM_EditorTickAndRepaint (benchmark::State& state)
{
    OpenWindow window;
    auto& face = *window.editor->frontPanel;
    auto& meterA = *face.meterA;
    auto& meterB = *face.meterB;

    // The window's backing store: painted only where the tick invalidated it.
    juce::Image backingStore (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);
    {
        juce::Graphics g (backingStore);
        window.editor->paintEntireComponent (g, false);
    }

    long paintedPixels = 0;

    for (auto _ : state)
    {
        const auto needleA = meterA.getNeedleValue(), holdA = meterA.getHoldValue();
        const auto needleB = meterB.getNeedleValue(), holdB = meterB.getHoldValue();

        window.nextBlock();
        window.editor->timerCallback();

        juce::RectangleList<int> region;
        addInvalidatedZones (region, meterA, needleA, holdA);
        addInvalidatedZones (region, meterB, needleB, holdB);

        juce::Graphics g (backingStore);
        g.reduceClipRegion (region);
        window.editor->paintEntireComponent (g, false);

        for (const auto& r : region)
            paintedPixels += r.getWidth() * r.getHeight();

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
    state.counters["pixels/tick"] = benchmark::Counter ((double) paintedPixels / (double) state.iterations());
}

BENCHMARK (BM_EditorTick);
BENCHMARK (BM_EditorTickAndRepaint)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
