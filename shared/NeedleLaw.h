#pragma once

#include <cmath>

namespace zdk
{
/** The VU needle law, shared by the needle meter, the dial artwork and the tests,
    so that a drawn scale mark and the needle pointing at it can never disagree.

    A value v (1.0 = 0 VU) is limited to [-0.05, 1.5]; d = v / 1.44, raised to the
    power 1.2 above zero (linear below); the angle in radians, measured
    anticlockwise from the positive x axis, is 2.3823744289722595 - 1.5882496193148399 d:
    136.5 degrees at v = 0, 77.75 degrees at v = 1 (0 VU), 45.5 degrees at v = 1.44. */
inline double vuNeedleAngle (double v) noexcept
{
    if (! (v >= -0.05))
        v = -0.05;
    if (v > 1.5)
        v = 1.5;

    double d = v / 1.44;
    if (v > 0.0)
        d = std::pow (d, 1.2);

    return 2.3823744289722595 - d * 1.5882496193148399;
}

/** The PPM needle law, shared by the PPM needle meters, their dial artwork and the
    tests. A value v (1.0 = the reference level) is limited to [0.16, 32] (not a
    number: 0.16); the angle in radians, anticlockwise from the positive x axis, is
    pi - 20 log10 (16 v) pi / 48, held between the stops pi/6 and 5 pi/6. Every dB
    turns the needle by 3.75 degrees: 149.38 degrees at 0.16, 89.69 degrees at 1,
    and from 6.25 up the needle rests on the 30-degree stop. */
inline double ppmNeedleAngle (double v) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    if (! (v >= 0.16))
        v = 0.16;
    if (v > 32.0)
        v = 32.0;

    const double angle = pi - 20.0 * std::log10 (16.0 * v) * pi / 48.0;

    if (angle < pi / 6.0)
        return pi / 6.0;
    if (angle > 5.0 * pi / 6.0)
        return 5.0 * pi / 6.0;
    return angle;
}

/** A point at radius r along a needle at the given angle, for a pivot at (px, py)
    in component coordinates (y grows downwards; the half pixel centres the line). */
struct NeedlePoint
{
    float x, y;
};

inline NeedlePoint needlePoint (double px, double py, double r, double angle) noexcept
{
    return { (float) (px + 0.5 + r * std::cos (angle)), (float) (py + 0.5 - r * std::sin (angle)) };
}
} // namespace zdk
