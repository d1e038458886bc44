// The meter kernels on their own: two needles run side by side in one register
// give each needle exactly what it gives alone, and a block's result does not
// depend on how the host cuts the signal into blocks nor on the instruction-set
// level the block functions were compiled for. The physics of each meter
// type is measured on the processors (tone readings, rise and fall times, hold
// lengths) against independent models in their own tests.

#include "MeterBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
/** A signal with everything a meter meets: tone bursts, noise, silence that lets
    the holds fall, full-scale peaks for the overs. */
std::vector<float> testSignal (int length, int seed)
{
    // Seeding the generator from the test's seed makes every run produce the same signal, while
    // different seeds give different noise and different tone frequencies.
    std::mt19937 random ((unsigned) seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> signal ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        // The signal cycles through four sections of 3000 samples each: a tone, then noise, then
        // silence, then a pulse train. For example, i = 7500 gives 7500 / 3000 = 2, which is
        // silence.
        const auto section = (i / 3000) % 4;
        const auto t = (double) i / 48000.0;
        // The tone has amplitude 0.3 at 440 + 100 × seed Hz, so seed 2 gives 640 Hz. The pulse
        // section puts 1.0 on 6 samples of every 40 and -0.1 on the other 34.
        signal[(size_t) i] = section == 0 ? (float) (0.3 * std::sin (2.0 * M_PI * (440.0 + 100.0 * seed) * t))
                           : section == 1 ? 0.2f * noise (random)
                           : section == 2 ? 0.0f
                                          : (i % 40 < 6 ? 1.0f : -0.1f);
    }

    return signal;
}

// The levels are compared with memcmp, so they must match bit for bit; a NaN or a signed zero
// would pass or fail differently under ==. The two counters are compared by value.
template <typename Kernel>
bool sameReadings (const Kernel& a, const Kernel& b)
{
    return std::memcmp (&a.level, &b.level, sizeof (a.level)) == 0
        && std::memcmp (&a.holdLevel, &b.holdLevel, sizeof (a.holdLevel)) == 0
        && a.holdCounter == b.holdCounter
        && a.overCounter == b.overCounter;
}

// Every kernel is built by this one function, so a kernel run in lanes and a kernel run alone
// start from the same state.
zdk::VuMeterKernel tunedVuKernel (bool typeA)
{
    zdk::VuMeterKernel k;
    k.setSampleRate (48000.0);
    k.tune (zdk::VuTuning::forType (typeA, 350.1));
    return k;
}

//==============================================================================
TEST (MeterKernels, TwoVuNeedlesSideBySideGiveEachNeedlesOwnReading)
{
    // Short hold so the holds fall within the signal, over count 3 from 0 dBFS.
    const zdk::VuBlockSettings settings { 1.114, 3.98, 3.98, 3.0, 4800.0, 1.0e-4 };

    for (const bool typeA : { true, false })
    {
        SCOPED_TRACE (typeA ? "type A" : "type B");
        // Left and right use different seeds, so the two lanes carry different data and a lane
        // mix-up would show in the readings.
        const auto left = testSignal (40000, 1), right = testSignal (40000, 2);
        std::vector<float> rectifiedLeft, rectifiedRight;
        for (size_t i = 0; i < left.size(); ++i)
        {
            rectifiedLeft.push_back (std::fabs (left[i]));
            rectifiedRight.push_back (std::fabs (right[i]));
        }

        // The pair shares one two-lane register, while each of the alone kernels runs its own
        // advance over the same samples.
        zdk::VuMeterKernel pair[2] = { tunedVuKernel (typeA), tunedVuKernel (typeA) };
        zdk::VuMeterKernel aloneLeft = tunedVuKernel (typeA), aloneRight = tunedVuKernel (typeA);
        zdk::VuMeterKernel* const both[2] = { &pair[0], &pair[1] };

        // The 40000 samples run as 80 blocks of 500. Each block is fed as five chunks of 100, and
        // the result must match a single advance over all 500.
        for (size_t start = 0; start < left.size(); start += 500)
        {
            zdk::lanes::Lanes2 overValues[zdk::maxChunkLength];
            // The lanes are built from the kernels and written back by store, so the pair is only
            // compared after store has run.
            zdk::VuLanes<zdk::lanes::Lanes2> lanes (both, settings, overValues);
            for (size_t chunk = start; chunk < start + 500; chunk += 100)
            {
                lanes.beginChunk (100);
                for (size_t i = chunk; i < chunk + 100; ++i)
                {
                    const double r[2] = { rectifiedLeft[i], rectifiedRight[i] };
                    // Traits::make packs one sample from each needle into a single Lanes2 value.
                    lanes.step (zdk::lanes::Traits<zdk::lanes::Lanes2>::make (r));
                }
                lanes.endChunk();
            }
            lanes.store (both);

            aloneLeft.advance (rectifiedLeft.data() + start, 500, settings);
            aloneRight.advance (rectifiedRight.data() + start, 500, settings);

            // Checking after every block makes the trace name the first block where the two paths
            // part.
            ASSERT_TRUE (sameReadings (pair[0], aloneLeft)) << "at " << start;
            ASSERT_TRUE (sameReadings (pair[1], aloneRight)) << "at " << start;
            ASSERT_EQ (0, std::memcmp (&pair[0].history, &aloneLeft.history, sizeof (zdk::BiquadFilter::State)));
            ASSERT_EQ (pair[1].getAttackFilter().getDenormalOffset(), aloneRight.getAttackFilter().getDenormalOffset());
            ASSERT_EQ (pair[1].getReleaseFilter().getDenormalOffset(), aloneRight.getReleaseFilter().getDenormalOffset());
        }

        // This check guards against a vacuous pass: with no overs at all, equal over counters
        // would prove nothing. The full-scale pulses are there to produce overs.
        EXPECT_GT (aloneLeft.overCounter + aloneRight.overCounter, 0.0);
    }
}

TEST (MeterKernels, TwoPpmNeedlesSideBySideGiveEachNeedlesOwnReading)
{
    const zdk::PpmBlockSettings settings { 2.0, 3.0, 0.0094082, 0.0005776, 2400.0 };
    const auto left = testSignal (40000, 3), right = testSignal (40000, 4);
    std::vector<double> gainedLeft, gainedRight;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Each value is scaled by 3.98 and rounded to single precision, then held as a double, so
        // both paths see the same inputs.
        gainedLeft.push_back ((float) (std::fabs (left[i]) * 3.98));
        gainedRight.push_back ((float) (std::fabs (right[i]) * 3.98));
    }

    // The PPM kernels are default-constructed and get no tuning step.
    zdk::PpmMeterKernel pair[2], aloneLeft, aloneRight;
    zdk::PpmMeterKernel* const both[2] = { &pair[0], &pair[1] };

    for (size_t start = 0; start < left.size(); start += 500)
    {
        zdk::lanes::Lanes2 overValues[zdk::maxChunkLength];
        zdk::PpmLanes<zdk::lanes::Lanes2> lanes (both, settings, overValues);
        for (size_t chunk = start; chunk < start + 500; chunk += 100)
        {
            lanes.beginChunk (100);
            for (size_t i = chunk; i < chunk + 100; ++i)
            {
                const double in[2] = { gainedLeft[i], gainedRight[i] };
                lanes.step (zdk::lanes::Traits<zdk::lanes::Lanes2>::make (in));
            }
            lanes.endChunk();
        }
        lanes.store (both);

        aloneLeft.advance (gainedLeft.data() + start, 500, settings);
        aloneRight.advance (gainedRight.data() + start, 500, settings);

        ASSERT_TRUE (sameReadings (pair[0], aloneLeft)) << "at " << start;
        ASSERT_TRUE (sameReadings (pair[1], aloneRight)) << "at " << start;
    }

    EXPECT_GT (aloneLeft.overCounter + aloneRight.overCounter, 0.0);
}

//==============================================================================
/** The four editions' blocks on one signal, cut into blocks of the given length. */
struct Meters
{
    // Each edition has its own input filters, so no filter state is shared between the four block
    // functions.
    zdk::InputHighPass stereoVuFilters, singleVuFilters, stereoPpmFilters, singlePpmFilters;
    zdk::VuMeterKernel stereoVu[2] = { tunedVuKernel (false), tunedVuKernel (false) };
    zdk::VuMeterKernel singleVu = tunedVuKernel (false);
    zdk::PpmMeterKernel stereoPpm[2], singlePpm;

    void run (const std::vector<float>& left, const std::vector<float>& right, int blockLength, bool midSide)
    {
        const zdk::VuBlockSettings vu { 1.096, 3.98, 3.98, 3.0, 4800.0, 1.0e-4 };
        const zdk::PpmBlockSettings ppm { 2.0, 3.0, 0.0094082, 0.0005776, 2400.0 };
        zdk::VuMeterKernel* const vuNeedles[2] = { &stereoVu[0], &stereoVu[1] };
        zdk::PpmMeterKernel* const ppmNeedles[2] = { &stereoPpm[0], &stereoPpm[1] };

        for (auto* f : { &stereoVuFilters, &singleVuFilters, &stereoPpmFilters, &singlePpmFilters })
            f->setSampleRate (48000.0);

        // The final block may be shorter than the rest. For example, 20000 samples in blocks of
        // 127 give 157 full blocks and a last block of 61.
        for (size_t start = 0; start < left.size(); start += (size_t) blockLength)
        {
            const auto n = (int) std::min ((size_t) blockLength, left.size() - start);
            const float* const inputs[2] = { left.data() + start, right.data() + start };
            zdk::meterStereoVu (stereoVuFilters, vuNeedles, inputs, 2, n, vu, midSide, 0.708);
            zdk::meterSingleVu (singleVuFilters, singleVu, inputs, 2, n, vu);
            zdk::meterStereoPpm (stereoPpmFilters, ppmNeedles, inputs, 2, n, ppm, 3.98, midSide, 0.708);
            // The single PPM reads only the left channel, while the single VU is handed both
            // channel pointers.
            zdk::meterSinglePpm (singlePpmFilters, singlePpm, inputs[0], n, ppm, 3.98);
        }
    }
};

/** Runs a test body at every instruction-set level this processor offers, and
    puts the best level back afterwards. */
template <typename Body>
void atEveryLevel (Body body)
{
    for (const auto level : { zdk::KernelLevel::baseline, zdk::KernelLevel::x86_64_v3, zdk::KernelLevel::x86_64_v4 })
    {
        // A level the processor does not offer is skipped, because useKernelLevel returns false
        // for it.
        if (! zdk::useKernelLevel (level))
            continue;

        SCOPED_TRACE (::testing::Message() << "instruction-set level " << (int) level);
        body();
    }

    // Restoring the best level lets later tests find kernelLevelInUse equal to bestKernelLevel.
    zdk::useKernelLevel (zdk::bestKernelLevel());
}

TEST (MeterKernels, ReadingsDoNotDependOnHowTheSignalIsCutIntoBlocks)
{
    const auto left = testSignal (20000, 5), right = testSignal (20000, 6);

    for (const bool midSide : { false, true })
    {
        // The reference is computed at baseline with one sample per block, and every cut at every
        // level must reproduce its bits.
        Meters reference;
        zdk::useKernelLevel (zdk::KernelLevel::baseline);
        reference.run (left, right, 1, midSide);

        // Every level gives the bits of the plain one, however the blocks are cut.
        atEveryLevel ([&] {
        // The cuts cover very short blocks, lengths on either side of 128, and a single block
        // holding the whole signal.
        for (const int blockLength : { 1, 2, 3, 4, 5, 127, 128, 129, 512, 4096, 20000 })
        {
            SCOPED_TRACE (::testing::Message() << "blocks of " << blockLength << (midSide ? ", mid/side" : ", left/right"));
            // A fresh Meters for each cut keeps state from one case out of the next.
            Meters cut;
            cut.run (left, right, blockLength, midSide);

            for (int m = 0; m < 2; ++m)
            {
                EXPECT_TRUE (sameReadings (cut.stereoVu[m], reference.stereoVu[m])) << m;
                EXPECT_TRUE (sameReadings (cut.stereoPpm[m], reference.stereoPpm[m])) << m;
                // Only the stereo VU filters have their state compared bit for bit here.
                EXPECT_EQ (0, std::memcmp (&cut.stereoVuFilters[m].getState(), &reference.stereoVuFilters[m].getState(),
                                           sizeof (zdk::BiquadFilter::State)));
            }

            EXPECT_TRUE (sameReadings (cut.singleVu, reference.singleVu));
            EXPECT_TRUE (sameReadings (cut.singlePpm, reference.singlePpm));
        }
        });
    }
}

TEST (MeterKernels, TheBestLevelTheProcessorOffersIsInUse)
{
    EXPECT_TRUE (zdk::isKernelLevelAvailable (zdk::KernelLevel::baseline));
    EXPECT_TRUE (zdk::isKernelLevelAvailable (zdk::bestKernelLevel()));
    // This check holds only because atEveryLevel puts the best level back after it runs.
    EXPECT_EQ (zdk::kernelLevelInUse(), zdk::bestKernelLevel());

    for (const auto level : { zdk::KernelLevel::x86_64_v3, zdk::KernelLevel::x86_64_v4 })
        EXPECT_TRUE (! zdk::isKernelLevelAvailable (level) || (int) zdk::bestKernelLevel() >= (int) level);
}
} // namespace
