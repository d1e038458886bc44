/*
 * Checks a biquad filter against an independent cookbook design and against the ideal magnitudes
 * each filter type should have at DC, at its design frequency and at half the sample rate. It
 * first reads the response straight from the filter's stored coefficients, then measures real
 * gains by running signals through tick(). Parameterised suites sweep types, sample rates and
 * designs. Plain tests pin down other behaviour: how the frequency is limited when the rate
 * changes, how unusable rates are handled, how the alternating denormal offset flips, bypass,
 * all-pass, and copying and resetting state. Each test builds its own filters, so nothing carries
 * over from one case to the next.
 */
#include "BiquadFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using zdk::BiquadFilter;
using zdk::FilterType;

// Angular frequencies below are in radians per sample, so pi is half the sample rate.
constexpr double pi = 3.14159265358979323846;

// Gives readable text for test names and traces; enum values that are not listed fall through to
// "Unknown".
const char* nameOf (FilterType type)
{
    switch (type)
    {
        case FilterType::Bypass:         return "Bypass";
        case FilterType::HighPass:       return "HighPass";
        case FilterType::DcBlocker:      return "DcBlocker";
        case FilterType::LowShelf:       return "LowShelf";
        case FilterType::Peaking:        return "Peaking";
        case FilterType::BandPass:       return "BandPass";
        case FilterType::Notch:          return "Notch";
        case FilterType::HighShelf:      return "HighShelf";
        case FilterType::LowPass:        return "LowPass";
        case FilterType::OnePoleLowPass: return "OnePoleLowPass";
        case FilterType::AllPass:        return "AllPass";
        default:                         return "Unknown";
    }
}

// Compares object representations rather than values, so -0.0 and 0.0 count as different. Bypass
// output must match its input down to the sign of zero and the exact subnormal pattern.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

//==============================================================================
// An independent write-up of the Audio EQ Cookbook: raw, unnormalised coefficients
// (b0 b1 b2 a0 a1 a2) with the bandwidth widening near half the rate expressed as a
// reduced Q, the way a filter designer would state it.
struct Cookbook
{
    // Numerator coefficients b0 b1 b2, in the order they multiply z^0, z^-1 and z^-2.
    std::array<double, 3> b;
    // Denominator coefficients with a[0] left unnormalised; it cancels in response() because only
    // the ratio is used.
    std::array<double, 3> a;

    // Evaluates H(z) on the unit circle, with z^-1 written as polar(1, -omega). At omega 0 both z
    // terms are 1, so the result is sum(b) / sum(a).
    std::complex<double> response (double omega) const
    {
        const auto z1 = std::polar (1.0, -omega);
        const auto z2 = z1 * z1;
        return (b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2);
    }
};

double limitedFrequency (double f, double fs)
{
    return std::min (f, 0.499 * fs);
}

// Scales q by 1 - (f / edge)^exponent, so the factor is near 1 at low frequencies and falls as f
// nears the edge. Example: a high-pass at 15000 Hz and 44100 gives f / edge = 15000 / 22054.4 =
// 0.680. Its sixth power is 0.099, so q 0.5 becomes 0.4505. Callers pass a frequency already
// limited to 0.499 fs, which keeps the ratio below 1 and the factor positive.
double widenedQ (FilterType type, double f, double fs, double q)
{
    // Peaking, band-pass, notch and any unlisted type use this default exponent and edge.
    double exponent = 2.8;
    double edge = 0.5001 * fs;

    switch (type)
    {
        case FilterType::HighPass:  exponent = 6.0; break;
        case FilterType::LowShelf:  exponent = 3.5; break;
        case FilterType::HighShelf: exponent = 4.0; break;
        case FilterType::LowPass:   exponent = 8.0; edge = 0.50001 * fs; break;
        // All-pass is the one type whose Q is never reduced.
        case FilterType::AllPass:   return q;
        default: break;
    }

    return q * (1.0 - std::pow (f / edge, exponent));
}

// Builds raw coefficients from the limited frequency and the widened Q. The gain only enters
// through A, which matters for peaking and the shelves. Types without a case get an identity
// response.
Cookbook cookbook (FilterType type, double fs, double fRequested, double q, double gainDb)
{
    const double f = limitedFrequency (fRequested, fs);
    const double w0 = 2.0 * pi * f / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * widenedQ (type, f, fs, q));
    // A is the square root of the linear amplitude; for example 6 dB gives A = 10^0.15 = 1.413.
    const double A = std::pow (10.0, gainDb / 40.0);
    // The shelf term 2 * sqrt(A) * alpha, shared by both shelf formulas.
    const double sq = 2.0 * std::sqrt (A) * alpha;

    switch (type)
    {
        // At omega 0 the numerator sums to 2(1 - cw) and the denominator to 2 - 2cw, so the DC
        // gain is exactly 1.
        case FilterType::LowPass:   return { { (1 - cw) / 2, 1 - cw, (1 - cw) / 2 }, { 1 + alpha, -2 * cw, 1 - alpha } };
        case FilterType::HighPass:  return { { (1 + cw) / 2, -(1 + cw), (1 + cw) / 2 }, { 1 + alpha, -2 * cw, 1 - alpha } };
        // The numerator alpha - alpha sums to 0 at both omega 0 and omega pi, which gives the zero
        // DC and Nyquist gains physicalFacts expects.
        case FilterType::BandPass:  return { { alpha, 0, -alpha }, { 1 + alpha, -2 * cw, 1 - alpha } };
        case FilterType::Notch:     return { { 1, -2 * cw, 1 }, { 1 + alpha, -2 * cw, 1 - alpha } };
        case FilterType::AllPass:   return { { 1 - alpha, -2 * cw, 1 + alpha }, { 1 + alpha, -2 * cw, 1 - alpha } };
        case FilterType::Peaking:   return { { 1 + alpha * A, -2 * cw, 1 - alpha * A }, { 1 + alpha / A, -2 * cw, 1 - alpha / A } };
        case FilterType::LowShelf:
            return { { A * ((A + 1) - (A - 1) * cw + sq), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - sq) },
                     { (A + 1) + (A - 1) * cw + sq, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - sq } };
        case FilterType::HighShelf:
            return { { A * ((A + 1) + (A - 1) * cw + sq), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - sq) },
                     { (A + 1) - (A - 1) * cw + sq, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - sq } };
        default:
            // Bypass, DcBlocker and OnePoleLowPass fall here and get a flat response of 1.
            return { { 1, 0, 0 }, { 1, 0, 0 } };
    }
}

/** The response the filter's own normalised coefficients describe. */
std::complex<double> responseOf (const BiquadFilter& filter, double omega)
{
    // The denominator's leading term is fixed at 1. The comparison with Cookbook's ratio therefore
    // also checks that the filter stores its coefficients already divided by a0.
    const auto z1 = std::polar (1.0, -omega);
    const auto z2 = z1 * z1;
    return (filter.getB0() + filter.getB1() * z1 + filter.getB2() * z2)
         / (1.0 + filter.getA1() * z1 + filter.getA2() * z2);
}

//==============================================================================
// Measurements on signals run through tick().

/** Steady-state output of a constant input of 1. */
double measureDcGain (BiquadFilter& filter, int settle)
{
    // Keeps only the last output, which approaches H(1) once the transient has died away within
    // the settle samples. The absolute value ignores sign.
    double y = 0.0;
    for (int n = 0; n < settle; ++n)
        y = filter.tick (1.0);
    return std::abs (y);
}

/** Steady-state output amplitude for an input alternating +1, -1. */
double measureNyquistGain (BiquadFilter& filter, int settle)
{
    // The input is cos(pi n), so the last output's magnitude approaches |H(-1)|.
    double y = 0.0;
    for (int n = 0; n < settle; ++n)
        y = filter.tick ((n & 1) == 0 ? 1.0 : -1.0);
    return std::abs (y);
}

/** Steady-state amplitude for a unit sine, by a least-squares fit of a sine and a
    cosine at the input frequency, so the window need not hold whole periods. */
double measureSineGain (BiquadFilter& filter, double omega, int settle, int length)
{
    // The settle run continues the same sine that the window then uses, because n carries on from
    // settle without a phase jump.
    for (int n = 0; n < settle; ++n)
        filter.tick (std::sin (omega * n));

    // Sums for the normal equations of y ≈ p * sin + q * cos over the window.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;

    for (int n = settle; n < settle + length; ++n)
    {
        const double s = std::sin (omega * n);
        const double c = std::cos (omega * n);
        const double y = filter.tick (s);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }

    // Solves the 2x2 system [ss sc; sc cc][p q] = [ys yc] by Cramer's rule. The amplitude is the
    // length of (p, q), whatever the output's phase.
    const double det = ss * cc - sc * sc;
    const double inPhase = (ys * cc - yc * sc) / det;
    const double quadrature = (yc * ss - ys * sc) / det;
    return std::hypot (inPhase, quadrature);
}

//==============================================================================
struct Design
{
    // Requested frequency in Hz, before any limiting.
    double frequency;
    double q;
    // Gain in dB; only peaking and the shelves use it.
    double gainDb;
};

struct ResponseCase
{
    FilterType type;
    double sampleRate;
    Design design;
};

// Magnitudes at omega 0, at the limited design frequency, and at omega pi.
struct ThreePoints
{
    double dc, atF0, nyquist;
};

/** What the physics of each type says about its magnitude, without any cookbook
    algebra: pass and stop bands at the ends, and the gain at the design frequency
    (for the low- and high-pass this is their Q after the bandwidth widening). */
ThreePoints physicalFacts (const ResponseCase& c)
{
    const double f = limitedFrequency (c.design.frequency, c.sampleRate);
    // Linear amplitude: -12 dB gives 0.251, so a shelf at f0 expects sqrt(0.251) = 0.501, which is
    // half the gain in dB.
    const double amplitude = std::pow (10.0, c.design.gainDb / 20.0);

    switch (c.type)
    {
        // At f0 the low-pass and high-pass magnitude equals their Q after widening; the 15000 Hz
        // high-pass at 44100 expects 0.4505.
        case FilterType::LowPass:   return { 1.0, widenedQ (c.type, f, c.sampleRate, c.design.q), 0.0 };
        case FilterType::HighPass:  return { 0.0, widenedQ (c.type, f, c.sampleRate, c.design.q), 1.0 };
        case FilterType::BandPass:  return { 0.0, 1.0, 0.0 };
        case FilterType::Notch:     return { 1.0, 0.0, 1.0 };
        case FilterType::Peaking:   return { 1.0, amplitude, 1.0 };
        case FilterType::LowShelf:  return { amplitude, std::sqrt (amplitude), 1.0 };
        case FilterType::HighShelf: return { 1.0, std::sqrt (amplitude), amplitude };
        case FilterType::AllPass:   return { 1.0, 1.0, 1.0 };
        default:                    return { 1.0, 1.0, 1.0 };
    }
}

// Builds 8 types × 3 rates × 3 designs = 72 cases. Each design fixes frequency, q and gain
// together. All requested frequencies lie below 0.499 of every rate, so the limiting leaves them
// unchanged.
std::vector<ResponseCase> responseCases()
{
    const FilterType types[] = { FilterType::HighPass, FilterType::LowShelf, FilterType::Peaking, FilterType::BandPass,
                                 FilterType::Notch, FilterType::HighShelf, FilterType::LowPass, FilterType::AllPass };
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const Design designs[] = { { 40.0, 0.707, 6.0 }, { 1000.0, 2.5, -12.0 }, { 15000.0, 0.5, 9.0 } };

    std::vector<ResponseCase> cases;
    for (auto type : types)
        for (auto rate : rates)
            for (auto design : designs)
                cases.push_back ({ type, rate, design });
    return cases;
}

// An empty fixture; it only supplies GetParam().
class BiquadResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (BiquadResponse, CoefficientsMatchTheCookbookAndThePhysics)
{
    const auto& c = GetParam();
    const BiquadFilter filter (c.sampleRate, c.type, c.design.frequency, c.design.q, c.design.gainDb);
    const auto reference = cookbook (c.type, c.sampleRate, c.design.frequency, c.design.q, c.design.gainDb);

    // Uses the limited frequency, the same value the filter designs with.
    const double w0 = 2.0 * pi * limitedFrequency (c.design.frequency, c.sampleRate) / c.sampleRate;
    // The fourth point is capped at 0.95 pi: for 15000 Hz at 44100, w0 = 2.137 and 3 * w0 = 6.41
    // would pass half the rate.
    const double omegas[] = { 0.0, w0 / 3.0, w0, std::min (3.0 * w0, 0.95 * pi), pi };

    for (double omega : omegas)
    {
        SCOPED_TRACE ("omega " + std::to_string (omega));
        const double expected = std::abs (reference.response (omega));
        // The tolerance is relative above magnitude 1 and absolute below it, so the near-zero
        // stop-band values are compared absolutely.
        EXPECT_NEAR (std::abs (responseOf (filter, omega)), expected, 1.0e-9 * std::max (1.0, expected));
    }

    const auto facts = physicalFacts (c);
    EXPECT_NEAR (std::abs (responseOf (filter, 0.0)), facts.dc, 1.0e-9 * std::max (1.0, facts.dc));
    EXPECT_NEAR (std::abs (responseOf (filter, w0)), facts.atF0, 1.0e-9 * std::max (1.0, facts.atF0));
    EXPECT_NEAR (std::abs (responseOf (filter, pi)), facts.nyquist, 1.0e-9 * std::max (1.0, facts.nyquist));
}

// Runs one second of settling at each rate, then fits over a quarter second; at 48000 that is
// 48000 and 12000 samples.
TEST_P (BiquadResponse, SignalsThroughTickHaveTheDesignedGain)
{
    const auto& c = GetParam();
    const auto facts = physicalFacts (c);
    const auto reference = cookbook (c.type, c.sampleRate, c.design.frequency, c.design.q, c.design.gainDb);
    const double w0 = 2.0 * pi * limitedFrequency (c.design.frequency, c.sampleRate) / c.sampleRate;
    const int settle = (int) c.sampleRate;
    const int window = (int) c.sampleRate / 4;

    // Every measurement gets its own filter in its rest state, because tick() changes the history
    // and the offset phase.
    auto fresh = [&c] { return BiquadFilter (c.sampleRate, c.type, c.design.frequency, c.design.q, c.design.gainDb); };

    auto dcFilter = fresh();
    auto sineFilter = fresh();
    auto nyquistFilter = fresh();
    const ThreePoints measured { measureDcGain (dcFilter, settle),
                                 measureSineGain (sineFilter, w0, settle, window),
                                 measureNyquistGain (nyquistFilter, settle) };

    const ThreePoints expected { std::abs (reference.response (0.0)),
                                 std::abs (reference.response (w0)),
                                 std::abs (reference.response (pi)) };

    // Signals pass through the recursion with its denormal offset and a finite transient, so they
    // are held to 1e-7 rather than the 1e-9 used for coefficient responses.
    EXPECT_NEAR (measured.dc, expected.dc, 1.0e-7 * std::max (1.0, expected.dc));
    EXPECT_NEAR (measured.atF0, expected.atF0, 1.0e-7 * std::max (1.0, expected.atF0));
    EXPECT_NEAR (measured.nyquist, expected.nyquist, 1.0e-7 * std::max (1.0, expected.nyquist));

    EXPECT_NEAR (measured.dc, facts.dc, 1.0e-7 * std::max (1.0, facts.dc));
    EXPECT_NEAR (measured.atF0, facts.atF0, 1.0e-7 * std::max (1.0, facts.atF0));
    EXPECT_NEAR (measured.nyquist, facts.nyquist, 1.0e-7 * std::max (1.0, facts.nyquist));

    // Stores the measured gains, with f0 also in dB, as a test property in the test report.
    char text[160];
    std::snprintf (text, sizeof (text), "dc %.9g f0 %.9g nyquist %.9g (f0 %.9g dB)",
                   measured.dc, measured.atF0, measured.nyquist, 20.0 * std::log10 (measured.atF0));
    RecordProperty ("measured", text);
}

// Names look like LowPass_44100_40Hz. Each type, rate and design frequency is distinct, so the
// names stay unique after the int casts.
INSTANTIATE_TEST_SUITE_P (BiquadTypes, BiquadResponse, ::testing::ValuesIn (responseCases()),
                          [] (const ::testing::TestParamInfo<ResponseCase>& testInfo)
                          {
                              const auto& c = testInfo.param;
                              return std::string (nameOf (c.type)) + "_" + std::to_string ((int) c.sampleRate)
                                   + "_" + std::to_string ((int) c.design.frequency) + "Hz";
                          });

//==============================================================================
struct OnePoleCase
{
    FilterType type;
    double sampleRate;
    // Sets the period: the step is judged after fs / f samples.
    double frequency;
};

class OnePoleStep : public ::testing::TestWithParam<OnePoleCase>
{
};

// After 1/f seconds only 0.005 of a step is left: the DC blocker's output has fallen
// to 0.005 of the step, the smoother is within 0.005 of it. The cases keep fs / f whole.
TEST_P (OnePoleStep, LeavesFiveThousandthsOfTheStepAfterOnePeriod)
{
    const auto& c = GetParam();
    BiquadFilter filter (c.sampleRate, c.type, c.frequency, 0.707, 0.0);
    // Rounding protects against a quotient such as 4799.9999 being truncated; the cases give
    // 11025, 4800 and 960 samples.
    const int period = (int) std::lround (c.sampleRate / c.frequency);
    // Outputs are divided by step, so the 0.005 checks are ratios.
    const double step = 0.8;

    // Holds period + 1 outputs, with indices 0 to period.
    std::vector<double> out;
    for (int n = 0; n <= period; ++n)
        out.push_back (filter.tick (step));

    if (c.type == FilterType::DcBlocker)
    {
        // The step passes at once, then decays over one period.
        EXPECT_NEAR (out[0], step, 1.0e-12);
        EXPECT_NEAR (out[(size_t) period] / step, 0.005, 1.0e-9);
        // Checking the sample just before ensures that 0.005 is first reached at exactly one
        // period.
        EXPECT_GT (out[(size_t) period - 1] / step, 0.005);

        for (int n = 1; n <= period; ++n)
            ASSERT_LT (out[(size_t) n], out[(size_t) n - 1]) << "at sample " << n;
    }
    else
    {
        // What is left of the step after `period` samples have entered the recursion.
        EXPECT_NEAR ((step - out[(size_t) period - 1]) / step, 0.005, 1.0e-9);
        // The smoother's residual is read one sample earlier than the blocker's, and its sample
        // before that must still be above 0.005.
        EXPECT_GT ((step - out[(size_t) period - 2]) / step, 0.005);

        for (int n = 1; n <= period; ++n)
            ASSERT_GT (out[(size_t) n], out[(size_t) n - 1]) << "at sample " << n;
    }
}

// Six cases; type and rate alone make each name unique.
INSTANTIATE_TEST_SUITE_P (BiquadOnePoles, OnePoleStep,
                          ::testing::Values (OnePoleCase { FilterType::DcBlocker, 44100.0, 4.0 },
                                             OnePoleCase { FilterType::DcBlocker, 48000.0, 10.0 },
                                             OnePoleCase { FilterType::DcBlocker, 96000.0, 100.0 },
                                             OnePoleCase { FilterType::OnePoleLowPass, 44100.0, 4.0 },
                                             OnePoleCase { FilterType::OnePoleLowPass, 48000.0, 10.0 },
                                             OnePoleCase { FilterType::OnePoleLowPass, 96000.0, 100.0 }),
                          [] (const ::testing::TestParamInfo<OnePoleCase>& testInfo)
                          {
                              return std::string (nameOf (testInfo.param.type)) + "_" + std::to_string ((int) testInfo.param.sampleRate);
                          });

//==============================================================================
TEST (BiquadFrequencyLimit, LoweredFrequencyStaysLowered)
{
    BiquadFilter filter (44100.0, FilterType::HighPass, 30000.0, 0.707, 0.0);
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 0.499 * 44100.0);

    // A higher rate has room for the old 30 kHz, but the lowered value is what is kept.
    filter.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 0.499 * 44100.0);
    EXPECT_EQ (filter.getSampleRate(), 96000.0);

    filter.setFrequency (60000.0);
    // Now limited against the new rate: 0.499 * 96000 = 47904 Hz.
    EXPECT_DOUBLE_EQ (filter.getFrequency(), 0.499 * 96000.0);

    // The design at the limit is the one a filter built at the limit gets.
    const BiquadFilter atLimit (96000.0, FilterType::HighPass, 0.499 * 96000.0, 0.707, 0.0);
    EXPECT_DOUBLE_EQ (filter.getB0(), atLimit.getB0());
    EXPECT_DOUBLE_EQ (filter.getA1(), atLimit.getA1());
    EXPECT_DOUBLE_EQ (filter.getA2(), atLimit.getA2());
}

struct RateChange
{
    double startRate, startFrequency, newRate, expectedFrequency;
};

// The table expects a rate above the usual range to limit against 0.499 * 44100, so 250000 keeps
// 22005.9 Hz rather than 40000. The rate 200000 keeps 40000. Rates below the range end at 0.499 of
// the new rate. Coefficients after the change must match a filter built directly at that rate and
// frequency.
TEST (BiquadSampleRate, RatesOutsideTheUsualRangeLimitAgainst44100)
{
    const RateChange cases[] = {
        { 48000.0, 20000.0, 8000.0, 0.499 * 8000.0 },     // 3992 Hz
        { 48000.0, 23000.0, 8000.0, 0.499 * 8000.0 },     // via 22005.9 Hz
        { 96000.0, 40000.0, 250000.0, 0.499 * 44100.0 },  // 22005.9 Hz though 250 kHz would allow more
        { 96000.0, 40000.0, 19999.0, 0.499 * 19999.0 },
        { 48000.0, 1000.0, 8000.0, 1000.0 },
        { 96000.0, 40000.0, 200000.0, 40000.0 },          // the range's ends are inside it
        { 96000.0, 30000.0, 20000.0, 0.499 * 20000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.startFrequency) + " Hz, " + std::to_string (c.startRate) + " -> " + std::to_string (c.newRate));
        BiquadFilter filter (c.startRate, FilterType::LowPass, c.startFrequency, 0.707, 0.0);
        filter.setSampleRate (c.newRate);

        EXPECT_EQ (filter.getSampleRate(), c.newRate);
        EXPECT_NEAR (filter.getFrequency(), c.expectedFrequency, 1.0e-9);

        const BiquadFilter direct (c.newRate, FilterType::LowPass, c.expectedFrequency, 0.707, 0.0);
        EXPECT_NEAR (filter.getB0(), direct.getB0(), 1.0e-12);
        EXPECT_NEAR (filter.getA1(), direct.getA1(), 1.0e-12);
        EXPECT_NEAR (filter.getA2(), direct.getA2(), 1.0e-12);
    }
}

// NaN, both infinities, both zeros and a negative rate.
const double unusableRates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), 0.0, -0.0, -48000.0 };

TEST (BiquadSampleRate, UnusableRatesChangeNothing)
{
    for (double rate : unusableRates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        // Five ticks put non-zero values in the history and flip the offset, so an unchanged state
        // is a real check.
        BiquadFilter filter (48000.0, FilterType::Peaking, 1000.0, 1.5, 4.0);
        for (int n = 0; n < 5; ++n)
            filter.tick (0.25 * n);

        // A full copy made before the call, for comparing every getter exactly.
        const BiquadFilter before = filter;
        filter.setSampleRate (rate);

        EXPECT_EQ (filter.getSampleRate(), before.getSampleRate());
        EXPECT_EQ (filter.getFrequency(), before.getFrequency());
        EXPECT_EQ (filter.getDenormalOffset(), before.getDenormalOffset());
        EXPECT_EQ (filter.getA0(), before.getA0());
        EXPECT_EQ (filter.getA1(), before.getA1());
        EXPECT_EQ (filter.getA2(), before.getA2());
        EXPECT_EQ (filter.getB0(), before.getB0());
        EXPECT_EQ (filter.getB1(), before.getB1());
        EXPECT_EQ (filter.getB2(), before.getB2());
        EXPECT_EQ (filter.getState().x1, before.getState().x1);
        EXPECT_EQ (filter.getState().y1Offset, before.getState().y1Offset);
    }
}

TEST (BiquadSampleRate, ConstructorTreatsUnusableRatesAs44100)
{
    // The reference is built at 44100 with the same design.
    const BiquadFilter reference (44100.0, FilterType::HighPass, 4.0, 0.5, 0.0);

    for (double rate : unusableRates)
    {
        SCOPED_TRACE ("rate " + std::to_string (rate));
        BiquadFilter filter (rate, FilterType::HighPass, 4.0, 0.5, 0.0);

        EXPECT_EQ (filter.getSampleRate(), 44100.0);
        // The 4 Hz frequency is far below any limit, so it stays as given.
        EXPECT_EQ (filter.getFrequency(), 4.0);
        EXPECT_EQ (filter.getB0(), reference.getB0());
        EXPECT_EQ (filter.getA1(), reference.getA1());
        EXPECT_EQ (filter.getA2(), reference.getA2());

        // With an unusable rate replaced, the recursion must keep giving finite output.
        for (int n = 0; n < 100; ++n)
            ASSERT_TRUE (std::isfinite (filter.tick (std::sin (0.1 * n))));
    }
}

//==============================================================================
TEST (BiquadDenormals, InputHighPassOnSilenceSettlesOnATinyAlternatingOutput)
{
    const double fs = 44100.0, f = 4.0, q = 0.5;
    BiquadFilter filter (fs, FilterType::HighPass, f, q, 0.0);

    // On silence only the alternating offset drives the filter. It enters both through
    // the input (where the high-pass passes it unchanged, gain 1 at half the rate) and
    // through the fed-back output; what comes out is the offset times N / (2 (1 + cos w)),
    // about a quarter of 1e-14 for a 4 Hz corner.
    const double w = 2.0 * pi * f / fs;
    const double alpha = std::sin (w) / (2.0 * widenedQ (FilterType::HighPass, f, fs, q));
    // 1.0e-14 is the high-pass offset read in the next test, and 1 + alpha is the cookbook a0.
    // With w = 5.7e-4, cos w is near 1, which gives 1e-14 * 1.00057 / 4 = 2.501e-15.
    const double expectedMagnitude = 1.0e-14 * (1.0 + alpha) / (2.0 * (1.0 + std::cos (w)));
    EXPECT_NEAR (expectedMagnitude, 2.5e-15, 0.01e-15);

    // Runs ten seconds of silence and checks the steady state after the first second.
    const int total = 10 * (int) fs;
    const int start = (int) fs;
    double previous = 0.0;

    for (int n = 0; n < total; ++n)
    {
        const double y = filter.tick (0.0);
        // Every output and the stored offset-carrying output must stay out of the subnormal range.
        ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << "at sample " << n;
        ASSERT_NE (std::fpclassify (filter.getState().y1Offset), FP_SUBNORMAL) << "at sample " << n;

        if (n >= start)
        {
            ASSERT_NEAR (std::abs (y), expectedMagnitude, 1.0e-3 * expectedMagnitude) << "at sample " << n;
            // A negative product of successive outputs means the sign alternates on every sample.
            ASSERT_LT (y * previous, 0.0) << "at sample " << n;
        }

        previous = y;
    }
}

TEST (BiquadDenormals, OffsetSignFlipsEverySampleStartingNegative)
{
    BiquadFilter lowPass (44100.0, FilterType::LowPass, 10.0, 0.707, 0.0);
    // The low-pass starts with offset 1e-12.
    EXPECT_EQ (lowPass.getDenormalOffset(), 1.0e-12);

    // On silence the stored input is the offset its sample used.
    lowPass.tick (0.0);
    EXPECT_EQ (lowPass.getState().x1, -1.0e-12);
    EXPECT_EQ (lowPass.getDenormalOffset(), -1.0e-12);

    // The second tick uses +1e-12 and shifts the first value into x2.
    lowPass.tick (0.0);
    EXPECT_EQ (lowPass.getState().x1, 1.0e-12);
    EXPECT_EQ (lowPass.getState().x2, -1.0e-12);

    // For a low-pass, tickBiquad also flips and stores the offset, unlike bypass.
    lowPass.tickBiquad (0.0);
    EXPECT_EQ (lowPass.getState().x1, -1.0e-12);

    // Designing a low-pass sets the offset positive again, whatever its sign was.
    lowPass.setFrequency (20.0);
    // The offset was -1e-12 here, so the redesign really resets the sign.
    EXPECT_EQ (lowPass.getDenormalOffset(), 1.0e-12);
    lowPass.tick (0.0);
    EXPECT_EQ (lowPass.getState().x1, -1.0e-12);

    // Other types keep the construction value.
    BiquadFilter highPass (44100.0, FilterType::HighPass, 4.0, 0.5, 0.0);
    // The high-pass offset is 1e-14, and setQ leaves its current sign alone.
    EXPECT_EQ (highPass.getDenormalOffset(), 1.0e-14);
    highPass.tick (0.0);
    highPass.setQ (0.7);
    EXPECT_EQ (highPass.getDenormalOffset(), -1.0e-14);
}

//==============================================================================
TEST (BiquadBypass, TickPassesInputBitExactAndFlipsTheOffset)
{
    // Covers negative zero, a subnormal, huge finite values and infinity, all of which must come
    // back bit for bit.
    const double inputs[] = { 0.3, -1.0, -0.0, 4.9e-320, 1.0e300, -std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity() };

    BiquadFilter filter (48000.0, FilterType::Bypass, 1000.0, 0.707, 0.0);
    double offset = filter.getDenormalOffset();

    for (double x : inputs)
    {
        SCOPED_TRACE ("input " + std::to_string (x));
        EXPECT_TRUE (sameBits (filter.tick (x), x));
        // tick() on bypass still flips the offset once per sample.
        EXPECT_EQ (filter.getDenormalOffset(), -offset);
        offset = filter.getDenormalOffset();

        // tickBiquad on bypass returns the input, leaves the offset where it is and never writes
        // history.
        EXPECT_TRUE (sameBits (filter.tickBiquad (x), x));
        EXPECT_EQ (filter.getDenormalOffset(), offset);
        EXPECT_EQ (filter.getState().x1, 0.0);
        EXPECT_EQ (filter.getState().y1, 0.0);
    }
}

// The type cast from 11 falls through nameOf to "Unknown". It still gets all six coefficients at
// 1, as bypass does, even with 6 dB gain.
TEST (BiquadBypass, TypesWithoutAFormulaKeepUnitCoefficients)
{
    for (auto type : { FilterType::Bypass, static_cast<FilterType> (11) })
    {
        SCOPED_TRACE (nameOf (type));
        const BiquadFilter filter (48000.0, type, 1000.0, 0.707, 6.0);
        for (double coefficient : { filter.getA0(), filter.getA1(), filter.getA2(), filter.getB0(), filter.getB1(), filter.getB2() })
            EXPECT_EQ (coefficient, 1.0);
    }
}

// Covers 36 designs, including 21000 Hz at 44100, just under the 22005.9 limit. The response is
// sampled at 65 evenly spaced points from 0 to pi inclusive.
TEST (BiquadAllPass, B2IsExactlyOneAndTheGainIsOneEverywhere)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (double f : { 30.0, 1000.0, 12000.0, 21000.0 })
        {
            for (double q : { 0.3, 0.707, 4.0 })
            {
                SCOPED_TRACE (std::to_string (fs) + " " + std::to_string (f) + " " + std::to_string (q));
                const BiquadFilter filter (fs, FilterType::AllPass, f, q, 0.0);
                // The raw b2 equals the raw a0 (both 1 + alpha), so dividing by a0 gives exactly
                // 1.
                EXPECT_EQ (filter.getB2(), 1.0);

                for (int i = 0; i <= 64; ++i)
                    ASSERT_NEAR (std::abs (responseOf (filter, pi * i / 64.0)), 1.0, 1.0e-12);
            }
        }
    }
}

//==============================================================================
TEST (BiquadState, CopyingTheStateCarriesTheWholeHistoryAndNothingElse)
{
    // fast and twin share a design; slow differs only in frequency.
    BiquadFilter fast (48000.0, FilterType::LowPass, 20.0, 0.707, 0.0);
    BiquadFilter slow (48000.0, FilterType::LowPass, 2.0, 0.707, 0.0);
    BiquadFilter twin (48000.0, FilterType::LowPass, 20.0, 0.707, 0.0);

    for (int n = 0; n < 7; ++n)
        fast.tickBiquad (std::sin (0.3 * n));
    // fast ends with 8 tickBiquad calls, an even number of offset flips, and twin has had none.
    fast.tickBiquad (0.5);
    twin.copyStateFrom (fast);
    slow.copyStateFrom (fast);

    const auto& from = fast.getState();
    const auto& to = slow.getState();
    EXPECT_EQ (to.x1, from.x1);
    EXPECT_EQ (to.x2, from.x2);
    EXPECT_EQ (to.y1, from.y1);
    EXPECT_EQ (to.y1Offset, from.y1Offset);
    EXPECT_EQ (to.y2, from.y2);
    // copyStateFrom moves the five history values only; the frequency, offset and coefficients
    // stay slow's own.
    EXPECT_EQ (slow.getFrequency(), 2.0);
    EXPECT_EQ (slow.getDenormalOffset(), 1.0e-12);
    EXPECT_NE (slow.getB0(), fast.getB0());

    // With the same coefficients and the same offset phase (both have flipped an even
    // number of times), a copied history continues exactly like the original.
    ASSERT_EQ (twin.getDenormalOffset(), fast.getDenormalOffset());
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (twin.tickBiquad (0.1 * n), fast.tickBiquad (0.1 * n)) << "at sample " << n;
}

TEST (BiquadState, ResetClearsHistoryOnlyAndRedesignKeepsIt)
{
    // Ten ticks change both the history and the offset phase before anything is checked.
    BiquadFilter filter (44100.0, FilterType::Peaking, 2000.0, 1.0, 6.0);
    for (int n = 0; n < 10; ++n)
        filter.tick (std::sin (0.2 * n));

    const double b0 = filter.getB0();
    const double offset = filter.getDenormalOffset();
    const auto history = filter.getState();

    // Redesigning at the same frequency must leave the history untouched.
    filter.setFrequency (2000.0);
    EXPECT_EQ (filter.getState().y1Offset, history.y1Offset);
    EXPECT_EQ (filter.getState().x2, history.x2);

    // reset zeroes all five history fields but keeps coefficients, offset phase and frequency.
    filter.reset();
    EXPECT_EQ (filter.getState().x1, 0.0);
    EXPECT_EQ (filter.getState().x2, 0.0);
    EXPECT_EQ (filter.getState().y1, 0.0);
    EXPECT_EQ (filter.getState().y1Offset, 0.0);
    EXPECT_EQ (filter.getState().y2, 0.0);
    EXPECT_EQ (filter.getB0(), b0);
    EXPECT_EQ (filter.getDenormalOffset(), offset);
    EXPECT_EQ (filter.getFrequency(), 2000.0);
}

// Both filters start from the same construction, and exact equality over 200 samples also requires
// tick and tickBiquad to flip the offset the same way.
TEST (BiquadState, TickBiquadRunsTheSameRecursionAsTickForSecondOrderTypes)
{
    for (auto type : { FilterType::HighPass, FilterType::Peaking, FilterType::LowPass, FilterType::AllPass })
    {
        SCOPED_TRACE (nameOf (type));
        BiquadFilter a (48000.0, type, 500.0, 0.9, 3.0);
        BiquadFilter b (48000.0, type, 500.0, 0.9, 3.0);
        for (int n = 0; n < 200; ++n)
            ASSERT_EQ (a.tick (std::sin (0.05 * n)), b.tickBiquad (std::sin (0.05 * n))) << "at sample " << n;
    }
}
} // namespace
