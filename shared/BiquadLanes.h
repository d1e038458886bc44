#pragma once

#include "BiquadFilter.h"
#include "MeterLanes.h"

ZDK_KERNEL_BEGIN
/** The direct form I recursion of one or two BiquadFilters run side by side, one
    filter per lane: the same operations in the same order as
    BiquadFilter::tickBiquad, so each lane gives the filter's own bits.

    load() takes the coefficients, the history and the offset out of the filters,
    store() hands history and offset back; in between the filters must not be
    redesigned (their owner keeps retunes and blocks apart). */
template <typename V>
struct BiquadLanes
{
    static constexpr int size = lanes::Traits<V>::size;

    V b0, b1, b2, a1, a2;
    V x1, x2, y1, y1Offset, y2;
    V offset;

    void load (BiquadFilter* const* filters) noexcept
    {
        double values[11][size];

        for (int i = 0; i < size; ++i)
        {
            const auto r = filters[i]->getRecursion();
            const double v[] = { r.b0, r.b1, r.b2, r.a1, r.a2,
                                 r.state.x1, r.state.x2, r.state.y1, r.state.y1Offset, r.state.y2, r.offset };

            for (int k = 0; k < 11; ++k)
                values[k][i] = v[k];
        }

        using T = lanes::Traits<V>;
        b0 = T::make (values[0]); b1 = T::make (values[1]); b2 = T::make (values[2]);
        a1 = T::make (values[3]); a2 = T::make (values[4]);
        x1 = T::make (values[5]); x2 = T::make (values[6]); y1 = T::make (values[7]);
        y1Offset = T::make (values[8]); y2 = T::make (values[9]);
        offset = T::make (values[10]);
    }

    /** Hands the history back to the filters (one per lane). */
    void store (BiquadFilter* const* filters) const noexcept
    {
        using T = lanes::Traits<V>;

        for (int i = 0; i < size; ++i)
            filters[i]->setRecursionState ({ T::lane (x1, i), T::lane (x2, i), T::lane (y1, i), T::lane (y1Offset, i), T::lane (y2, i) },
                                           T::lane (offset, i));
    }

    /** One sample through every lane; the offset flips its sign first, as in tick(). */
    V step (V input) noexcept
    {
        offset = lanes::negate (offset);
        const V xo = input + offset;
        const V y = b0 * xo + b1 * x1 + b2 * x2 - a1 * y1Offset - a2 * y2;
        x2 = x1;
        x1 = xo;
        y2 = y1Offset;
        y1 = y;
        y1Offset = y + offset;
        return y;
    }
};
ZDK_KERNEL_END
