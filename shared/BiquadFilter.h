#pragma once

namespace zdk
{
/** The rate a processor's filters, and every value an instance derives with its
    rate, are built for until the host prepares it. */
inline constexpr double constructionRate = 44100.0;

/** The kinds of filter a BiquadFilter can be; the values are stored as ints. */
enum class FilterType : int
{
    Bypass = 0,
    HighPass = 1,
    DcBlocker = 2,
    LowShelf = 3,
    Peaking = 4,
    BandPass = 5,
    Notch = 6,
    HighShelf = 7,
    LowPass = 8,
    OnePoleLowPass = 9,
    AllPass = 10
};

/** The one filter class of the meters: a second-order section in direct form I (or a
    one-pole recursion for the DC blocker and the one-pole smoother), in double precision.

    Every input runs through a 4 Hz high-pass of this class before rectification, and the
    VU ballistics are built from pairs of low-passes that share one history: after each
    sample the owner copies the State of one filter into the other.

    A tiny offset whose sign flips on every sample rides along in the signal and in the
    fed-back output, so the recursion never decays into denormal numbers on silence (they
    are very slow on x86). Its magnitude is 1e-14, or 1e-12 once a LowPass is designed.

    The filter allocates nothing and has no lock. design() and the setters must not run
    while another thread is inside tick() or tickBiquad() of the same filter; keeping the
    two apart is the owner's job.
*/
class BiquadFilter
{
public:
    /** The filter's whole history. The last two inputs and the fed-back outputs carry the
        offset of their sample; y1 is the last output exactly as it was returned. */
    struct State
    {
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y1Offset = 0.0;
        double y2 = 0.0;
    };

    /** A rate that is not a positive finite number is replaced by 44100, so a filter
        built before the host told us its rate is still a working filter. */
    BiquadFilter (double sampleRate, FilterType type, double frequency, double q, double gainDb) noexcept;

    /** Recomputes the coefficients from the stored parameters. A frequency above
        0.499 x the rate is lowered to that, and the lowered value is kept. */
    void design() noexcept;

    /** Processes one sample with the form of the filter's type. */
    double tick (double input) noexcept
    {
        denormalOffset = -denormalOffset;

        switch (type)
        {
            case FilterType::Bypass:
                return input;

            case FilterType::DcBlocker:
            {
                const double xo = input + denormalOffset;
                const double y = (xo - state.x1) * a1 + a0 * state.y1;
                state.x1 = xo;
                state.y1 = y;
                return y;
            }

            case FilterType::OnePoleLowPass:
            {
                const double xo = input + denormalOffset;
                const double y = (state.y1 - xo) * a0 + xo;
                state.y1 = y;
                return y;
            }

            case FilterType::HighPass:
            case FilterType::LowShelf:
            case FilterType::Peaking:
            case FilterType::BandPass:
            case FilterType::Notch:
            case FilterType::HighShelf:
            case FilterType::LowPass:
            case FilterType::AllPass:
            default:
                return directFormOne (input + denormalOffset);
        }
    }

    /** Processes one sample with the second-order recursion whatever the type (the
        ballistics low-passes use this). A Bypass filter returns the input and changes
        nothing, not even the offset's sign. */
    double tickBiquad (double input) noexcept
    {
        if (type == FilterType::Bypass)
            return input;

        denormalOffset = -denormalOffset;
        return directFormOne (input + denormalOffset);
    }

    /** Clears the history. Coefficients, parameters and the offset stay as they are. */
    void reset() noexcept;

    void setQ (double newQ) noexcept;
    void setFrequency (double newFrequency) noexcept;

    /** Stores the rate and redesigns. For a rate outside 20 kHz..200 kHz the frequency is
        first limited against 44.1 kHz; a rate that is not a positive finite number is
        ignored altogether, since designing for it would fill the filter with NaNs. */
    void setSampleRate (double newSampleRate) noexcept;

    //==============================================================================
    const State& getState() const noexcept                  { return state; }
    void setState (const State& newState) noexcept          { state = newState; }
    void copyStateFrom (const BiquadFilter& other) noexcept { state = other.state; }

    double getSampleRate() const noexcept     { return sampleRate; }
    FilterType getType() const noexcept       { return type; }
    double getFrequency() const noexcept      { return frequency; }
    double getQ() const noexcept              { return q; }
    double getGainDb() const noexcept         { return gainDb; }
    double getDenormalOffset() const noexcept { return denormalOffset; }

    //==============================================================================
    /** What the recursion of tickBiquad() runs on, for kernels that run it themselves
        (several filters side by side, or two coefficient sets on one history): they
        take it out, flip the offset as tick() would, and hand back the history and
        where the offset's sign ended, so the filter continues from there. These are
        compiled out of line on purpose: the kernels are built once per
        instruction-set level, and must share no inline code with the rest. */
    struct Recursion
    {
        double b0, b1, b2, a1, a2;
        State state;
        double offset;
    };

    Recursion getRecursion() const noexcept;
    void setRecursionState (const State& newState, double offset) noexcept;
    void setDenormalOffset (double offset) noexcept;

    /** For the second-order types the normaliser of the design (not used when
        processing); for the one-pole types the pole. */
    double getA0() const noexcept { return a0; }
    double getA1() const noexcept { return a1; }
    double getA2() const noexcept { return a2; }
    double getB0() const noexcept { return b0; }
    double getB1() const noexcept { return b1; }
    double getB2() const noexcept { return b2; }

private:
    double directFormOne (double xo) noexcept
    {
        const double y = b0 * xo + b1 * state.x1 + b2 * state.x2 - a1 * state.y1Offset - a2 * state.y2;
        state.x2 = state.x1;
        state.x1 = xo;
        state.y2 = state.y1Offset;
        state.y1 = y;
        state.y1Offset = y + denormalOffset;
        return y;
    }

    double sampleRate;
    FilterType type;
    double frequency;
    double q;
    double gainDb;
    double denormalOffset = 1.0e-14;
    double a0 = 1.0, a1 = 1.0, a2 = 1.0;
    double b0 = 1.0, b1 = 1.0, b2 = 1.0;
    State state;
};
} // namespace zdk
