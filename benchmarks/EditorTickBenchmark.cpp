// One tick of each edition's window with moving needles: the tick itself (block
// fraction, display values, over LEDs, control push, and on the single-meter
// windows the count towards the next settings poll), and the tick followed by
// painting the zones it invalidated, as a host's window would. The VU windows
// tick every 20 ms, the PPM windows every 30 ms.

#include "KettaSharedSettings.h"
#include "OrloSharedSettings.h"
#include "ZdkKettaAudioProcessorEditor.h"
#include "ZdkKettaMAudioProcessorEditor.h"
#include "ZdkOrloAudioProcessorEditor.h"
#include "ZdkOrloMAudioProcessorEditor.h"

#include "COldVuMeter2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace
{
/** How each edition's needles sweep their whole scale: the VU from 0.05 to 1.45,
    the PPM from 0.17 (-15.4 dB) to 11.7 (+21.4 dB, past its stop). */
struct VuWindow
{
    using Processor = ZdkOrloAudioProcessor;
    using Editor = ZdkOrloAudioProcessorEditor;
    static double level (double phase) { return 0.75 + 0.7 * std::sin (phase); }
    static double hold (double phase)  { return 0.8 + 0.6 * std::sin (phase - 0.4); }
};

struct PpmWindow
{
    using Processor = ZdkKettaAudioProcessor;
    using Editor = ZdkKettaAudioProcessorEditor;
    static double level (double phase) { return std::pow (10.0, 0.15 + 0.9 * std::sin (phase)); }
    static double hold (double phase)  { return std::pow (10.0, 0.3 + 0.8 * std::sin (phase - 0.4)); }
};

/** The single-meter windows: one needle, swept as the stereo edition's meter A,
    and the settings their stereo sibling saves in the store. */
struct SingleVuWindow : VuWindow
{
    using Processor = ZdkOrloMAudioProcessor;
    using Editor = ZdkOrloMAudioProcessorEditor;
    static void saveStereoSettings() { orlo::saveSharedSettings(); }
};

struct SinglePpmWindow : PpmWindow
{
    using Processor = ZdkKettaMAudioProcessor;
    using Editor = ZdkKettaMAudioProcessorEditor;
    static void saveStereoSettings() { ketta::saveSharedSettings(); }
};

/** A processor and its open window, the window's timer stopped so that only the
    benchmark ticks, its clock driven by the benchmark, its settings store in a
    folder of its own. */
template <typename Window>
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

        processor = std::make_unique<typename Window::Processor>();
        processor->setRateAndBufferSizeDetails (48000.0, 480);
        processor->prepareToPlay (48000.0, 480);
        // Hold mode On: every meter shows its hold needle, three zones each.
        processor->setParameter (Window::Processor::holdParameter, 1.0f);

        editor = std::make_unique<typename Window::Editor> (*processor, [this] { return now; });
        editor->stopTimer();
    }

    ~OpenWindow()
    {
        editor.reset();
        processor.reset();
        configFolder.deleteRecursively();
    }

    static constexpr int numMeters = (int) std::extent_v<decltype (Window::Processor::meters)>;

    zdk::MeterFace& face() { return editor->getMeterFace(); }

    /** Feeds the next block's meter values: needles sweeping through the whole
        scale at different speeds, so that the ticks cross the zone bands, rise
        and fall, and an over completes now and then. */
    void nextBlock()
    {
        ++blockIndex;

        for (int m = 0; m < numMeters; ++m)
        {
            auto& meter = processor->meters[m];
            const auto phase = 0.07 * blockIndex * (m == 0 ? 1.0 : 1.37);
            meter.prevLevel = (float) meter.level;
            meter.level = (decltype (meter.level)) Window::level (phase);
            meter.prevHold = (float) meter.holdLevel;
            meter.holdLevel = (decltype (meter.holdLevel)) Window::hold (phase);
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
    std::unique_ptr<typename Window::Processor> processor;
    std::unique_ptr<typename Window::Editor> editor;
};

/** What one meter's repaintMeterZones invalidated on the last tick, in window
    coordinates: the zones of its law for the move from the values shown before
    the tick to those shown after it (the sweeping needles always move enough to
    be repainted). */
void addInvalidatedZones (juce::RectangleList<int>& region, const zdk::COldVuMeter2& meter,
                          float needleBefore, float holdBefore)
{
    const auto& law = meter.getLaw();
    const auto origin = meter.getPosition();

    region.add (law.needleZones.choose (needleBefore, meter.getNeedleValue()) + origin);

    if (meter.showHold)
        region.add (law.holdZones.choose (holdBefore, meter.getHoldValue()) + origin);

    region.add (law.ledArea + origin);
}

template <typename Window>
void BM_EditorTick (benchmark::State& state)
{
    OpenWindow<Window> window;

    for (auto _ : state)
    {
        window.nextBlock();
        window.editor->timerCallback();
        benchmark::DoNotOptimize (window.face().meterA->getNeedleValue());
    }

    state.SetItemsProcessed (state.iterations());
}

template <typename Window>
void BM_EditorTickAndRepaint (benchmark::State& state)
{
    OpenWindow<Window> window;
    auto& face = window.face();
    constexpr auto numMeters = OpenWindow<Window>::numMeters;

    // The window's backing store: painted only where the tick invalidated it.
    juce::Image backingStore (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);
    {
        juce::Graphics g (backingStore);
        window.editor->paintEntireComponent (g, false);
    }

    long paintedPixels = 0;

    for (auto _ : state)
    {
        float needles[numMeters], holds[numMeters];

        for (int m = 0; m < numMeters; ++m)
        {
            needles[m] = face.meter (m).getNeedleValue();
            holds[m] = face.meter (m).getHoldValue();
        }

        window.nextBlock();
        window.editor->timerCallback();

        juce::RectangleList<int> region;

        for (int m = 0; m < numMeters; ++m)
            addInvalidatedZones (region, face.meter (m), needles[m], holds[m]);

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

/** A tick while the audio is silent: the needles rest, and nothing is repainted. */
template <typename Window>
void BM_EditorTickAtRest (benchmark::State& state)
{
    OpenWindow<Window> window;
    window.processor->display.blockStartTime = window.now;
    window.processor->display.blockDuration = 0.01;

    for (auto _ : state)
    {
        window.now += 0.02;
        window.editor->timerCallback();
        benchmark::DoNotOptimize (window.face().meterA->getNeedleValue());
    }

    state.SetItemsProcessed (state.iterations());
}

/** The single-meter window's 1,501st tick, on which the polling role's holder
    reads the settings from the store and applies them (after the callback lock
    was left): what a poll adds, once every 1,501 ticks. */
template <typename Window>
void BM_EditorTickThatPolls (benchmark::State& state)
{
    OpenWindow<Window> window;
    window.processor->display.blockStartTime = window.now;
    window.processor->display.blockDuration = 0.01;
    // Every value the poll reads is in the store, as the stereo edition leaves it.
    Window::saveStereoSettings();

    for (auto _ : state)
    {
        state.PauseTiming();

        while (window.editor->getPollTicks() < zdk::SingleMeterEditor::ticksBetweenLoads)
            window.editor->timerCallback();

        state.ResumeTiming();
        window.editor->timerCallback();
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (BM_EditorTick<VuWindow>)->Name ("BM_EditorTick/vu");
BENCHMARK (BM_EditorTickAndRepaint<VuWindow>)->Name ("BM_EditorTickAndRepaint/vu")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorTickAtRest<VuWindow>)->Name ("BM_EditorTickAtRest/vu");
BENCHMARK (BM_EditorTick<PpmWindow>)->Name ("BM_EditorTick/ppm");
BENCHMARK (BM_EditorTickAndRepaint<PpmWindow>)->Name ("BM_EditorTickAndRepaint/ppm")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorTickAtRest<PpmWindow>)->Name ("BM_EditorTickAtRest/ppm");
BENCHMARK (BM_EditorTick<SingleVuWindow>)->Name ("BM_EditorTick/vu_single");
BENCHMARK (BM_EditorTickAndRepaint<SingleVuWindow>)->Name ("BM_EditorTickAndRepaint/vu_single")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorTickAtRest<SingleVuWindow>)->Name ("BM_EditorTickAtRest/vu_single");
BENCHMARK (BM_EditorTick<SinglePpmWindow>)->Name ("BM_EditorTick/ppm_single");
BENCHMARK (BM_EditorTickAndRepaint<SinglePpmWindow>)->Name ("BM_EditorTickAndRepaint/ppm_single")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorTickAtRest<SinglePpmWindow>)->Name ("BM_EditorTickAtRest/ppm_single");
BENCHMARK (BM_EditorTickThatPolls<SingleVuWindow>)->Name ("BM_EditorTickThatPolls/vu_single")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorTickThatPolls<SinglePpmWindow>)->Name ("BM_EditorTickThatPolls/ppm_single")->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
