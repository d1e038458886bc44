#pragma once

namespace zdk
{
/** Where a needle meter sits on its face and how its needles are laid out, for
    the face that builds the meter and for the artwork whose dial lies beneath
    it: one set of numbers, so the scale printed on the dial and the needle
    pointing at it can never drift apart.

    Bounds are in face coordinates; the pivot and the LED are in the meter
    component's own coordinates (the pivot lies below the component, so only the
    upper part of each needle is seen). */
struct NeedleMeterGeometry
{
    int x, y, width, height;
    float pivotX, pivotY;
    float needleInnerRadius, needleOuterRadius;
    float holdInnerRadius, holdOuterRadius;
};

/** The two meters of the stereo PPM face. Their pivots lie one pixel apart, each
    in its own component, and each dial is drawn around its own meter's pivot. */
constexpr NeedleMeterGeometry ppmStereoMeterA { 12, 16, 250, 115, 126.0f, 149.8f, 3.0f, 121.0f, 108.0f, 121.0f };
constexpr NeedleMeterGeometry ppmStereoMeterB { 277, 16, 250, 115, 127.0f, 149.8f, 3.0f, 121.0f, 108.0f, 121.0f };

/** The one meter of the single PPM face. */
constexpr NeedleMeterGeometry ppmSingleMeter { 12, 16, 250, 115, 126.0f, 149.8f, 3.0f, 121.0f, 108.0f, 121.0f };

/** The PPM over LED: a 20 x 20 frame drawn over the needles at this point of the
    meter component, top right of the dial. */
constexpr int ppmLedX = 210;
constexpr int ppmLedY = 14;
constexpr int ledSize = 20;
} // namespace zdk
