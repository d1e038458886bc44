#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE4_1__)
 #include <smmintrin.h>
#elif defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** The per-sample code of the meters (this header, BiquadLanes.h, the lane parts
    of the kernels and InputConditioning.h) lives in an inline namespace named
    after the instruction-set level it is compiled for. MeterBlocks compiles it
    once per level in a translation unit of its own and picks the best level the
    processor offers; the namespace keeps each level's inline functions apart, so
    the linker can never hand code for a wider level to a narrower processor. */
#ifndef ZDK_KERNEL_LEVEL
 #define ZDK_KERNEL_LEVEL baseline
#endif

#define ZDK_KERNEL_BEGIN namespace zdk { inline namespace ZDK_KERNEL_LEVEL {
#define ZDK_KERNEL_END } }

/** The arithmetic the meter kernels are written in, for one needle (plain double)
    or for two needles side by side in one register (Lanes2).

    Each sample's reading depends on the last one through a chain of dependent
    operations, so a second needle costs almost nothing when its chain runs in the
    other lane of the same instructions. Every operation here is the IEEE operation
    of the scalar code, lane by lane: the two-lane kernels give the same bits as the
    one-lane ones. Nothing may be contracted into fused multiply-adds (the build
    passes -ffp-contract=off) or reassociated (no fast-math). */
ZDK_KERNEL_BEGIN
namespace lanes
{
//==============================================================================
// One lane: the plain scalar forms.
inline double select (bool condition, double ifTrue, double ifFalse) noexcept { return condition ? ifTrue : ifFalse; }
inline bool greater (double a, double b) noexcept { return a > b; }
inline bool greaterOrEqual (double a, double b) noexcept { return a >= b; }
inline bool less (double a, double b) noexcept { return a < b; }
inline bool logicalOr (bool a, bool b) noexcept { return a || b; }
inline double absolute (double v) noexcept { return std::fabs (v); }
inline double negate (double v) noexcept { return -v; }
inline double minimum (double a, double b) noexcept { return b < a ? b : a; }
inline bool anyLane (bool m) noexcept { return m; }
inline double selectWhereNegative (double v, double ifNegative, double otherwise) noexcept { return std::signbit (v) ? ifNegative : otherwise; }
inline bool allLanesNegative (double v) noexcept { return std::signbit (v); }

/** The value rounded to single precision, carried on in double. */
inline double roundedToFloat (double v) noexcept { return (double) (float) v; }

template <typename V> struct Traits;

template <>
struct Traits<double>
{
    using Mask = bool;
    static constexpr int size = 1;
    static double broadcast (double v) noexcept { return v; }
    static double lane (double v, int) noexcept { return v; }
    static double make (const double* values) noexcept { return values[0]; }
};

//==============================================================================
#if defined(__GNUC__) || defined(__clang__)
/** Two doubles in one register: GCC and Clang vector extensions, which compile to
    SSE2 on x86-64, to NEON on ARM64 and to plain code anywhere else. */
typedef double Lanes2 __attribute__ ((vector_size (16)));
typedef std::int64_t Mask2 __attribute__ ((vector_size (16)));
typedef float Floats2 __attribute__ ((vector_size (8)));

inline Lanes2 select (Mask2 condition, Lanes2 ifTrue, Lanes2 ifFalse) noexcept { return condition ? ifTrue : ifFalse; }
inline Mask2 greater (Lanes2 a, Lanes2 b) noexcept { return a > b; }
inline Mask2 greaterOrEqual (Lanes2 a, Lanes2 b) noexcept { return a >= b; }
inline Mask2 less (Lanes2 a, Lanes2 b) noexcept { return a < b; }
inline Mask2 logicalOr (Mask2 a, Mask2 b) noexcept { return a | b; }

inline bool anyLane (Mask2 m) noexcept
{
   #if defined(__SSE2__)
    return _mm_movemask_pd ((__m128d) m) != 0;
   #else
    return (m[0] | m[1]) != 0;
   #endif
}

inline Lanes2 absolute (Lanes2 v) noexcept
{
    const Mask2 magnitude = { INT64_MAX, INT64_MAX };
    return (Lanes2) ((Mask2) v & magnitude);
}

inline Lanes2 negate (Lanes2 v) noexcept
{
    const Mask2 sign = { INT64_MIN, INT64_MIN };
    return (Lanes2) ((Mask2) v ^ sign);
}

inline Lanes2 minimum (Lanes2 a, Lanes2 b) noexcept { return b < a ? b : a; }

/** ifNegative in the lanes where v's sign bit is set, otherwise elsewhere: one
    instruction from SSE4.1 on, and no comparison on the way. */
inline Lanes2 selectWhereNegative (Lanes2 v, Lanes2 ifNegative, Lanes2 otherwise) noexcept
{
   #if defined(__SSE4_1__)
    return (Lanes2) _mm_blendv_pd ((__m128d) otherwise, (__m128d) ifNegative, (__m128d) v);
   #else
    return (Mask2) v < 0 ? ifNegative : otherwise;
   #endif
}

/** Every lane's sign bit is set. */
inline bool allLanesNegative (Lanes2 v) noexcept
{
   #if defined(__SSE2__)
    return _mm_movemask_pd ((__m128d) v) == 3;
   #else
    return (Mask2) v[0] < 0 && (Mask2) v[1] < 0;
   #endif
}

/** The two lanes exchanged. */
inline Lanes2 swapped (Lanes2 v) noexcept { return Lanes2 { v[1], v[0] }; }

/** The first lane of a and the first lane of b. */
inline Lanes2 firstOfEach (Lanes2 a, Lanes2 b) noexcept { return Lanes2 { a[0], b[0] }; }

inline Lanes2 roundedToFloat (Lanes2 v) noexcept
{
   #if defined(__SSE2__)
    return (Lanes2) _mm_cvtps_pd (_mm_cvtpd_ps ((__m128d) v));
   #else
    return __builtin_convertvector (__builtin_convertvector (v, Floats2), Lanes2);
   #endif
}

template <>
struct Traits<Lanes2>
{
    using Mask = Mask2;
    static constexpr int size = 2;
    static Lanes2 broadcast (double v) noexcept { return Lanes2 { v, v }; }
    static double lane (Lanes2 v, int i) noexcept { return v[i]; }
    static Lanes2 make (const double* values) noexcept { return Lanes2 { values[0], values[1] }; }
};

/** Two adjacent floats widened into the two lanes. */
inline Lanes2 widenPair (const float* pair) noexcept
{
   #if defined(__SSE2__)
    return (Lanes2) _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (pair))));
   #else
    Floats2 f;
    __builtin_memcpy (&f, pair, sizeof (f));
    return __builtin_convertvector (f, Lanes2);
   #endif
}

/** Four floats at a time, for screening input samples. */
typedef float Floats4 __attribute__ ((vector_size (16)));
typedef std::int32_t Ints4 __attribute__ ((vector_size (16)));

inline Floats4 loadFloats4 (const float* p) noexcept
{
    Floats4 v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeFloats4 (float* p, Floats4 v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

/** The first two and the last two lanes of a and b, interleaved. */
inline Floats4 interleaveLow (Floats4 a, Floats4 b) noexcept
{
   #if defined(__clang__)
    return __builtin_shufflevector (a, b, 0, 4, 1, 5);
   #else
    return __builtin_shuffle (a, b, Ints4 { 0, 4, 1, 5 });
   #endif
}

inline Floats4 interleaveHigh (Floats4 a, Floats4 b) noexcept
{
   #if defined(__clang__)
    return __builtin_shufflevector (a, b, 2, 6, 3, 7);
   #else
    return __builtin_shuffle (a, b, Ints4 { 2, 6, 3, 7 });
   #endif
}
#define ZDK_METER_LANES_FLOATS4 1
#else
/** Two doubles side by side, for compilers without vector extensions: the same
    operations written out lane by lane. */
struct Lanes2
{
    double v[2];
    double operator[] (int i) const noexcept { return v[i]; }
    double& operator[] (int i) noexcept { return v[i]; }
};

struct Mask2
{
    bool v[2];
};

inline Lanes2 operator+ (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Lanes2 operator- (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Lanes2 operator* (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
inline Lanes2 select (Mask2 c, Lanes2 a, Lanes2 b) noexcept { return { { c.v[0] ? a.v[0] : b.v[0], c.v[1] ? a.v[1] : b.v[1] } }; }
inline Mask2 greater (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] > b.v[0], a.v[1] > b.v[1] } }; }
inline Mask2 greaterOrEqual (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] >= b.v[0], a.v[1] >= b.v[1] } }; }
inline Mask2 less (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0] < b.v[0], a.v[1] < b.v[1] } }; }
inline Mask2 logicalOr (Mask2 a, Mask2 b) noexcept { return { { a.v[0] || b.v[0], a.v[1] || b.v[1] } }; }
inline bool anyLane (Mask2 m) noexcept { return m.v[0] || m.v[1]; }
inline Lanes2 absolute (Lanes2 a) noexcept { return { { std::fabs (a.v[0]), std::fabs (a.v[1]) } }; }
inline Lanes2 negate (Lanes2 a) noexcept { return { { -a.v[0], -a.v[1] } }; }
inline Lanes2 minimum (Lanes2 a, Lanes2 b) noexcept { return { { minimum (a.v[0], b.v[0]), minimum (a.v[1], b.v[1]) } }; }
inline Lanes2 roundedToFloat (Lanes2 a) noexcept { return { { roundedToFloat (a.v[0]), roundedToFloat (a.v[1]) } }; }
inline Lanes2 swapped (Lanes2 a) noexcept { return { { a.v[1], a.v[0] } }; }
inline Lanes2 selectWhereNegative (Lanes2 v, Lanes2 ifNegative, Lanes2 otherwise) noexcept
{
    return { { selectWhereNegative (v.v[0], ifNegative.v[0], otherwise.v[0]), selectWhereNegative (v.v[1], ifNegative.v[1], otherwise.v[1]) } };
}
inline Lanes2 firstOfEach (Lanes2 a, Lanes2 b) noexcept { return { { a.v[0], b.v[0] } }; }

template <>
struct Traits<Lanes2>
{
    using Mask = Mask2;
    static constexpr int size = 2;
    static Lanes2 broadcast (double v) noexcept { return { { v, v } }; }
    static double lane (Lanes2 v, int i) noexcept { return v.v[i]; }
    static Lanes2 make (const double* values) noexcept { return { { values[0], values[1] } }; }
};

inline Lanes2 widenPair (const float* pair) noexcept { return { { (double) pair[0], (double) pair[1] } }; }
#endif

template <typename V>
V broadcast (double v) noexcept { return Traits<V>::broadcast (v); }

/** Gathers one field of N objects into the lanes of V. */
template <typename V, typename Object, typename Field>
V gather (Object* const* objects, Field Object::*field) noexcept
{
    double values[Traits<V>::size];
    for (int i = 0; i < Traits<V>::size; ++i)
        values[i] = (double) (objects[i]->*field);
    return Traits<V>::make (values);
}

/** Scatters the lanes of V back into one field of N objects. */
template <typename V, typename Object, typename Field>
void scatter (V v, Object* const* objects, Field Object::*field) noexcept
{
    for (int i = 0; i < Traits<V>::size; ++i)
        objects[i]->*field = (Field) Traits<V>::lane (v, i);
}
} // namespace lanes

/** The kernels take their samples in chunks of at most this many, so they can
    settle per chunk what rarely changes (over runs, holds that cannot fall yet):
    every kernel's lanes are driven as beginChunk (count), count steps, endChunk(). */
inline constexpr int maxChunkLength = 128;

/** The over counter of each lane: consecutive values at or above the threshold.
    A run shorter than the over count is forgotten at the first value below it; a
    complete run stays (and grows) until the editor takes it.

    Within a chunk the values are only kept and their peak taken; the runs are
    worked out at the chunk's end, value by value only when some value reached the
    threshold. Otherwise the first value of the chunk, below it, settles the count,
    as it would have sample by sample. */
template <typename V>
struct OverRunLanes
{
    using T = lanes::Traits<V>;

    V counter, threshold, countThreshold, peak;
    V* values; // room for a chunk's values, kept apart so the rest can live in registers
    int numValues = 0;

    OverRunLanes (V startCounter, double overThreshold, double overCountThreshold, V* chunkValues) noexcept
        : counter (startCounter),
          threshold (T::broadcast (overThreshold)),
          countThreshold (T::broadcast (overCountThreshold)),
          peak (T::broadcast (0.0)),
          values (chunkValues)
    {
    }

    void beginChunk() noexcept
    {
        numValues = 0;
        peak = T::broadcast (-1.0);
    }

    void add (V value) noexcept
    {
        values[numValues++] = value;
        peak = lanes::select (lanes::greater (value, peak), value, peak);
    }

    void endChunk() noexcept
    {
        using namespace lanes;
        const V zero = T::broadcast (0.0);

        if (numValues == 0)
            return;

        if (! anyLane (greaterOrEqual (peak, threshold)))
        {
            counter = select (less (counter, countThreshold), zero, counter);
            return;
        }

        for (int i = 0; i < numValues; ++i)
            counter = select (greaterOrEqual (values[i], threshold), counter + T::broadcast (1.0),
                              select (less (counter, countThreshold), zero, counter));
    }
};

/** The hold time in samples as the kernels use it: a raised hold value holds for
    at least the sample that raised it. Every positive length already does; only a
    length of zero or less, which needs a sample rate below 1e-40 Hz, is changed. */
inline double atLeastOneSample (double holdSamples) noexcept
{
    return holdSamples > 0.0 ? holdSamples : 1.0;
}

/** Advances one kernel alone over n input values through its one-lane form. */
template <template <typename> class KernelLanes, typename Kernel, typename Input, typename Settings>
void advanceAlone (Kernel& kernel, const Input* input, int n, const Settings& settings) noexcept
{
    Kernel* const self[1] = { &kernel };
    double overValues[maxChunkLength];
    KernelLanes<double> lane (self, settings, overValues);

    for (int start = 0; start < n; start += maxChunkLength)
    {
        const int count = n - start < maxChunkLength ? n - start : maxChunkLength;
        lane.beginChunk (count);

        for (int i = start; i < start + count; ++i)
            lane.step ((double) input[i]);

        lane.endChunk();
    }

    lane.store (self);
}
ZDK_KERNEL_END
