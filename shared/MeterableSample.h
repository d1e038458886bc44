#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace zdk
{
/** What reaches a meter from one input sample: silence for a sample that is not
    finite, and no more than +120 dBFS, so no meter value can ever become infinite
    and every meter recovers once the signal is sane again. The audio itself passes
    through untouched. */
inline float meterableSample (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;

    return juce::jlimit (-1.0e6f, 1.0e6f, x);
}
} // namespace zdk
