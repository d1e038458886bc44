// The file-backed registry store used outside Windows. On Windows the same calls
// reach the real registry, which these tests must not touch.

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS

 #include "RegistryTestTexts.h"
 #include "TestSupport.h"

 #include <Registry.h>

 #include <gtest/gtest.h>

 #include <cstdint>
 #include <cstdlib>
 #include <cstring>
 #include <optional>
 #include <string>
 #include <thread>
 #include <vector>

 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;

namespace
{
namespace reg = zdk::registry;
namespace texts = zdk::registry::testing;

// The key most tests use. Its values land in orloFolder, whose path is this key lower-cased, with
// each backslash-separated part as a folder.
const juce::String orloKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO";
// Default passed to getValue, so a missing value can be told apart from any stored text, including
// the empty string.
const juce::String missing = "<missing>";

using zdktest::ScopedEnvironment;

/** Every file and folder directly inside, hidden ones included. */
int entriesIn (const juce::File& folder)
{
    // A non-recursive count. Several tests expect an exact count here, which shows that no
    // leftover file sits beside the values.
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
}

/** Every test gets its own empty configuration folder. */
class RegistryStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unique folder for each test, so stores never mix between tests.
        configFolder = zdktest::makeTemporaryFolder ("zdk-registry-test-");
        ASSERT_TRUE (configFolder.isDirectory());
        // Makes the store root resolve inside the temporary folder, as
        // StoreLivesInTheConfigurationFolder checks.
        xdgConfigHome.set (configFolder.getFullPathName());
    }

    void TearDown() override
    {
        configFolder.deleteRecursively();
    }

    /** Where the store documents a value of the ZDKORLO key to live. */
    juce::File orloFolder() const
    {
        // The key path lower-cased, with each part as a folder under the store root.
        return configFolder.getChildFile ("zendrik-registry/hkey_current_user/software/zendrik/zdkorlo");
    }

    juce::File orloFile (const juce::String& lowerCaseName) const { return orloFolder().getChildFile (lowerCaseName); }

    // Declared before configFolder, so C++ constructs it first and destroys it last.
    ScopedEnvironment xdgConfigHome { "XDG_CONFIG_HOME" };
    juce::File configFolder;
};

//==============================================================================
TEST_F (RegistryStore, StringsRoundTrip)
{
    // Empty text, trailing line breaks, CR and CR LF, surrounding blanks, and a text that itself
    // looks like a DWORD file must all come back unchanged. So must a 200000-character string
    // (20000 repeats of ten digits).
    const juce::String cases[] = {
        "0.5",
        "0.222000003",
        "",
        juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9a")),
        "first line\nsecond line\n",
        "\n",
        "\n\n",
        "ends with CR\r",
        "CR LF inside\r\nand at the end\r\n",
        "  blanks around  ",
        "REG_DWORD\n5",
        "/home/user/Documents/ZDK Suite manual.pdf",
        juce::String::repeatedString ("0123456789", 20000),
    };

    for (const auto& text : cases)
    {
        // Only the first 60 characters are traced, so the long case does not flood the failure
        // output.
        SCOPED_TRACE (text.substring (0, 60).toStdString());
        EXPECT_TRUE (reg::setValue (orloKey + "\\vuType", text));
        EXPECT_EQ (reg::getValue (orloKey + "\\vuType", missing), text);
    }
}

TEST_F (RegistryStore, NumbersReadAsSignedDecimalText)
{
    // Values at the ends of the 32-bit range and around 2^31, where reading the number as signed
    // flips its sign.
    const std::uint32_t cases[] = { 0u, 1u, 42u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu };

    for (auto number : cases)
    {
        SCOPED_TRACE (number);
        // The expected text is the number read as signed: for example, 0x80000000 reads back as
        // -2147483648 and 0xfffffffe as -2.
        const auto expected = juce::String (std::to_string ((std::int32_t) number));

        EXPECT_TRUE (reg::setValue (orloKey + "\\vuBacklit", (juce::uint32) number));
        EXPECT_EQ (reg::getValue (orloKey + "\\vuBacklit", missing), expected);
    }

    // The last number written, 0xffffffff, is still stored and reads as -1.
    EXPECT_EQ (reg::getValue (orloKey + "\\vuBacklit", missing), "-1");
}

TEST_F (RegistryStore, MissingKeyOrValueGivesTheDefault)
{
    EXPECT_EQ (reg::getValue (orloKey + "\\vuType", "0.5"), "0.5"); // no store folder at all
    // An empty default comes back as the empty string.
    EXPECT_EQ (reg::getValue ("HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKSUITE21\\manualpath", {}), "");

    ASSERT_TRUE (reg::setValue (orloKey + "\\vuHold", "0.75"));

    EXPECT_EQ (reg::getValue (orloKey + "\\vuType", "0.5"), "0.5");                                     // other value, same key
    EXPECT_EQ (reg::getValue ("HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA\\vuHold", "0.5"), "0.5");  // same value, other key
    EXPECT_EQ (reg::getValue ("HKEY_LOCAL_MACHINE\\Software\\Zendrik\\ZDKORLO\\vuHold", "0.5"), "0.5"); // other root
    EXPECT_EQ (reg::getValue (orloKey + "\\vuHold\\deeper", "0.5"), "0.5");                             // a value is no key
}

TEST_F (RegistryStore, StoreLivesInTheConfigurationFolder)
{
    // The store root is a fixed-named child of the folder XDG_CONFIG_HOME points at.
    EXPECT_EQ (reg::storeRoot(), configFolder.getChildFile ("zendrik-registry"));

    ASSERT_TRUE (reg::setValue (orloKey + "\\vuOverRef", "1"));
    EXPECT_TRUE (orloFile ("vuoverref").existsAsFile());
    // Type name on the first line and value on the second, each ending in a line feed.
    EXPECT_EQ (orloFile ("vuoverref").loadFileAsString(), "REG_SZ\n1\n");

    // HKCU is accepted as short for HKEY_CURRENT_USER, and a value may sit directly under the
    // root; the DWORD 7 is stored as decimal text.
    ASSERT_TRUE (reg::setValue ("HKCU\\rootValue", (juce::uint32) 7));
    EXPECT_EQ (configFolder.getChildFile ("zendrik-registry/hkey_current_user/rootvalue").loadFileAsString(), "REG_DWORD\n7\n");
    EXPECT_EQ (reg::getValue ("HKEY_CURRENT_USER\\ROOTVALUE", missing), "7");
}

TEST_F (RegistryStore, StoreFallsBackToDotConfigInTheHomeFolder)
{
    // HOME also points into the temporary folder, so the fallback lands there as well.
    ScopedEnvironment home ("HOME");
    home.set (configFolder.getFullPathName());
    const auto fallback = configFolder.getChildFile (".config/zendrik-registry");

    // An unset, empty or relative XDG_CONFIG_HOME is ignored, and the store falls back to .config
    // under HOME.
    const std::optional<juce::String> unusable[] = { std::nullopt, juce::String(), juce::String ("relative/config") };

    for (const auto& xdg : unusable)
    {
        SCOPED_TRACE (xdg ? xdg->toStdString() : "unset");

        if (xdg)
            xdgConfigHome.set (*xdg);
        else
            xdgConfigHome.clear();

        EXPECT_EQ (reg::storeRoot(), fallback);
    }

    ASSERT_TRUE (reg::setValue (orloKey + "\\vuM", "0.25"));
    EXPECT_TRUE (fallback.getChildFile ("hkey_current_user/software/zendrik/zdkorlo/vum").existsAsFile());
    // The relative setting must not create a folder by that name in the test folder.
    EXPECT_FALSE (configFolder.getChildFile ("relative").exists());
}

TEST_F (RegistryStore, KeyAndValueNamesIgnoreCase)
{
    ASSERT_TRUE (reg::setValue ("HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO\\vuType", "0.25"));

    // Full and short root names, in mixed case, all reach the same value.
    const juce::String spellings[] = {
        "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO\\vuType",
        "hkey_current_user\\software\\zendrik\\zdkorlo\\vutype",
        "HKCU\\SOFTWARE\\ZENDRIK\\zdkOrlo\\VUTYPE",
        "hkcu\\Software\\Zendrik\\ZDKORLO\\VuType",
    };

    for (const auto& path : spellings)
        EXPECT_EQ (reg::getValue (path, missing), "0.25") << path;

    // Writing under another spelling replaces the same value rather than adding one.
    ASSERT_TRUE (reg::setValue ("HKCU\\SOFTWARE\\ZENDRIK\\ZDKORLO\\VUTYPE", "0.75"));
    EXPECT_EQ (reg::getValue (spellings[0], missing), "0.75");
    // Still one file in the key folder: writing under the new spelling reused the same lower-cased
    // file name.
    EXPECT_EQ (entriesIn (orloFolder()), 1);
}

TEST_F (RegistryStore, OverwriteReplacesValueAndType)
{
    const auto path = orloKey + "\\vuOver";

    // A long text followed by a shorter one: the result must be exactly the short text, with no
    // tail left from the long one.
    ASSERT_TRUE (reg::setValue (path, "a rather long first text"));
    ASSERT_TRUE (reg::setValue (path, "short"));
    EXPECT_EQ (reg::getValue (path, missing), "short");

    // Switching to a DWORD and then back to REG_SZ must change the type line as well as the value.
    ASSERT_TRUE (reg::setValue (path, (juce::uint32) 3));
    EXPECT_EQ (reg::getValue (path, missing), "3");

    ASSERT_TRUE (reg::setValue (path, "0.222000003"));
    EXPECT_EQ (reg::getValue (path, missing), "0.222000003");

    // Nothing but the value itself is left behind in the key.
    EXPECT_EQ (entriesIn (orloFolder()), 1);
}

TEST_F (RegistryStore, DeleteValue)
{
    ASSERT_TRUE (reg::setValue (orloKey + "\\vuHold", "0.5125"));
    ASSERT_TRUE (reg::setValue (orloKey + "\\vuOver", (juce::uint32) 2));

    // Deleting also ignores case: VUHOLD removes vuHold.
    EXPECT_TRUE (reg::deleteValue (orloKey + "\\VUHOLD"));
    EXPECT_EQ (reg::getValue (orloKey + "\\vuHold", missing), missing);
    EXPECT_EQ (reg::getValue (orloKey + "\\vuOver", missing), "2"); // its neighbour stays

    EXPECT_TRUE (reg::deleteValue (orloKey + "\\vuOver"));
    EXPECT_EQ (reg::getValue (orloKey + "\\vuOver", missing), missing);

    // Already gone, never there, or a key rather than a value: nothing is left to remove.
    EXPECT_TRUE (reg::deleteValue (orloKey + "\\vuHold"));
    // Deleting something that is not there still reports success.
    EXPECT_TRUE (reg::deleteValue ("HKCU\\Software\\Nobody\\nothing"));
    // A key path is not a value, so deleting it removes nothing, and the key folder stays.
    EXPECT_TRUE (reg::deleteValue ("HKCU\\Software\\Zendrik\\ZDKORLO"));
    EXPECT_TRUE (orloFolder().isDirectory());
}

TEST_F (RegistryStore, ValueAndKeyOfTheSameNameCannotBothExist)
{
    // A key is a folder and a value a file, so one name cannot be both.
    ASSERT_TRUE (reg::setValue ("HKCU\\Software\\Zendrik", "a value"));
    // The value written above occupies the name of a key folder this path needs, so the write
    // fails and nothing can be read back.
    EXPECT_FALSE (reg::setValue (orloKey + "\\vuType", "0.5"));
    EXPECT_EQ (reg::getValue (orloKey + "\\vuType", missing), missing);
    EXPECT_EQ (reg::getValue ("HKCU\\Software\\Zendrik", missing), "a value");

    // Once that value is deleted the key can be created; after that, a value with the same name as
    // the existing key folder is refused.
    ASSERT_TRUE (reg::deleteValue ("HKCU\\Software\\Zendrik"));
    ASSERT_TRUE (reg::setValue (orloKey + "\\vuType", "0.5"));
    EXPECT_FALSE (reg::setValue ("HKCU\\Software\\Zendrik\\ZDKORLO", "no"));
    EXPECT_EQ (reg::getValue ("HKCU\\Software\\Zendrik\\ZDKORLO", missing), missing);
}

//==============================================================================
TEST_F (RegistryStore, HandWrittenFilesAreRead)
{
    struct Case
    {
        const char* content;
        juce::String expected;
    };

    // Type names are matched ignoring case and surrounding blanks. CR LF line endings and a
    // leading byte order mark are accepted. A missing or empty value line reads as empty. DWORD
    // text is read as an unsigned 32-bit number and shown signed, so 4294967295 becomes -1,
    // 2147483648 becomes -2147483648, and leading zeros are dropped.
    const Case cases[] = {
        { "REG_SZ\n/home/user/manual.pdf\n", "/home/user/manual.pdf" },  // as an editor saves it
        { "REG_SZ\n/home/user/manual.pdf", "/home/user/manual.pdf" },    // without the last line break
        { "reg_sz\n0.5\n", "0.5" },
        { "  REG_SZ \t\nx\n", "x" },
        { "REG_SZ\r\n/home/user/manual.pdf\r\n", "/home/user/manual.pdf" }, // CR LF line breaks
        { "\xef\xbb\xbfREG_SZ\nwith byte order mark\n", "with byte order mark" },
        { "REG_SZ", "" },
        { "REG_SZ\n", "" },
        { "REG_DWORD\n1\n", "1" },
        { "REG_DWORD\n 4294967295 \n", "-1" },
        { "REG_DWORD\n-2147483648", "-2147483648" },
        { "reg_dword\r\n2147483648\r\n", "-2147483648" },
        { "REG_DWORD\n0007\n", "7" },
    };

    // The key folder is created by hand, because these files are written directly rather than
    // through setValue.
    ASSERT_TRUE (orloFolder().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        // The same value file is rewritten for every case.
        ASSERT_TRUE (orloFile ("vubacklit").replaceWithData (c.content, std::strlen (c.content)));
        EXPECT_EQ (reg::getValue (orloKey + "\\vuBacklit", missing), c.expected);
    }
}

TEST_F (RegistryStore, CorruptOrUnknownContentGivesTheDefault)
{
    // Each content has a type line that is missing or unknown; or a DWORD line that is missing,
    // not plain decimal, outside the 32-bit range, or holding two numbers; or REG_SZ text with
    // bytes the store must reject. The explicit length of 18 keeps the embedded NUL and the text
    // after it.
    const std::string cases[] = {
        "",
        "\n",
        "0.5\n",
        "REG_BINARY\n0.5\n",
        "REG_EXPAND_SZ\n0.5\n",
        "REG_SZX\n0.5\n",
        "REG_DWORD\n",
        "REG_DWORD\nabc\n",
        "REG_DWORD\n1.5\n",
        "REG_DWORD\n0x10\n",
        "REG_DWORD\n4294967296\n",
        "REG_DWORD\n-2147483649\n",
        "REG_DWORD\n-\n",
        "REG_DWORD\n1 2\n",
        "REG_DWORD\n99999999999999999999999\n",
        "REG_SZ\n\xff\xfe not UTF-8\n",
        "REG_SZ\n\xc0\xaf overlong\n",
        "REG_SZ\n\xed\xa0\x80 surrogate\n",
        "REG_SZ\ncut \xe2\x80",
        std::string ("REG_SZ\nnul\0inside\n", 18),
    };

    ASSERT_TRUE (orloFolder().createDirectory());

    for (const auto& content : cases)
    {
        SCOPED_TRACE (content);
        ASSERT_TRUE (orloFile ("vutype").replaceWithData (content.data(), content.size()));
        // Every case must give back the default 0.5.
        EXPECT_EQ (reg::getValue (orloKey + "\\vuType", "0.5"), "0.5");
    }

    // A folder where the value should be is no value either.
    ASSERT_TRUE (orloFile ("vutype").deleteFile());
    // A folder now sits where the value file should be.
    ASSERT_TRUE (orloFile ("vutype").createDirectory());
    EXPECT_EQ (reg::getValue (orloKey + "\\vuType", "0.5"), "0.5");
}

TEST_F (RegistryStore, PathsThatCouldLeaveTheStoreAreRefused)
{
    // A value a wrongly resolved path would find, and a folder next to the store.
    ASSERT_TRUE (reg::setValue (orloKey + "\\vuType", "stored"));
    // A recursive count taken before the loop and compared after it, to show that nothing was
    // created or removed.
    const auto filesBefore = configFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    // Empty paths, a root on its own, missing or unknown roots, dot and dot-dot parts, empty parts
    // from doubled or trailing backslashes, forward slashes, absolute paths, and control
    // characters including tab, line feed, bell, delete and the C1 character 0x85. One path even
    // resolves back to the real key through dot-dot and must still be refused.
    const juce::String paths[] = {
        "",
        "HKCU",
        "HKCU\\",
        "\\Software\\x",
        "Software\\Zendrik\\ZDKORLO\\vuType",
        "HKEY_CURRENT_USERS\\Software\\x",
        "HKEY_BOGUS\\Software\\x",
        "HKCU\\..\\..\\escaped",
        "HKCU\\..",
        "HKCU\\.",
        "HKCU\\Software\\Zendrik\\..\\Zendrik\\ZDKORLO\\vuType",
        "HKCU\\Software\\Zendrik\\ZDKORLO\\.\\vuType",
        "HKCU\\Software\\\\Zendrik\\ZDKORLO\\vuType",
        "HKCU\\Software\\Zendrik\\ZDKORLO\\",
        "HKCU\\Software\\Zendrik\\ZDKORLO\\\\vuType",
        "HKCU\\Software/Zendrik/ZDKORLO\\vuType",
        "HKCU\\Software\\Zendrik\\ZDKORLO/vuType",
        "HKCU\\/tmp\\escaped",
        "HKCU\\Software\\..\\..\\..\\..\\..\\..\\..\\..\\tmp\\escaped",
        "HKCU\\Software\\Zendrik\\ZDKORLO\\../../../../escaped",
        "HKCU\\Soft\tware\\x",
        "HKCU\\Software\\line\nbreak",
        "HKCU\\Software\\bell\x07",
        "HKCU\\Software\\delete\x7f",
        juce::String ("HKCU\\Software\\c1 control ") + juce::String::charToString ((juce::juce_wchar) 0x85),
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.toStdString());
        // All four calls refuse every path: reads give the default, and writes and deletes report
        // false. A delete of an absent but valid value, by contrast, reports true.
        EXPECT_EQ (reg::getValue (path, "default"), "default");
        EXPECT_FALSE (reg::setValue (path, "written"));
        EXPECT_FALSE (reg::setValue (path, (juce::uint32) 1));
        EXPECT_FALSE (reg::deleteValue (path));
    }

    // Nothing was created, replaced or removed anywhere.
    EXPECT_EQ (configFolder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    EXPECT_EQ (reg::getValue (orloKey + "\\vuType", missing), "stored");
    // The dot-dot and absolute paths would reach /tmp/escaped if they were followed.
    EXPECT_FALSE (juce::File ("/tmp/escaped").exists());
}

//==============================================================================
/** One run of the writer helper, waited for by the test. */
class WriterProcess
{
public:
    WriterProcess (const juce::String& key, const juce::String& sharedValue, const juce::String& prefix, int count)
    {
        // Runs the helper at ZDK_REGISTRY_TEST_WRITER with the key, the shared value's name, the
        // prefix and the count as its arguments.
        std::vector<std::string> args { ZDK_REGISTRY_TEST_WRITER,
                                        key.toStdString(),
                                        sharedValue.toStdString(),
                                        prefix.toStdString(),
                                        std::to_string (count) };
        // argv points into the strings owned by args; both are locals that outlive the posix_spawn
        // call.
        std::vector<char*> argv;

        for (auto& a : args)
            argv.push_back (a.data());

        // posix_spawn needs the argument list to end with a null pointer.
        argv.push_back (nullptr);
        // started records whether the spawn succeeded; every later call checks it before touching
        // pid.
        started = ::posix_spawn (&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) == 0;
    }

    // Waits for the child on destruction, so it is reaped even when an ASSERT ends the test early.
    ~WriterProcess() { exitCode(); }

    bool hasStarted() const { return started; }

    bool isRunning()
    {
        // Once a status is stored the child has already been reaped, so the stored status answers
        // without another waitpid.
        if (! started || status)
            return false;

        int s = 0;

        // WNOHANG polls without blocking, and a status is recorded only when waitpid returns this
        // pid.
        if (::waitpid (pid, &s, WNOHANG) == pid)
            status = s;

        return ! status;
    }

    /** Blocks until the writer has finished its (bounded) work. */
    int exitCode()
    {
        // -1 when the child never started.
        if (! started)
            return -1;

        // Keeps calling waitpid until it returns this pid, for example after an interrupted wait.
        while (! status)
        {
            int s = 0;

            if (::waitpid (pid, &s, 0) == pid)
                status = s;
        }

        // The exit code for a normal exit; otherwise -1.
        return WIFEXITED (*status) ? WEXITSTATUS (*status) : -1;
    }

private:
    pid_t pid = 0;
    bool started = false;
    // Empty until the child is reaped; then holds waitpid's raw status.
    std::optional<int> status;
};

struct ReadCounts
{
    // firstText and secondText count complete reads of each long text. partial counts any other
    // text that is present. vanished counts missing reads after the value had appeared.
    int firstText = 0, secondText = 0, partial = 0, vanished = 0;
};

/** Reads the shared value until every writer has finished (each does a fixed
    number of writes), sorting what it sees: a complete text, a mix or a cut-off
    one, or nothing after the value had already been written once. */
ReadCounts readWhileWriting (const juce::String& path, std::vector<WriterProcess*> writers)
{
    // The only two texts counted as complete.
    const juce::String complete[] = { texts::longText (false), texts::longText (true) };
    ReadCounts counts;
    bool present = false;

    for (;;)
    {
        bool anyRunning = false;

        // isRunning is called for every writer on each pass, before the ||, so each finished child
        // gets reaped.
        for (auto* w : writers)
            anyRunning = w->isRunning() || anyRunning;

        // The loop ends only when no writer is running, so it is bounded by the writers' own fixed
        // work.
        if (! anyRunning)
            return counts;

        const auto value = reg::getValue (path, missing);

        if (value == complete[0])
            ++counts.firstText;
        else if (value == complete[1])
            ++counts.secondText;
        else if (value != missing)
            ++counts.partial;
        else if (present)
            ++counts.vanished;

        // Once any value has been seen, a later missing read counts as vanished rather than not
        // yet written.
        present = present || value != missing;
    }
}

TEST_F (RegistryStore, ReaderInAnotherProcessNeverSeesAPartialValue)
{
    const auto sharedPath = orloKey + "\\shared";
    // One writer with the prefix "-" and a count of 1000, working on the shared value.
    WriterProcess writer (orloKey, "shared", "-", 1000);
    ASSERT_TRUE (writer.hasStarted());

    const auto seen = readWhileWriting (sharedPath, { &writer });

    // Waits for the writer to exit and expects exit code 0.
    EXPECT_EQ (writer.exitCode(), 0);
    EXPECT_EQ (seen.partial, 0);
    EXPECT_EQ (seen.vanished, 0);
    EXPECT_EQ (reg::getValue (sharedPath, missing), texts::longText (true)); // the last write
    ::testing::Test::RecordProperty ("readsOfFirstText", seen.firstText);
    ::testing::Test::RecordProperty ("readsOfSecondText", seen.secondText);
}

TEST_F (RegistryStore, ConcurrentWriterProcessesLoseNoValues)
{
    constexpr int count = 300;
    const auto sharedPath = orloKey + "\\shared";
    // Two writers with the same key and shared value but different prefixes, running at the same
    // time.
    WriterProcess first (orloKey, "shared", "first", count);
    WriterProcess second (orloKey, "shared", "second", count);
    ASSERT_TRUE (first.hasStarted());
    ASSERT_TRUE (second.hasStarted());

    const auto seen = readWhileWriting (sharedPath, { &first, &second });

    EXPECT_EQ (seen.partial, 0);
    EXPECT_EQ (seen.vanished, 0);
    EXPECT_EQ (first.exitCode(), 0);
    EXPECT_EQ (second.exitCode(), 0);

    // Each writer leaves count values of its own, named prefix plus index. Even indices hold a
    // distinct text; odd indices hold a DWORD that reads back as signed decimal.
    for (const juce::String prefix : { "first", "second" })
    {
        for (int i = 0; i < count; ++i)
        {
            const auto expected = i % 2 == 0 ? texts::distinctText (prefix, i)
                                             : juce::String (std::to_string ((std::int32_t) texts::distinctNumber (i)));
            EXPECT_EQ (reg::getValue (orloKey + "\\" + prefix + juce::String (i), missing), expected) << prefix << i;
        }
    }

    // Both writers end on the second text; no temporary file is left over.
    EXPECT_EQ (reg::getValue (sharedPath, missing), texts::longText (true));
    // 2 × 300 own values plus the shared one makes 601 entries.
    EXPECT_EQ (entriesIn (orloFolder()), 2 * count + 1);
}

TEST_F (RegistryStore, ConcurrentWriterThreadsLoseNoValues)
{
    // Plug-in libraries in one host process write from their own threads.
    constexpr int threads = 4;
    constexpr int count = 200;
    std::vector<std::thread> writers;
    // One failure counter per thread, written only by its own thread.
    std::vector<int> failures (threads, 0);

    for (int t = 0; t < threads; ++t)
    {
        // t is captured by value, so each thread keeps its own index.
        writers.emplace_back ([t, &failures]
        {
            const auto prefix = "thread" + juce::String (t) + "_";

            for (int i = 0; i < count; ++i)
            {
                // All threads also race on one shared value, each writing its own index.
                if (! reg::setValue (orloKey + "\\shared", juce::String (t)))
                    ++failures[(size_t) t];

                if (! reg::setValue (orloKey + "\\" + prefix + juce::String (i), prefix + juce::String (i)))
                    ++failures[(size_t) t];
            }
        });
    }

    // All threads are joined before their failure counters are read.
    for (auto& w : writers)
        w.join();

    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ (failures[(size_t) t], 0);

        const auto prefix = "thread" + juce::String (t) + "_";

        for (int i = 0; i < count; ++i)
            EXPECT_EQ (reg::getValue (orloKey + "\\" + prefix + juce::String (i), missing), prefix + juce::String (i));
    }

    const auto shared = reg::getValue (orloKey + "\\shared", missing).getIntValue();
    // Whichever thread wrote last wins, so 0 to 3 are all acceptable; anything else fails.
    EXPECT_TRUE (shared >= 0 && shared < threads);
    // 4 × 200 own values plus the shared one makes 801 entries.
    EXPECT_EQ (entriesIn (orloFolder()), threads * count + 1);
}
} // namespace

#endif
