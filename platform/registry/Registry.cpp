#include "Registry.h"

#if ! JUCE_WINDOWS
 #include <atomic>
 #include <cerrno>
 #include <cstdint>
 #include <cstdlib>
 #include <optional>
 #include <string>
 #include <string_view>
 #include <vector>

 #include <fcntl.h>
 #include <pwd.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace zdk::registry
{
#if JUCE_WINDOWS

juce::String getValue (const juce::String& path, const juce::String& defaultValue)
{
    try
    {
        return juce::WindowsRegistry::getValue (path, defaultValue);
    }
    catch (...)
    {
        return defaultValue;
    }
}

bool setValue (const juce::String& path, const juce::String& value)
{
    try
    {
        return juce::WindowsRegistry::setValue (path, value);
    }
    catch (...)
    {
        return false;
    }
}

bool setValue (const juce::String& path, juce::uint32 value)
{
    try
    {
        return juce::WindowsRegistry::setValue (path, value);
    }
    catch (...)
    {
        return false;
    }
}

bool deleteValue (const juce::String& path)
{
    try
    {
        // JUCE reports a value that was not there as a failure; callers only care
        // that it is gone.
        return juce::WindowsRegistry::deleteValue (path)
                || ! juce::WindowsRegistry::valueExists (path);
    }
    catch (...)
    {
        return false;
    }
}

juce::File storeRoot()
{
    return {};
}

#else

namespace
{
constexpr const char* storeFolderName = "zendrik-registry";
constexpr const char* tempPrefix = ".zdk-tmp-";
constexpr std::string_view stringType = "REG_SZ";
constexpr std::string_view numberType = "REG_DWORD";

// Anything bigger is not a settings value; refusing it keeps a stray file from
// eating the host's memory.
constexpr std::size_t maxValueFileSize = 16u * 1024u * 1024u;

struct RootName
{
    const char* longName;
    const char* shortName;
    const char* folder;
};

// The roots juce::WindowsRegistry understands, each in its own folder.
constexpr RootName rootNames[] = {
    { "HKEY_CURRENT_USER", "HKCU", "hkey_current_user" },
    { "HKEY_LOCAL_MACHINE", "HKLM", "hkey_local_machine" },
    { "HKEY_CLASSES_ROOT", "HKCR", "hkey_classes_root" },
    { "HKEY_USERS", "HKU", "hkey_users" },
};

struct Location
{
    std::string folder; // the key's folder
    std::string file;   // the value's file inside it
};

bool isAbsolute (const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string homeFolder()
{
    if (const char* home = std::getenv ("HOME"); isAbsolute (home))
        return home;

    std::vector<char> buffer (16384);
    passwd entry {};
    passwd* found = nullptr;

    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
        && found != nullptr && isAbsolute (entry.pw_dir))
        return entry.pw_dir;

    return {};
}

std::string storeRootPath()
{
    std::string config;

    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); isAbsolute (xdg))
    {
        config = xdg;
    }
    else
    {
        auto home = homeFolder();

        if (home.empty())
            return {};

        config = home + "/.config";
    }

    while (! config.empty() && config.back() == '/')
        config.pop_back();

    return config + "/" + storeFolderName;
}

/** One key or value name as its file name, or nothing when the name could reach
    outside its folder or cannot be a file name. */
std::optional<std::string> fileNameFor (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;

    juce::String folded;
    folded.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == '/' || c == '\\')
            return std::nullopt;

        // Only ASCII letters fold: the host may run in any locale, and every
        // process must pick the same file for the same name.
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';

        folded += c;
    }

    return folded.toStdString();
}

std::optional<Location> locate (const juce::String& path)
{
    juce::StringArray parts;
    int start = 0;

    for (;;)
    {
        auto next = path.indexOfChar (start, '\\');

        if (next < 0)
        {
            parts.add (path.substring (start));
            break;
        }

        parts.add (path.substring (start, next));
        start = next + 1;
    }

    if (parts.size() < 2)
        return std::nullopt;

    const char* rootFolder = nullptr;

    for (auto& root : rootNames)
        if (parts[0].equalsIgnoreCase (root.longName) || parts[0].equalsIgnoreCase (root.shortName))
            rootFolder = root.folder;

    auto root = storeRootPath();

    if (rootFolder == nullptr || root.empty())
        return std::nullopt;

    Location location;
    location.folder = root + "/" + rootFolder;

    for (int i = 1; i < parts.size() - 1; ++i)
    {
        auto segment = fileNameFor (parts[i]);

        if (! segment)
            return std::nullopt;

        location.folder += "/" + *segment;
    }

    auto valueName = fileNameFor (parts[parts.size() - 1]);

    if (! valueName)
        return std::nullopt;

    location.file = location.folder + "/" + *valueName;
    return location;
}

//==============================================================================
std::optional<std::string> readFile (const std::string& file)
{
    // Non-blocking so that a FIFO someone left in the store cannot hang the caller;
    // it is refused below as not being a plain file.
    int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

    if (fd < 0)
        return std::nullopt;

    std::optional<std::string> result;
    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
        && (std::uint64_t) info.st_size <= maxValueFileSize)
    {
        std::string content;
        content.reserve ((std::size_t) info.st_size);
        char buffer[8192];
        bool ok = true;

        for (;;)
        {
            auto n = ::read (fd, buffer, sizeof (buffer));

            if (n == 0)
                break;

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                ok = false;
                break;
            }

            content.append (buffer, (std::size_t) n);

            if (content.size() > maxValueFileSize)
            {
                ok = false;
                break;
            }
        }

        if (ok)
            result = std::move (content);
    }

    ::close (fd);
    return result;
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);

    return text;
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
    {
        auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? (char) (c + ('a' - 'A')) : c; };

        if (lower (a[i]) != lower (b[i]))
            return false;
    }

    return true;
}

bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr (text.size() - end.size()) == end;
}

/** Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF and no
    NUL, which a registry string cannot hold either. */
bool isValidText (std::string_view text)
{
    std::size_t i = 0;

    while (i < text.size())
    {
        auto byte = (unsigned char) text[i];

        if (byte == 0)
            return false;

        if (byte < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t c = 0;
        std::uint32_t minimum = 0;

        if ((byte & 0xe0) == 0xc0)      { extra = 1; c = byte & 0x1fu; minimum = 0x80; }
        else if ((byte & 0xf0) == 0xe0) { extra = 2; c = byte & 0x0fu; minimum = 0x800; }
        else if ((byte & 0xf8) == 0xf0) { extra = 3; c = byte & 0x07u; minimum = 0x10000; }
        else                            return false;

        if (i + (std::size_t) extra >= text.size())
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            auto next = (unsigned char) text[i + (std::size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            c = (c << 6) | (next & 0x3fu);
        }

        if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

        i += (std::size_t) extra + 1;
    }

    return true;
}

std::optional<juce::String> parseNumber (std::string_view text)
{
    text = trimmed (text);
    bool negative = false;

    if (! text.empty() && text.front() == '-')
    {
        negative = true;
        text.remove_prefix (1);
    }

    if (text.empty())
        return std::nullopt;

    std::uint64_t magnitude = 0;

    for (auto c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;

        magnitude = magnitude * 10 + (std::uint64_t) (c - '0');

        if (magnitude > 0xffffffffull)
            return std::nullopt;
    }

    std::int64_t signedValue = 0;

    if (negative)
    {
        if (magnitude > 0x80000000ull)
            return std::nullopt;

        signedValue = -(std::int64_t) magnitude;
    }
    else
    {
        // A number value is 32 bits; the upper half reads as negative, as a
        // REG_DWORD does through juce::WindowsRegistry.
        signedValue = (std::int64_t) (std::int32_t) (std::uint32_t) magnitude;
    }

    return juce::String ((int) signedValue);
}

std::optional<juce::String> decode (std::string_view content)
{
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

    if (content.substr (0, byteOrderMark.size()) == byteOrderMark)
        content.remove_prefix (byteOrderMark.size());

    auto lineEnd = content.find ('\n');
    auto typeLine = content.substr (0, lineEnd);
    auto body = lineEnd == std::string_view::npos ? std::string_view() : content.substr (lineEnd + 1);
    bool crLf = endsWith (typeLine, "\r");
    auto type = trimmed (typeLine);

    if (equalsIgnoringAsciiCase (type, stringType))
    {
        // The writer always ends the text with one line break, so a text that ends
        // in line breaks itself survives, and a file saved by an editor (which adds
        // one) reads the same as one written without it.
        if (crLf && endsWith (body, "\r\n"))
            body.remove_suffix (2);
        else if (endsWith (body, "\n"))
            body.remove_suffix (1);

        if (! isValidText (body))
            return std::nullopt;

        return juce::String::fromUTF8 (body.data(), (int) body.size());
    }

    if (equalsIgnoringAsciiCase (type, numberType))
        return parseNumber (body);

    return std::nullopt;
}

//==============================================================================
bool makeFolders (const std::string& folder)
{
    struct stat info {};

    if (::stat (folder.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode);

    for (std::size_t i = 1; i <= folder.size(); ++i)
    {
        if (i < folder.size() && folder[i] != '/')
            continue;

        auto part = folder.substr (0, i);

        // Another process may create the same folder at the same moment.
        if (::mkdir (part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }

    return ::stat (folder.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

bool writeAll (int fd, const std::string& data)
{
    std::size_t done = 0;

    while (done < data.size())
    {
        auto n = ::write (fd, data.data() + done, data.size() - done);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        done += (std::size_t) n;
    }

    return true;
}

std::atomic<std::uint64_t> tempCounter { 0 };

/** Writes the whole file under a private name next to the target and renames it
    over the target: readers see the old file or the new one, never a mix, and
    writers of other values in the same key never touch this one. */
bool replaceFile (const Location& location, const std::string& content)
{
    if (! makeFolders (location.folder))
        return false;

    // Process, thread and counter make the name unique; the counter's address
    // separates the copies of this code in different plug-in libraries of one
    // process. O_EXCL makes sure nothing existing is ever written through.
    auto threadId = (std::uintptr_t) juce::Thread::getCurrentThreadId();
    auto libraryId = (std::uintptr_t) &tempCounter;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto tempFile = location.folder + "/" + tempPrefix
                        + std::to_string ((long long) ::getpid()) + "-"
                        + std::to_string (threadId) + "-"
                        + std::to_string (libraryId) + "-"
                        + std::to_string (tempCounter.fetch_add (1));

        int fd = ::open (tempFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

        if (fd < 0)
        {
            if (errno == EEXIST || errno == EINTR)
                continue;

            return false;
        }

        bool ok = writeAll (fd, content);
        ok = (::close (fd) == 0) && ok;
        ok = ok && ::rename (tempFile.c_str(), location.file.c_str()) == 0;

        if (! ok)
            ::unlink (tempFile.c_str());

        return ok;
    }

    return false;
}

bool store (const juce::String& path, std::string content)
{
    auto location = locate (path);
    return location && replaceFile (*location, content);
}
} // namespace

juce::String getValue (const juce::String& path, const juce::String& defaultValue)
{
    try
    {
        if (auto location = locate (path))
            if (auto content = readFile (location->file))
                if (auto value = decode (*content))
                    return *value;
    }
    catch (...)
    {
    }

    return defaultValue;
}

bool setValue (const juce::String& path, const juce::String& value)
{
    try
    {
        return store (path, std::string (stringType) + "\n" + value.toStdString() + "\n");
    }
    catch (...)
    {
        return false;
    }
}

bool setValue (const juce::String& path, juce::uint32 value)
{
    try
    {
        return store (path, std::string (numberType) + "\n" + std::to_string (value) + "\n");
    }
    catch (...)
    {
        return false;
    }
}

bool deleteValue (const juce::String& path)
{
    try
    {
        auto location = locate (path);

        if (! location)
            return false;

        if (::unlink (location->file.c_str()) == 0)
            return true;

        // Missing, or a subkey (a folder) of that name rather than a value.
        if (errno == ENOENT || errno == ENOTDIR || errno == EISDIR)
            return true;

        struct stat info {};
        return errno == EPERM && ::lstat (location->file.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }
    catch (...)
    {
        return false;
    }
}

juce::File storeRoot()
{
    try
    {
        auto root = storeRootPath();

        if (! root.empty())
            return juce::File (juce::String::fromUTF8 (root.c_str()));
    }
    catch (...)
    {
    }

    return {};
}

#endif
} // namespace zdk::registry
