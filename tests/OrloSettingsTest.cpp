// The stereo VU's process-wide settings: what each normalised value derives, the
// texts the settings face shows, and how the values are loaded from and saved
// to the per-user store.

#include "OrloTestSupport.h"

#include "OrloSharedSettings.h"
#include "Registry.h"
#include "SettingsRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace
{
using namespace orlotest;
namespace reg = zdk::registry;

// Panel numbers name the same eight values as the setting indices, offset by three: set() takes
// setting index i and get() or text() read it back as panel i + 3, as the shared-values test does.
enum Panel
{
    typePanel = 3,
    midPanel,
    referencePanel,
    integrationPanel,
    backlightPanel,
    holdPanel,
    overCountPanel,
    overReferencePanel
};

// The stored value names in setting-index order, so valueNames[i] is where setting i is saved;
// each already carries its leading backslash.
const char* const valueNames[] = { "\\vuType", "\\vuM", "\\vuReference", "\\vuIntegration",
                                   "\\vuBacklit", "\\vuHold", "\\vuOver", "\\vuOverRef" };

// Appends the name directly to vuKey, so the separator must come from the name.
juce::String pathOf (const char* valueName) { return vuKey + valueName; }

// Each test gets its own TemporaryStore and a processor reset to defaultSettings, so values left
// by an earlier test in the process cannot leak in.
class OrloSettings : public ProcessorFixture
{
protected:
    void set (float value, int settingIndex) { processor->setSharedSetting (value, settingIndex); }
    float get (int panel) const { return processor->getSharedSetting (panel); }
    juce::String text (int panel) const { return processor->getSettingText (panel); }
    // The derived values the tests check are read from the one process-wide SharedSettings, not
    // from the processor instance.
    static const orlo::SharedSettings& working() { return orlo::sharedSettings(); }
};

//==============================================================================
// Derivations and texts

TEST_F (OrloSettings, ReferenceGainAndText)
{
    // Half-dB steps over the whole range; the text has one decimal.
    for (int k = 0; k <= 48; ++k)
    {
        // Forty-nine points give 0.5 dB steps over 24 dB: for example, k = 24 gives x = 0.5, so
        // the level is 24 × 0.5 − 24 = −12 dB and the reference gain is about 0.2512. inputGain
        // must be its reciprocal.
        const auto x = (float) k / 48.0f;
        set (x, orlo::referenceSetting);

        const double gain = std::pow (10.0, (24.0 * (double) x - 24.0) / 20.0);
        EXPECT_NEAR (working().referenceGain, gain, 1e-6 * gain) << x;
        EXPECT_NEAR (working().inputGain, 1.0 / gain, 1e-6 / gain) << x;
        EXPECT_EQ (text (referencePanel).toStdString(), fixedText (20.0 * std::log10 (gain), 1) + "dBFS") << x;
        EXPECT_EQ (get (referencePanel), x);
    }

    // The last pair shows the text keeps the sign of a tiny negative level: 24 × 0.999984 − 24 is
    // about −0.0004 dB, which shows as -0.0.
    const std::pair<float, const char*> examples[] = { { 0.0f, "-24.0dBFS" }, { 0.5f, "-12.0dBFS" },
                                                       { 1.0f, "0.0dBFS" }, { 0.999984f, "-0.0dBFS" } };
    for (const auto& [x, expected] : examples)
    {
        set (x, orlo::referenceSetting);
        EXPECT_EQ (text (referencePanel), expected) << x;
    }
}

TEST_F (OrloSettings, IntegrationTimeInTwoHundredStepsAndText)
{
    for (int n = 0; n <= 200; ++n)
    {
        const auto x = (float) n / 200.0f;
        set (x, orlo::integrationSetting);

        // The working time carries the 1.167 factor, but the text divides it out and rounds. At n
        // = 100, 53.0330086 × √32 is about 300.0, so the text is "300ms" while integrationMs is
        // about 350.1.
        const double ms = 53.0330086 * std::pow (32.0, n / 200.0) * 1.167;
        EXPECT_NEAR (working().integrationMs, ms, 1e-9 * ms) << n;
        EXPECT_EQ (text (integrationPanel), juce::String ((int) (ms / 1.167 + 0.5)) + "ms") << n;
    }

    const std::pair<float, const char*> examples[] = { { 0.0f, "53ms" }, { 0.5f, "300ms" }, { 1.0f, "1697ms" } };
    for (const auto& [x, expected] : examples)
    {
        set (x, orlo::integrationSetting);
        EXPECT_EQ (text (integrationPanel), expected) << x;
    }

    // integrationMsFor rounds x to the nearest of 200 steps. The ends are 53.033 × 1.167 and
    // 53.033 × 32 × 1.167.
    EXPECT_NEAR (integrationMsFor (0.0f), 61.889521, 1e-6);
    EXPECT_NEAR (integrationMsFor (0.5f), 350.1, 1e-3);
    EXPECT_NEAR (integrationMsFor (1.0f), 1980.4647, 1e-4);

    // 0.502 is still step 100: same time, same text, but the value is kept as given.
    set (0.5f, orlo::integrationSetting);
    // 0.502 × 200 = 100.4 rounds to step 100, so the derived time must match the 0.5 result
    // exactly while get() returns the unrounded 0.502.
    const double middle = working().integrationMs;
    set (0.502f, orlo::integrationSetting);
    EXPECT_EQ (working().integrationMs, middle);
    EXPECT_EQ (text (integrationPanel), "300ms");
    EXPECT_EQ (get (integrationPanel), 0.502f);
}

/** The hold steps whose times the dial rounds to a tidy figure: b = step / 4,
    the value it is replaced by, and the resulting time and text. */
struct CorrectedStep
{
    // Each step is a multiple of 0.25, so n = 4b, and the plain hold time 100 × 100^(n/80) equals
    // 100 × 10^(b/10).
    float b;
    // The b whose time is used instead. Through 100 × 10^(b/10), 8.155 gives 653.88 ms where step
    // b = 8 alone would give 630.96 ms.
    float replacement;
    double ms;
    const char* text;
};

// The rows are sorted by b, and every b must be a multiple of 0.25 or no step can meet it.
constexpr CorrectedStep correctedSteps[] = {
    { 1.75f, 1.6f, 144.54, "0.14s" },    { 2.0f, 1.7f, 147.91, "0.15s" },     { 5.75f, 5.6f, 363.08, "0.36s" },
    { 6.0f, 5.7f, 371.54, "0.37s" },     { 8.0f, 8.155f, 653.88, "0.65s" },   { 11.75f, 11.6f, 1445.44, "1.45s" },
    { 12.0f, 11.76f, 1499.69, "1.50s" }, { 14.0f, 14.47f, 2798.98, "2.80s" }, { 14.25f, 14.52f, 2831.39, "2.83s" },
    { 14.5f, 14.6f, 2884.03, "2.88s" },  { 16.0f, 16.025f, 4004.05, "4.00s" }, { 18.0f, 18.451f, 7000.03, "7.00s" },
    { 18.25f, 18.5f, 7079.46, "7.08s" }, { 18.5f, 18.6f, 7244.36, "7.24s" },
};

TEST_F (OrloSettings, HoldTimeInEightyOneSteps)
{
    // Counts the matched rows, so that a row whose b no step produces fails the final check
    // instead of going unnoticed.
    int corrected = 0;

    for (int n = 0; n <= 80; ++n)
    {
        SCOPED_TRACE (testing::Message() << "step " << n);
        const auto x = (float) n / 80.0f;
        set (x, orlo::holdTimeSetting);

        // Hold values are stored quantised to a multiple of 1/80, so even an exact step is
        // compared against n × 0.0125 narrowed to float.
        EXPECT_EQ (get (holdPanel), (float) (n * 0.0125));

        const auto b = (float) n / 4.0f;
        // Exact float comparison is sound here because n / 4 is exactly representable for n up to
        // 80, as are the table's b values.
        const auto* row = std::find_if (std::begin (correctedSteps), std::end (correctedSteps),
                                        [b] (const auto& r) { return r.b == b; });

        if (row != std::end (correctedSteps))
        {
            ++corrected;
            EXPECT_NEAR (working().holdMs, row->ms, 0.01);
            EXPECT_EQ (text (holdPanel), row->text);
        }
        else
        {
            // An uncorrected step follows the plain curve. For example, n = 40 gives 100 × 100^0.5
            // = 1000 ms and the text "1.00s".
            const double ms = 100.0 * std::pow (100.0, n / 80.0);
            EXPECT_NEAR (working().holdMs, ms, 1e-5 * ms);
            EXPECT_EQ (text (holdPanel).toStdString(), fixedText (ms * 0.001, 2) + "s");
        }
    }

    EXPECT_EQ (corrected, (int) std::size (correctedSteps)); // every row is met by a step
}

TEST_F (OrloSettings, HoldTimeExamples)
{
    struct Case { float x; float stored; double ms; const char* text; };
    // x is rounded to the nearest of 80 steps before storing: 0.51 × 80 = 40.8 becomes step 41
    // (0.5125), 0.006 × 80 = 0.48 becomes step 0, and 0.00625 × 80 = 0.5 rounds up to step 1.
    const Case cases[] = {
        { 0.51f, 0.5125f, 100.0 * std::pow (100.0, 0.5125), "1.06s" }, // rounded to the nearest step
        { 0.4f, 0.4f, 653.88, "0.65s" },      // b = 8 becomes 8.155
        { 0.9125f, 0.9125f, 7079.46, "7.08s" }, // b = 18.25 becomes 18.5, and stays
        { 0.0f, 0.0f, 100.0, "0.10s" },
        { 1.0f, 1.0f, 10000.0, "10.00s" },
        { 0.5f, 0.5f, 1000.0, "1.00s" },
        { 0.006f, 0.0f, 100.0, "0.10s" },
        { 0.00625f, 0.0125f, 100.0 * std::pow (100.0, 0.0125), "0.11s" }, // halves round up
    };

    for (const auto& c : cases)
    {
        set (c.x, orlo::holdTimeSetting);
        EXPECT_EQ (get (holdPanel), c.stored) << c.x;
        EXPECT_NEAR (working().holdMs, c.ms, 0.006) << c.x;
        EXPECT_EQ (text (holdPanel), c.text) << c.x;
    }

    // 1059.25 ms is the plain time of step 41 and shows as "1.06s".
    EXPECT_NEAR (100.0 * std::pow (100.0, 0.5125), 1059.25, 0.005);
}

TEST_F (OrloSettings, OverCountAndOverReference)
{
    // The pairs fit 1 + round(9x). For example, 0.05 × 9 = 0.45 gives 1, while 0.056 × 9 = 0.504
    // gives 2, and the default 0.222 gives 3.
    const std::pair<float, double> counts[] = { { 0.0f, 1 }, { 0.05f, 1 }, { 0.056f, 2 }, { 0.222f, 3 },
                                                { 0.5f, 6 }, { 1.0f, 10 } };
    for (const auto& [x, expected] : counts)
    {
        set (x, orlo::overCountSetting);
        EXPECT_EQ (working().overCountThreshold, expected) << x;
        EXPECT_EQ (get (overCountPanel), x);
    }

    // The modes fit round(3x) / 3. For example, 0.17 × 3 = 0.51 gives 1/3 and 0.84 × 3 = 2.52
    // gives 1.
    const std::pair<float, double> modes[] = { { 0.0f, 0.0 }, { 0.1f, 0.0 }, { 0.17f, 1.0 / 3.0 }, { 0.5f, 2.0 / 3.0 },
                                               { 0.84f, 1.0 }, { 1.0f, 1.0 } };
    for (const auto& [x, expected] : modes)
    {
        set (x, orlo::overReferenceSetting);
        EXPECT_DOUBLE_EQ (working().overReferenceMode, expected) << x;
        EXPECT_EQ (get (overReferencePanel), x);
    }
}

TEST_F (OrloSettings, StoredValuesComeBackAsGivenAndAreSharedByEveryInstance)
{
    // Constructed before the values change, so matching results show that the other instance reads
    // the shared values rather than a copy taken at construction.
    ZdkOrloAudioProcessor other;

    const float values[] = { 0.3f, 0.65f, 0.7f, 0.123f, 0.9f, 0.25f, 0.8f, 0.3f };
    for (int i = 0; i < 8; ++i)
        set (values[i], i);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (get (i + 3), values[i]) << i;
        EXPECT_EQ (other.getSharedSetting (i + 3), values[i]) << i;
    }

    EXPECT_EQ (other.getSettingText (integrationPanel), text (integrationPanel));
}

//==============================================================================
// Loading from the store

using StoredValue = std::variant<const char*, juce::uint32>;

// An ASSERT inside this void helper leaves only the helper; the failure is still recorded against
// the test.
void write (const char* valueName, const StoredValue& value)
{
    if (const auto* textValue = std::get_if<const char*> (&value))
        ASSERT_TRUE (reg::setValue (pathOf (valueName), juce::String (*textValue)));
    else
        ASSERT_TRUE (reg::setValue (pathOf (valueName), std::get<juce::uint32> (value)));
}

struct LoadCase
{
    const char* name;
    std::vector<std::pair<const char*, StoredValue>> stored;
    int panel;
    // The value expected back through get(panel) after loading.
    float expected;
};

TEST_F (OrloSettings, LoadTakesDefaultsReplacementsAndNumbers)
{
    // Every case starts from 0.9, so each result comes from the load. The rows show that a
    // missing, out-of-range or non-finite value falls to that value's default (0.5, 0.222 or 1),
    // except vuType, which falls to 0. Text is read as its leading number, or 0 if it has none,
    // and the number 0xffffffff reads as −1.
    const LoadCase cases[] = {
        { "vuType 1.5 is out of range", { { "\\vuType", "1.5" } }, typePanel, 0.0f },
        { "vuType -0.1 is out of range", { { "\\vuType", "-0.1" } }, typePanel, 0.0f },
        { "vuType 1 is in range", { { "\\vuType", "1" } }, typePanel, 1.0f },
        { "vuOver 2", { { "\\vuOver", "2" } }, overCountPanel, 0.222f },
        { "vuOverRef -1", { { "\\vuOverRef", "-1" } }, overReferencePanel, 1.0f },
        { "vuHold 7", { { "\\vuHold", "7" } }, holdPanel, 0.5f },
        { "vuHold 0.51 is quantised", { { "\\vuHold", "0.51" } }, holdPanel, 0.5125f },
        { "vuBacklit as a number value", { { "\\vuBacklit", juce::uint32 (1) } }, backlightPanel, 1.0f },
        { "vuBacklit number value 0", { { "\\vuBacklit", juce::uint32 (0) } }, backlightPanel, 0.0f },
        { "vuType number value -1", { { "\\vuType", juce::uint32 (0xffffffff) } }, typePanel, 0.0f },
        { "vuOver number value 5", { { "\\vuOver", juce::uint32 (5) } }, overCountPanel, 0.222f },
        { "vuBacklit without a number", { { "\\vuBacklit", "bright" } }, backlightPanel, 0.0f },
        { "vuM empty text", { { "\\vuM", "" } }, midPanel, 0.0f },
        { "vuM leading number", { { "\\vuM", "0.7 dB" } }, midPanel, 0.7f },
        { "vuReference with blanks", { { "\\vuReference", "  0.25" } }, referencePanel, 0.25f },
        { "vuType nan", { { "\\vuType", "nan" } }, typePanel, 0.0f },
        { "vuM inf", { { "\\vuM", "inf" } }, midPanel, 0.5f },
        { "vuReference -inf", { { "\\vuReference", "-inf" } }, referencePanel, 0.5f },
        { "vuOver nan", { { "\\vuOver", "nan" } }, overCountPanel, 0.222f },
        { "vuOverRef infinity", { { "\\vuOverRef", "inf" } }, overReferencePanel, 1.0f },
        { "vuIntegration beyond float", { { "\\vuIntegration", "1e39" } }, integrationPanel, 0.5f },
        // Narrowed to float before the range test: these are 1 and 0, in range.
        { "vuType just above 1", { { "\\vuType", "1.00000001" } }, typePanel, 1.0f },
        { "vuHold just above 1", { { "\\vuHold", "1.00000001" } }, holdPanel, 1.0f },
        { "vuIntegration just below 0", { { "\\vuIntegration", "-1e-50" } }, integrationPanel, 0.0f },
        { "vuBacklit just below 0", { { "\\vuBacklit", "-1e-50" } }, backlightPanel, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Puts a non-default value everywhere first, so that a correct result cannot simply be
        // left over from the fixture's defaults.
        for (int i = 0; i < 8; ++i)
            set (0.9f, i);

        for (const auto& [name, value] : c.stored)
            write (name, value);

        processor->loadSharedSettings();
        EXPECT_EQ (get (c.panel), c.expected);

        // Removes this case's values so the next case loads only its own and finds the rest
        // missing.
        for (const auto& [name, value] : c.stored)
            reg::deleteValue (pathOf (name));
    }
}

TEST_F (OrloSettings, LoadFromAnEmptyStoreGivesTheDefaults)
{
    for (int i = 0; i < 8; ++i)
        set (0.9f, i);

    processor->loadSharedSettings();

    // defaultSettings is indexed by setting index, hence panel − 3.
    for (int panel = typePanel; panel <= overReferencePanel; ++panel)
        EXPECT_EQ (get (panel), defaultSettings[panel - 3]) << panel;

    // These are the derivations of the defaults: 0.222 gives a threshold of 3, and 1.0 gives mode
    // 1.
    EXPECT_EQ (working().overCountThreshold, 3.0);
    EXPECT_EQ (working().overReferenceMode, 1.0);
    EXPECT_EQ (text (referencePanel), "-12.0dBFS");
    EXPECT_EQ (text (integrationPanel), "300ms");
    EXPECT_EQ (text (holdPanel), "1.00s");
}

TEST_F (OrloSettings, ValuesOfAnotherTypeReadAsMissing)
{
    // The store's own file layout: a type line, then the value.
    const auto file = store.getFolder().getChildFile ("zendrik-registry/hkey_current_user/software/zendrik/zdkorlo/vuover");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("REG_BINARY\n0.9\n"));

    set (0.9f, orlo::overCountSetting);
    processor->loadSharedSettings();
    EXPECT_EQ (get (overCountPanel), 0.222f);
}

TEST_F (OrloSettings, LoadAppliesTheIntegrationToThisInstanceAtOnce)
{
    // Prepared before the load, so the match below shows that loading retunes the running
    // ballistics without a second prepare.
    prepare (*processor, 48000.0);
    write ("\\vuIntegration", "0");
    processor->loadSharedSettings();

    // The ballistics follow the loaded 61.9 ms without another prepare.
    const ReferenceMeter model (false, integrationMsFor (0.0f), -12.0, 48000.0);
    EXPECT_LT (largestModelDeviation (*processor, model, { 0.25, 1000.0, 48000.0 }, 24000), 1e-6);
}

//==============================================================================
// Saving to the store

std::optional<juce::String> stored (const char* valueName)
{
    // A sentinel default tells an absent value apart from a stored empty text.
    const auto missing = juce::String ("<missing>");
    const auto value = reg::getValue (pathOf (valueName), missing);
    return value == missing ? std::nullopt : std::optional<juce::String> (value);
}

TEST_F (OrloSettings, SavingTheDefaultsWritesNineDigitTexts)
{
    processor->loadSharedSettings();
    orlo::saveSharedSettings();

    // Values are saved as nine significant digits of the float. 0.5 and 1 are exact and print
    // short, but 0.222f prints as 0.222000003.
    const char* const expected[] = { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.222000003", "1" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (stored (valueNames[i]), juce::String (expected[i])) << valueNames[i];

    // Nine digits read back into the very same single-precision value.
    EXPECT_EQ ((float) juce::String ("0.222000003").getDoubleValue(), 0.222f);
}

TEST_F (OrloSettings, ALoadedHoldTimeIsSavedQuantised)
{
    // The loaded 0.51 is quantised to 0.5125, and it is that float, not the text read, that gets
    // saved.
    write ("\\vuHold", "0.51");
    processor->loadSharedSettings();
    orlo::saveSharedSettings();
    EXPECT_EQ (stored ("\\vuHold"), juce::String ("0.512499988"));
}

TEST_F (OrloSettings, DestroyingAProcessorRewritesAllEightValues)
{
    // Indexed by setting index; texts[i] is the nine-digit rendering of values[i].
    const float values[] = { 0.0f, 1.0f, 0.3f, 0.7f, 0.25f, 0.4f, 0.6f, 0.5f };
    const char* const texts[] = { "0", "1", "0.300000012", "0.699999988", "0.25", "0.400000006", "0.600000024", "0.5" };
    for (int i = 0; i < 8; ++i)
        set (values[i], i);

    // Saving then deleting every value means only the destructor's save can bring them back.
    orlo::saveSharedSettings();
    for (const auto* name : valueNames)
        ASSERT_TRUE (reg::deleteValue (pathOf (name)));

    processor.reset();

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (stored (valueNames[i]), juce::String (texts[i])) << valueNames[i];

    // Every instance saves, whether or not it loaded anything.
    for (const auto* name : valueNames)
        ASSERT_TRUE (reg::setValue (pathOf (name), "garbage"));
    {
        // This instance never loads, yet on destruction it replaces the garbage with the
        // process-wide values.
        ZdkOrloAudioProcessor another;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (stored (valueNames[i]), juce::String (texts[i])) << valueNames[i];
}

TEST_F (OrloSettings, ManualPathComesFromTheFamilyKey)
{
    // With nothing stored, the manual path is empty.
    EXPECT_EQ (zdk::getManualPath(), "");

    // The manual path comes from a key other than vuKey.
    ASSERT_TRUE (reg::setValue ("HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKSUITE21\\manualpath", "/opt/zendrik/ZDK Manual.pdf"));
    EXPECT_EQ (zdk::getManualPath(), "/opt/zendrik/ZDK Manual.pdf");
}

} // namespace
