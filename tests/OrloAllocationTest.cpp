// processBlock runs on the host's audio thread and must not allocate. This
// executable replaces the global allocation functions with counting ones (and,
// with the GNU C library, malloc and its kin too, which JUCE's own containers
// use) and counts while blocks are processed.

#include "OrloTestSupport.h"

#include "KettaSharedSettings.h"
#include "OrloSharedSettings.h"
#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
// Set only around the code being measured, so allocations made by gtest, by setup and by the
// test's own bookkeeping are not counted. Relaxed loads and adds keep the hook cheap, and the
// counter is read only after counting has been turned off.
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

// Every replaced allocating entry point calls this, but no free or delete does, so the count is of
// allocations alone.
void noteAllocation() noexcept
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

// A zero-byte request asks malloc for one byte, so that new of size 0 still returns a distinct
// pointer that is not null. On failure it throws bad_alloc, as the standard operator new does.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // posix_memalign requires an alignment of at least sizeof (void*), so a smaller request is
    // raised to it; for example, 4 becomes 8 where pointers are 8 bytes.
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    // posix_memalign returns 0 on success and leaves p unset otherwise.
    if (::posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms pass on malloc's null result on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form goes to free, which releases blocks from both malloc and posix_memalign. The
// size and alignment arguments of the other forms are ignored.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Clang reports sanitizers through __has_feature, and GCC through the __SANITIZE_ macros; either
  // one turns off the malloc replacement below.
  #define ZDK_UNDER_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZDK_UNDER_SANITIZER 1
#endif

#if defined(__GLIBC__) && ! defined(ZDK_UNDER_SANITIZER)
// The C library's own entry points stay reachable under these names, so the
// replacements only count and pass on. A sanitizer brings its own malloc, which
// must stay in charge.
extern "C"
{
    // These are the GNU C library's internal entry points, so calling them does not recurse into
    // the replacements defined below.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    // Not counted, because only allocations matter.
    void free (void* p)
    {
        __libc_free (p);
    }
}
 // This tells the counter test that malloc is counted, so the exact malloc check applies.
 #define ZDK_COUNTS_MALLOC 1
#endif

namespace
{
using namespace orlotest;

// Storing into a volatile pointer keeps the compiler from removing the allocate-and-release pairs
// in the counter test.
void* volatile sink = nullptr;

/** The number of allocations a piece of code makes. */
template <typename Code>
long allocationsOf (Code&& code)
{
    // The count is reset first, so the result covers only this code. Anything the lambda itself
    // allocates is counted too.
    allocations = 0;
    counting = true;
    code();
    counting = false;
    return allocations.load();
}

TEST (OrloAllocation, TheCounterSeesAllocations)
{
    // new goes through allocate, which calls std::malloc. Where malloc is replaced as well, that
    // counts a second time, so the result is 1 or 2.
    EXPECT_GE (allocationsOf ([] { sink = new int (3); delete static_cast<int*> (sink); }), 1);
    // An empty lambda counts 0, which shows that switching the counter on and off allocates
    // nothing itself.
    EXPECT_EQ (allocationsOf ([] {}), 0);

   #if ZDK_COUNTS_MALLOC
    // malloc counts exactly once, and free adds nothing.
    EXPECT_EQ (allocationsOf ([] { sink = std::malloc (16); std::free (sink); }), 1);
   #endif
}

// n carries the sample index from call to call, so the tone continues across blocks and across
// processors. Channel 1 is at half level so that the two channels differ.
void fillTone (juce::AudioBuffer<float>& buffer, long& n)
{
    const Tone tone { 0.9, 997.0, 48000.0 };
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, tone (n) * (ch == 1 ? 0.5f : 1.0f));
}

TEST (OrloAllocation, ProcessBlockAllocatesNothing)
{
    TemporaryStore store;
    ZdkOrloAudioProcessor stereo, mono;
    FourOutProcessor fourOut;
    applyDefaultSettings (stereo);
    stereo.setSharedSetting (0.0f, orlo::overReferenceSetting); // overs counted too
    stereo.setSharedSetting (0.0f, orlo::overCountSetting);
    // Every processor is prepared here, before anything is counted, so whatever preparation
    // allocates stays outside the measurement.
    prepare (stereo, 48000.0, 2, 2);
    prepare (mono, 48000.0, 1, 2);
    prepare (fourOut, 48000.0, 2, 4);

    // The stereo PPM, its overs counted too.
    ZdkKettaAudioProcessor stereoPpm;
    stereoPpm.setSharedSetting (0.0f, ketta::overReferenceSetting);
    stereoPpm.setSharedSetting (0.0f, ketta::overCountSetting);
    prepare (stereoPpm, 48000.0, 2, 2);

    // The single-meter editions, on the same shared pieces.
    ZdkOrloMAudioProcessor singleVu;
    ZdkKettaMAudioProcessor singlePpm;
    prepare (singleVu, 48000.0, 2, 2);
    prepare (singlePpm, 48000.0, 2, 2);

    // Each buffer is allocated up front. The one-channel and four-channel buffers give layouts
    // other than stereo, and the buffer of zero samples gives an empty block.
    juce::AudioBuffer<float> twoChannels (2, 512), fourChannels (4, 512), oneChannel (1, 512), empty (2, 0);
    juce::AudioBuffer<float> notNumbers (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        // Channel 0 is all NaN and channel 1 all infinity. run never refills this buffer, so these
        // values reach processBlock as they are.
        notNumbers.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        notNumbers.setSample (1, i, std::numeric_limits<float>::infinity());
    }

    juce::MidiBuffer midi;
    long n = 0;
    // This stays false during the warm-up, so one-time work done on first use is excluded from the
    // count.
    bool measuring = false;

    // Only the processBlock calls are counted.
    auto run = [&] (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        // The tone is written while counting is off.
        if (buffer.getNumSamples() > 0 && &buffer != &notNumbers)
            fillTone (buffer, n);

        // The callback lock is taken before counting starts, as a host would hold it, so the lock
        // itself is not counted.
        const juce::ScopedLock lock (p.getCallbackLock());
        counting = measuring;
        p.processBlock (buffer, midi);
        // Counting is switched off straight after the call, so setParameter calls between runs are
        // never counted.
        counting = false;
    };

    auto everyCase = [&]
    {
        // lrms alternates 0, 1, 0, ... so that both the left/right and the mid/side paths run in
        // every pass.
        for (int block = 0; block < 100; ++block)
        {
            stereo.setParameter (ZdkOrloAudioProcessor::lrmsParameter, block % 2 == 0 ? 0.0f : 1.0f);
            run (stereo, twoChannels);
            run (mono, twoChannels);
            run (fourOut, fourChannels);
            // The four-output processor also gets a buffer with fewer channels than it was
            // prepared for.
            run (fourOut, twoChannels);
            run (stereo, oneChannel);
            run (stereo, empty);
            run (stereo, notNumbers);
            stereoPpm.setParameter (ZdkKettaAudioProcessor::lrmsParameter, block % 2 == 0 ? 0.0f : 1.0f);
            run (stereoPpm, twoChannels);
            run (stereoPpm, oneChannel);
            run (stereoPpm, notNumbers);
            run (singleVu, twoChannels);
            run (singleVu, oneChannel);
            run (singlePpm, twoChannels);
            run (singlePpm, notNumbers);
        }
    };

    everyCase(); // warm-up

    // Counting during the second pass happens only inside run, and only the processBlock calls
    // there add to this total.
    allocations = 0;
    measuring = true;
    everyCase();
    measuring = false;
    // Any count at all means some processBlock call allocated in the steady state.
    EXPECT_EQ (allocations.load(), 0);
}

} // namespace
