#pragma once

#include <juce_core/juce_core.h>

namespace zdk::registry
{
/** Per-user settings store addressed like the Windows registry: a path is the key
    path, a backslash and the value name, e.g.
    "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO\\vuType".

    The path is split the way juce::WindowsRegistry splits it: the root name before
    the first backslash ("HKEY_CURRENT_USER" or "HKCU", "HKEY_LOCAL_MACHINE" or
    "HKLM", "HKEY_CLASSES_ROOT" or "HKCR", "HKEY_USERS" or "HKU", in any case), the
    value name after the last backslash and the key in between (which may be empty:
    the value then sits directly under the root).

    On Windows these calls go to juce::WindowsRegistry. Elsewhere the values live in
    files below the user's configuration folder (see storeRoot), one file per value,
    each replaced atomically, so other processes and other plug-in libraries never
    see a half-written value and concurrent writers never lose each other's values.
    Key and value names are case-insensitive (ASCII letters fold; folders and files
    are named in lower case). Nothing is cached between calls and nothing throws.

    File store layout, for "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKSUITE21\\manualpath":

        <storeRoot>/hkey_current_user/software/zendrik/zdksuite21/manualpath

    A value file is a type line followed by the value:

        REG_SZ            the rest of the file is the text (UTF-8); one final line
                          break, if present, is not part of the text
        REG_DWORD         the next line is the decimal number (0 to 4294967295, or a
                          negative number down to -2147483648)

    The type line is compared ignoring case and surrounding blanks; files written
    with CR LF line breaks are understood too. Any other content reads as missing.

    Paths that could leave the store are refused (getValue gives the default,
    setValue and deleteValue give false): an unknown root name, an empty key or value
    name segment, "." or "..", a slash, or a control character in any name. Files
    whose names start with ".zdk-tmp-" are this store's own half-finished writes. */

/** The text of a string value, the signed decimal text of a 32-bit number value,
    or defaultValue when the key or value is missing, holds any other type or
    cannot be read, or when the path is refused. */
juce::String getValue (const juce::String& path, const juce::String& defaultValue);

/** Stores a string value, creating the key when it is missing. Returns false
    when the value could not be written; callers are free to ignore that. */
bool setValue (const juce::String& path, const juce::String& value);

/** Stores a 32-bit number value (REG_DWORD), creating the key when it is missing.
    It reads back as its signed decimal text: 0xFFFFFFFF reads "-1". */
bool setValue (const juce::String& path, juce::uint32 value);

/** Removes a value; true when it no longer exists afterwards (also when it never
    existed), false when it could not be removed or the path is refused. */
bool deleteValue (const juce::String& path);

/** The folder that holds the stored keys: "zendrik-registry" inside
    $XDG_CONFIG_HOME when that is set to an absolute path, otherwise inside
    ~/.config. It is created by the first write. An empty juce::File on Windows, and
    when no home folder can be found (every call then fails quietly). */
juce::File storeRoot();
} // namespace zdk::registry
