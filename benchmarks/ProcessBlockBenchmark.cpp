// Cost of the audio callback of the meters, per stereo frame: 48 kHz, blocks of
// 512 frames of a tone, processed in place under the callback lock the way a
// host calls it. Each edition's processor is one more line at the bottom.

#include "MeterBlocks.h"
#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int framesPerBlock = 512;

/** Prepares a processor for stereo at 48 kHz and runs processBlock on a tone at
    -12 dBFS (1 kHz left, 0.5 kHz right) until the library has timed it. */
void runProcessBlock (benchmark::State& state, juce::AudioProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, sampleRate, framesPerBlock);
    processor.prepareToPlay (sampleRate, framesPerBlock);

    juce::AudioBuffer<float> buffer (2, framesPerBlock);
    for (int i = 0; i < framesPerBlock; ++i)
    {
        const double t = (double) i / sampleRate;
        buffer.setSample (0, i, (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)));
        buffer.setSample (1, i, (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 500.0 * t)));
    }

    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    processor.releaseResources();

    state.SetItemsProcessed (state.iterations() * framesPerBlock);
    // Time per stereo frame (shown in ns; seconds in the JSON output).
    state.counters["time_per_frame"] = benchmark::Counter (framesPerBlock,
                                                           benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}

/** The argument is the instruction-set level of the block functions (0 the plain
    x86-64 one, 1 AVX2, 2 AVX-512); a level the processor does not offer is skipped.
    Without an argument the best level runs, as in a host. */
template <typename Processor>
void processBlock (benchmark::State& state)
{
    const auto level = state.range (0) < 0 ? zdk::bestKernelLevel() : (zdk::KernelLevel) state.range (0);

    if (! zdk::useKernelLevel (level))
    {
        state.SkipWithError ("this processor does not offer that instruction-set level");
        return;
    }

    Processor processor;
    runProcessBlock (state, processor);
    zdk::useKernelLevel (zdk::bestKernelLevel());
}

/** Constructing and destroying processors reads and writes the per-user settings
    store; a benchmark run keeps it in a scratch folder of its own. */
class ScratchSettingsStore
{
public:
    ScratchSettingsStore()
    {
       #if ! JUCE_WINDOWS
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zdk-benchmark-store", {});
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~ScratchSettingsStore() { folder.deleteRecursively(); }

private:
    juce::File folder;
};
} // namespace

/** With --benchmark_repetitions, the least of the runs beside the mean and median:
    the figure to compare with a peer measured the same way. */
double least (const std::vector<double>& runs) { return *std::min_element (runs.begin(), runs.end()); }

BENCHMARK_TEMPLATE (processBlock, ZdkOrloAudioProcessor)->Name ("ProcessBlock/StereoVU/48kHz/512")->ArgName ("level")->DenseRange (-1, 2)->ComputeStatistics ("min", least);
BENCHMARK_TEMPLATE (processBlock, ZdkKettaAudioProcessor)->Name ("ProcessBlock/StereoPPM/48kHz/512")->ArgName ("level")->DenseRange (-1, 2)->ComputeStatistics ("min", least);
BENCHMARK_TEMPLATE (processBlock, ZdkOrloMAudioProcessor)->Name ("ProcessBlock/SingleVU/48kHz/512")->ArgName ("level")->DenseRange (-1, 2)->ComputeStatistics ("min", least);
BENCHMARK_TEMPLATE (processBlock, ZdkKettaMAudioProcessor)->Name ("ProcessBlock/SinglePPM/48kHz/512")->ArgName ("level")->DenseRange (-1, 2)->ComputeStatistics ("min", least);

int main (int argc, char** argv)
{
    ScratchSettingsStore store;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
