// The first processor of a process loads the shared settings from the store;
// every later one takes them from memory. Each case needs to construct the
// first processor of its process: CTest runs every case in a process of its
// own, and a run of the whole executable skips all but the first case.

#include "OrloTestSupport.h"

#include "Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace
{
using namespace orlotest;
namespace reg = zdk::registry;

bool processorMadeInThisProcess = false;

#define ZDK_REQUIRE_FIRST_PROCESSOR()                                                          \
    if (std::exchange (processorMadeInThisProcess, true))                                      \
        GTEST_SKIP() << "needs the first processor of its process; run it on its own (CTest does)"

using Settings = std::array<float, 8>; // by setting index

/** Values unlike the defaults, with type A so that a retune during the load and
    the type set after it agree. */
const std::pair<const char*, const char*> firstStore[] = {
    { "\\vuType", "0" },       { "\\vuM", "0.7" },    { "\\vuReference", "0.25" }, { "\\vuIntegration", "0" },
    { "\\vuBacklit", "0.8" },  { "\\vuHold", "0.25" }, { "\\vuOver", "0.5" },     { "\\vuOverRef", "0.25" },
};
constexpr Settings firstValues { 0.0f, 0.7f, 0.25f, 0.0f, 0.8f, 0.25f, 0.5f, 0.25f };

const std::pair<const char*, const char*> laterStore[] = {
    { "\\vuType", "1" },       { "\\vuM", "0.1" },    { "\\vuReference", "0.75" }, { "\\vuIntegration", "1" },
    { "\\vuBacklit", "0.2" },  { "\\vuHold", "0.75" }, { "\\vuOver", "1" },       { "\\vuOverRef", "0" },
};

template <size_t n>
void writeStore (const std::pair<const char*, const char*> (&values)[n])
{
    for (const auto& [name, text] : values)
        ASSERT_TRUE (reg::setValue (vuKey + name, text));
}

Settings settingsOf (const ZdkOrloAudioProcessor& p)
{
    Settings s {};
    for (int i = 0; i < 8; ++i)
        s[(size_t) i] = p.getSharedSetting (i + 3);
    return s;
}

/** How far the processor's meter A strays from a model over 300 ms of a tone,
    before any prepareToPlay: the filters are still at 44.1 kHz as constructed. */
double deviationFrom (ZdkOrloAudioProcessor& p, ReferenceMeter model)
{
    p.setRateAndBufferSizeDetails (44100.0, 1);
    return largestModelDeviation (p, model, { 0.05, 1000.0, 44100.0 }, 13230);
}

/** Every processor is tuned for the settings in memory when it is constructed:
    type A at the loaded integration time, reference -18 dBFS. */
ReferenceMeter loadedTuning()
{
    return ReferenceMeter (true, integrationMsFor (0.0f), -18.0, 44100.0);
}

TEST (OrloFirstLoad, FirstProcessorLoadsAndLaterOnesReadNothing)
{
    ZDK_REQUIRE_FIRST_PROCESSOR();
    TemporaryStore store;
    writeStore (firstStore);

    auto first = std::make_unique<ZdkOrloAudioProcessor>();
    EXPECT_EQ (settingsOf (*first), firstValues);
    EXPECT_LT (deviationFrom (*first, loadedTuning()), 1e-6);

    // Another process changes the store; this process keeps what it loaded.
    writeStore (laterStore);
    auto second = std::make_unique<ZdkOrloAudioProcessor>();
    EXPECT_EQ (settingsOf (*second), firstValues);
    EXPECT_LT (deviationFrom (*second, loadedTuning()), 1e-6);

    // And writes it back when an instance goes.
    second.reset();
    EXPECT_EQ (reg::getValue (vuKey + "\\vuReference", {}), "0.25");
    EXPECT_EQ (reg::getValue (vuKey + "\\vuIntegration", {}), "0");
}

TEST (OrloFirstLoad, TwoConcurrentFirstConstructorsLoadOnceAndBothSeeTheValues)
{
    ZDK_REQUIRE_FIRST_PROCESSOR();
    TemporaryStore store;
    writeStore (firstStore);

    std::atomic<int> ready { 0 };
    std::unique_ptr<ZdkOrloAudioProcessor> processors[2];
    Settings seen[2] {};

    auto construct = [&] (int i)
    {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();

        processors[i] = std::make_unique<ZdkOrloAudioProcessor>();
        seen[i] = settingsOf (*processors[i]); // what this constructor left behind
    };

    std::thread a (construct, 0), b (construct, 1);
    a.join();
    b.join();

    EXPECT_EQ (seen[0], firstValues);
    EXPECT_EQ (seen[1], firstValues);

    // Whichever of them ran the load, both meter with what it loaded.
    for (int i = 0; i < 2; ++i)
        EXPECT_LT (deviationFrom (*processors[i], loadedTuning()), 1e-6) << i;
}

} // namespace
