/*
 * Designs second-order filter coefficients from a sample rate, type, frequency, Q and gain in dB,
 * dividing them by the leading denominator term. The constructor and the Q, frequency and
 * sample-rate setters store their value and then call design, which rebuilds every coefficient.
 * getRecursion hands out the coefficients together with the state and the denormal offset, and
 * setRecursionState takes a state and offset back, so a caller can run the recursion and store its
 * result. An unusable rate becomes 44100 in the constructor and is ignored by setSampleRate.
 */
#include "BiquadFilter.h"

#include <cmath>

namespace zdk
{
namespace
{
    bool isUsableRate (double rate) noexcept
    {
        // NaN, infinities, zero and negative rates all fail.
        return std::isfinite (rate) && rate > 0.0;
    }

    // The exponent of the bandwidth warp per type: how late, approaching half the rate,
    // the widening of the bandwidth sets in.
    double warpExponent (FilterType type) noexcept
    {
        // A larger exponent keeps the warp term small for longer. At f / (k fs) = 0.5 it is
        // 0.5^2.8 ≈ 0.144 for the default types and 0.5^8 ≈ 0.0039 for the low-pass.
        switch (type)
        {
            case FilterType::HighPass:  return 6.0;
            case FilterType::LowShelf:  return 3.5;
            case FilterType::HighShelf: return 4.0;
            case FilterType::LowPass:   return 8.0;
            case FilterType::Peaking:
            case FilterType::BandPass:
            case FilterType::Notch:
            case FilterType::Bypass:
            case FilterType::DcBlocker:
            case FilterType::OnePoleLowPass:
            case FilterType::AllPass:
            default:                    return 2.8;
        }
    }
} // namespace

BiquadFilter::BiquadFilter (double rate, FilterType filterType, double freq, double quality, double gain) noexcept
    : sampleRate (isUsableRate (rate) ? rate : 44100.0),
      type (filterType),
      frequency (freq),
      q (quality),
      gainDb (gain)
{
    design();
}

void BiquadFilter::design() noexcept
{
    // Bypass and unknown types keep all six coefficients at 1. The one-pole types change only a0.
    a0 = a1 = a2 = b0 = b1 = b2 = 1.0;

    // The clamp rewrites the stored frequency. It also keeps f / (k fs) below 1: 0.499 / 0.5001 ≈
    // 0.998, so the warp denominator 1 - ratio^p stays positive.
    if (frequency > 0.499 * sampleRate)
        frequency = 0.499 * sampleRate;

    const double f = frequency;
    const double fs = sampleRate;
    const double w = 6.283185307179586 * f / fs;
    const double c = std::cos (w);
    const double s = std::sin (w);

    // The cookbook's bilinear designs cramp towards half the rate. The (f / (k fs))^p
    // term is negligible at low frequencies and widens the bandwidth the closer f gets
    // to fs / 2; p sets how late that begins.
    const double k = type == FilterType::LowPass ? 0.50001 : 0.5001;
    // Example: f 1000, fs 48000, p 2.8 gives a ratio of about 0.0417 and a warp term of about
    // 0.00014, so alpha is almost the plain s / 2q.
    const double alpha = s / (2.0 * q * (1.0 - std::pow (f / (k * fs), warpExponent (type))));

    // A is the square root of the linear gain: +6 dB gives A ≈ 1.41.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;

    switch (type)
    {
        case FilterType::HighPass:
        {
            const double n = 1.0 + alpha;
            // a0 keeps the undivided n while the other five are divided by it. getRecursion does
            // not pass a0 on.
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha) / n;
            b0 = (1.0 + c) / 2.0 / n;
            b1 = -(1.0 + c) / n;
            b2 = (1.0 + c) / 2.0 / n;
            break;
        }

        case FilterType::LowShelf:
        {
            const double n = (A + 1.0) + (A - 1.0) * c + twoRootAAlpha;
            a0 = n;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c) / n;
            a2 = ((A + 1.0) + (A - 1.0) * c - twoRootAAlpha) / n;
            b0 = A * ((A + 1.0) - (A - 1.0) * c + twoRootAAlpha) / n;
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / n;
            b2 = A * ((A + 1.0) - (A - 1.0) * c - twoRootAAlpha) / n;
            break;
        }

        case FilterType::Peaking:
        {
            const double n = 1.0 + alpha / A;
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha / A) / n;
            b0 = (1.0 + alpha * A) / n;
            b1 = -2.0 * c / n;
            b2 = (1.0 - alpha * A) / n;
            break;
        }

        case FilterType::BandPass:
        {
            const double n = 1.0 + alpha;
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha) / n;
            b0 = alpha / n;
            b1 = 0.0;
            b2 = -alpha / n;
            break;
        }

        case FilterType::Notch:
        {
            const double n = 1.0 + alpha;
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha) / n;
            b0 = 1.0 / n;
            b1 = -2.0 * c / n;
            b2 = 1.0 / n;
            break;
        }

        case FilterType::HighShelf:
        {
            const double n = (A + 1.0) - (A - 1.0) * c + twoRootAAlpha;
            a0 = n;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / n;
            a2 = ((A + 1.0) - (A - 1.0) * c - twoRootAAlpha) / n;
            b0 = A * ((A + 1.0) + (A - 1.0) * c + twoRootAAlpha) / n;
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / n;
            b2 = A * ((A + 1.0) + (A - 1.0) * c - twoRootAAlpha) / n;
            break;
        }

        case FilterType::LowPass:
        {
            const double n = 1.0 + alpha;
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha) / n;
            b0 = (1.0 - c) / 2.0 / n;
            b1 = (1.0 - c) / n;
            b2 = (1.0 - c) / 2.0 / n;

            // The ballistics low-passes settle on very small levels for a long time;
            // a larger offset keeps them well clear of the denormal range.
            denormalOffset = 1.0e-12;
            break;
        }

        case FilterType::AllPass:
        {
            // No warp: the all-pass has no bandwidth to keep, only a phase turn.
            const double plainAlpha = s / (2.0 * q);
            const double n = 1.0 + plainAlpha;
            a0 = n;
            a1 = -2.0 * c / n;
            a2 = (1.0 - plainAlpha) / n;
            b0 = (1.0 - plainAlpha) / n;
            b1 = -2.0 * c / n;
            // (1 + plainAlpha) / n, which is exactly 1.
            b2 = 1.0;
            break;
        }

        case FilterType::DcBlocker:
        case FilterType::OnePoleLowPass:
            // The pole that brings a step down to 0.005 of its size after 1 / f seconds.
            a0 = std::pow (0.005, f / fs);
            break;

        case FilterType::Bypass:
        default:
            break;
    }
}

BiquadFilter::Recursion BiquadFilter::getRecursion() const noexcept
{
    // Feed-forward first, then the two feedback terms, the state and the offset.
    return { b0, b1, b2, a1, a2, state, denormalOffset };
}

void BiquadFilter::setRecursionState (const State& newState, double offset) noexcept
{
    // This offset replaces whatever design set, including the low-pass's 1e-12.
    state = newState;
    denormalOffset = offset;
}

void BiquadFilter::setDenormalOffset (double offset) noexcept
{
    denormalOffset = offset;
}

void BiquadFilter::reset() noexcept
{
    // Only the state is cleared; the coefficients and the offset stay.
    state = {};
}

void BiquadFilter::setQ (double newQ) noexcept
{
    q = newQ;
    design();
}

void BiquadFilter::setFrequency (double newFrequency) noexcept
{
    frequency = newFrequency;
    design();
}

void BiquadFilter::setSampleRate (double newSampleRate) noexcept
{
    if (! isUsableRate (newSampleRate))
        return;

    sampleRate = newSampleRate;

    // Outside 20 kHz .. 200 kHz the limit here uses 44100. At 8000 Hz this leaves frequencies up
    // to 22005.9 alone, and design then clamps them to 3992 against the stored rate.
    const double r = (newSampleRate < 20000.0 || newSampleRate > 200000.0) ? 44100.0 : newSampleRate;

    if (frequency > 0.499 * r)
        frequency = 0.499 * r;

    design();
}
} // namespace zdk
