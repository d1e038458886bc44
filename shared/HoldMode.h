#pragma once

namespace zdk
{
/** What the hold needle does, derived from the Hold parameter x as the integer
    part of 2x + 0.5 (2x in single precision, the sum in double). */
enum class HoldMode
{
    off = 0,      // hidden
    infinity = 1, // shows the running maximum
    on = 2        // holds for the hold time, then falls
};

inline float holdModeForParameter (float x) noexcept
{
    const auto doubled = x * 2.0f;
    return (float) (int) (doubled + 0.5);
}

inline const char* holdModeText (float mode) noexcept
{
    return mode == 2.0f ? "On" : (mode == 1.0f ? "Infinity" : "Off");
}
} // namespace zdk
