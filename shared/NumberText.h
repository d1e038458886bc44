#pragma once

#include <juce_core/juce_core.h>

namespace zdk
{
/** The "%.9g" text of a value, independent of the locale: nine significant digits,
    so a float widened to double reads back as exactly the same float. Used for the
    registry values and the plug-in state attributes (0.5 -> "0.5",
    0.222f -> "0.222000003", 1 -> "1"). */
juce::String formatG9 (double value);
} // namespace zdk
