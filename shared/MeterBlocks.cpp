/*
 * Sends each metering block to one of several compiled copies of the same four block functions,
 * chosen by the processor's instruction-set level. A const table holds one set of function
 * pointers per level and is indexed by the level's integer value. The level is probed once during
 * static initialization, widest first, and useKernelLevel can change it later. Each meter call
 * fetches the current set through functions(). With ZDK_METER_BLOCK_LEVELS off, the table has only
 * the baseline entry and only baseline is reported as offered.
 */
#include "MeterBlocksLevel.h"

#include "MeterBlocks.h"

#include <atomic>
#include <initializer_list>

#if ZDK_METER_BLOCK_LEVELS
namespace zdk::x86_64_v3::blocks { ZDK_METER_BLOCK_DECLARATIONS }
namespace zdk::x86_64_v4::blocks { ZDK_METER_BLOCK_DECLARATIONS }
#endif

namespace zdk
{
namespace
{
// The pointer types come from the baseline declarations, so every level must define its four
// functions with exactly these signatures.
struct BlockFunctions
{
    decltype (&blocks::stereoVu) stereoVu;
    decltype (&blocks::singleVu) singleVu;
    decltype (&blocks::stereoPpm) stereoPpm;
    decltype (&blocks::singlePpm) singlePpm;
};

#define ZDK_BLOCK_FUNCTIONS(level) { level::blocks::stereoVu, level::blocks::singleVu, level::blocks::stereoPpm, level::blocks::singlePpm }

// Entry order must match the KernelLevel values (baseline 0, v3 1, v4 2), because functions()
// indexes this array with (int) level.
const BlockFunctions levels[] = {
    ZDK_BLOCK_FUNCTIONS (baseline),
   #if ZDK_METER_BLOCK_LEVELS
    ZDK_BLOCK_FUNCTIONS (x86_64_v3),
    ZDK_BLOCK_FUNCTIONS (x86_64_v4),
   #endif
};

bool processorOffers (KernelLevel level) noexcept
{
   #if ZDK_METER_BLOCK_LEVELS
    // bestLevel runs from a static initializer, so the CPU model is initialized here before
    // __builtin_cpu_supports is queried.
    __builtin_cpu_init();

    switch (level)
    {
        case KernelLevel::baseline:  return true;
        case KernelLevel::x86_64_v3: return __builtin_cpu_supports ("x86-64-v3");
        case KernelLevel::x86_64_v4: return __builtin_cpu_supports ("x86-64-v4");
    }

    // Reached only for a value outside the three enumerators, which is then never offered.
    return false;
   #else
    return level == KernelLevel::baseline;
   #endif
}

KernelLevel bestLevel() noexcept
{
    // Tried widest first, so the first one offered wins. For example, a processor with AVX2 but no
    // AVX-512 fails v4, passes v3 and returns x86_64_v3.
    for (auto level : { KernelLevel::x86_64_v4, KernelLevel::x86_64_v3 })
        if (processorOffers (level))
            return level;

    return KernelLevel::baseline;
}

// Chosen while the library loads; read once per block.
std::atomic<int> levelInUse { (int) bestLevel() };

// Relaxed is enough because only the index is shared and the table it selects is const. A later
// call may see a switch made by useKernelLevel.
const BlockFunctions& functions() noexcept { return levels[levelInUse.load (std::memory_order_relaxed)]; }
} // namespace

bool isKernelLevelAvailable (KernelLevel level) noexcept { return processorOffers (level); }

bool useKernelLevel (KernelLevel level) noexcept
{
    // A level the processor lacks is refused, and the level in use stays as it was.
    if (! processorOffers (level))
        return false;

    levelInUse.store ((int) level, std::memory_order_relaxed);
    return true;
}

KernelLevel kernelLevelInUse() noexcept { return (KernelLevel) levelInUse.load (std::memory_order_relaxed); }

KernelLevel bestKernelLevel() noexcept { return bestLevel(); }

void meterStereoVu (InputHighPass& highPass, VuMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
                    int numSamples, const VuBlockSettings& settings, bool midSide, double midScale) noexcept
{
    // The level is read once per call, so a whole block runs in a single level even if another
    // thread switches levels meanwhile.
    functions().stereoVu (highPass, needles, inputs, numInputs, numSamples, settings, midSide, midScale);
}

void meterSingleVu (InputHighPass& highPass, VuMeterKernel& needle, const float* const* inputs, int numInputs,
                    int numSamples, const VuBlockSettings& settings) noexcept
{
    functions().singleVu (highPass, needle, inputs, numInputs, numSamples, settings);
}

void meterStereoPpm (InputHighPass& highPass, PpmMeterKernel* const (&needles)[2], const float* const* inputs, int numInputs,
                     int numSamples, const PpmBlockSettings& settings, double inputGain, bool midSide, double midScale) noexcept
{
    functions().stereoPpm (highPass, needles, inputs, numInputs, numSamples, settings, inputGain, midSide, midScale);
}

void meterSinglePpm (InputHighPass& highPass, PpmMeterKernel& needle, const float* input0, int numSamples,
                     const PpmBlockSettings& settings, double inputGain) noexcept
{
    functions().singlePpm (highPass, needle, input0, numSamples, settings, inputGain);
}
} // namespace zdk
