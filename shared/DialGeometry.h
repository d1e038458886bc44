#pragma once

namespace zdk
{
/** Where a needle meter lies on its face and how its needles turn: what the
    faces place their meters by and what the artwork draws the dial scales by,
    kept in one place so that the two never disagree. Plain numbers, in the
    meter component's own coordinates (the pivot may lie below it). */
struct DialGeometry
{
    int width, height;         // the needle meter component
    double pivotX, pivotY;
    double needleInner, needleOuter;
    double holdInner, holdOuter;
};

/** The VU dials of the stereo and single VU faces. */
inline constexpr DialGeometry vuDial { 250, 116, 128.0, 155.0, 3.0, 134.0, 121.0, 134.0 };

/** The two PPM dials of the stereo PPM face: meter B turns about a point one
    pixel further right in its own component than meter A. The single PPM face's
    one meter is laid out as meter A. */
inline constexpr DialGeometry ppmDialA { 250, 115, 126.0, 149.8, 3.0, 121.0, 108.0, 121.0 };
inline constexpr DialGeometry ppmDialB { 250, 115, 127.0, 149.8, 3.0, 121.0, 108.0, 121.0 };

/** Where the dials of the stereo faces lie: meter A, meter B. */
inline constexpr int stereoDialOriginX[2] = { 12, 277 };
inline constexpr int stereoDialOriginY = 16;

/** Where the one dial of the single-meter faces lies. */
inline constexpr int singleDialOriginX = 12;
inline constexpr int singleDialOriginY = 16;
} // namespace zdk
