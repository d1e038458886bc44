#pragma once

#include <juce_core/juce_core.h>

namespace zdk::registry
{
/** Per-user settings store addressed like the Windows registry: a path is the key
    path, a backslash and the value name, e.g.
    "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO\\vuType".

    On Windows these calls go to juce::WindowsRegistry. Elsewhere the values live in
    files below the user's configuration folder (see storeRoot), one file per value,
    each replaced atomically, so other processes and other plug-in libraries never
    see a half-written value. Key and value names are case-insensitive. Nothing is
    cached between calls and nothing throws. */

/** The text of a string value, the signed decimal text of a 32-bit number value,
    or defaultValue when the key or value is missing or holds any other type. */
juce::String getValue (const juce::String& path, const juce::String& defaultValue);

/** Stores a string value, creating the key when it is missing. Returns false
    when the value could not be written; callers are free to ignore that. */
bool setValue (const juce::String& path, const juce::String& value);

/** Stores a 32-bit number value (REG_DWORD), creating the key when it is missing. */
bool setValue (const juce::String& path, juce::uint32 value);

/** Removes a value; true when it no longer exists afterwards. */
bool deleteValue (const juce::String& path);

/** The folder that holds the stored keys on this platform (not used on Windows). */
juce::File storeRoot();
} // namespace zdk::registry
