// The stereo PPM's process-wide settings: derivations, dial steps and texts,
// registry load and save, and the once-per-process load.

#include "KettaTestSupport.h"

#include <KettaSharedSettings.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
using namespace ketta::testing;

// Pairs a registry value name with the index that get/setSharedSetting uses for it; storedRows
// gives the expected order of saved writes and the rows the lookup functions must return.
struct StoredRow
{
    // Starts with a backslash and is appended to kettaKey to form the full registry path.
    const char* valueName;
    // The setting index; the panel index of the same row is this plus 3, as the row lookup test
    // checks.
    int settingIndex;
};

// The registry value of each setting, as the settings are numbered.
const StoredRow storedRows[] {
    { "\\kettaReference", 0 }, { "\\kettaIntegration", 1 }, { "\\kettaHold", 2 }, { "\\kettaReturn", 3 },
    { "\\kettaOver", 4 },      { "\\kettaOverReference", 5 }, { "\\kettaMS", 6 },
};

using SettingsTest = KettaFixture;

//==============================================================================
TEST_F (SettingsTest, AnEmptyStoreGivesTheDefaults)
{
    ZdkKettaAudioProcessor p;
    const auto& s = ketta::sharedSettings();

    // Setting 1 is stored as 0.5125, not 0.52, because the dial truncates to whole steps of
    // 0.0125: 0.52 × 80 = 41.6 gives step 41, and 41 × 0.0125 = 0.5125.
    const float expectedStored[] { 0.5f, 0.5125f, 0.5f, 0.5f, 0.222f, 0.0f, 0.5f };

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (p.getSharedSetting (i), expectedStored[i]) << "setting " << i;

    // 0.52 lands on step 41 (e = 10.25, nudged to 10.45).
    EXPECT_NEAR (s.integrationMs.get(), 10.1496, 5.0e-5);
    // The derived time must equal the support header's step law for step 41, so both sides of the
    // test agree on the same formula.
    EXPECT_DOUBLE_EQ (s.integrationMs.get(), defaultIntegrationMs);
    // The reference 24x − 24 dB at x = 0.5 is −12 dB, and the input gain is its inverse:
    // 10^(12/20) ≈ 3.9810718.
    EXPECT_NEAR (s.inputGain.get(), 3.9810718, 1.0e-7);
    EXPECT_DOUBLE_EQ (s.inputGain.get(), 1.0 / referenceGainOf (0.5));
    // Hold and return at 0.5 are step 40 of their dial, which gives 1000 ms.
    EXPECT_DOUBLE_EQ (s.holdMs.get(), 1000.0);
    EXPECT_DOUBLE_EQ (s.returnMs.get(), 1000.0);
    // Over count 0.222 gives int(9 × 0.222 + 0.5) + 1 = int(2.498) + 1 = 3 samples.
    EXPECT_EQ (s.overCountThreshold.get(), 3.0);
    EXPECT_EQ (s.overReferenceMode.get(), 0.0);
    EXPECT_EQ (s.midAttenuation.get(), 0.5);

    // Panel indices 3 to 6 give the texts of settings 0 to 3: reference, integration, hold and
    // return.
    EXPECT_EQ (p.getSettingText (3), "-12.0dBFS");
    EXPECT_EQ (p.getSettingText (4), "10.1ms");
    EXPECT_EQ (p.getSettingText (5), "1.00s");
    EXPECT_EQ (p.getSettingText (6), "1.00s");
}

struct LoadCase
{
    const char* valueName;
    // A number value rather than text; the over reference case expects it to load as 1.0.
    const char* storedText; // nullptr: a number value (REG_DWORD) of 1
    int settingIndex;
    float expected;
};

// Each case stores one value, loads, checks, then deletes it, so no case sees an earlier case's
// value; non-finite or out-of-range texts load as the setting's default.
TEST_F (SettingsTest, LoadingTakesStoredValuesAndReplacesBadOnes)
{
    // "0.51" for hold is 40.8 steps, which truncates to step 40 and is stored as 0.5.
    const LoadCase cases[] {
        { "\\kettaReference", "0.75", 0, 0.75f },
        { "\\kettaReference", "1.5", 0, 0.5f },
        { "\\kettaReference", "1e400", 0, 0.5f },        // reads as infinity
        { "\\kettaIntegration", "-1", 1, 0.5125f },      // 0.52, quantised
        { "\\kettaIntegration", "nan", 1, 0.5125f },
        { "\\kettaIntegration", "0.2", 1, 0.2f },
        { "\\kettaHold", "inf", 2, 0.5f },
        { "\\kettaHold", "0.51", 2, 0.5f },              // 40.8 truncates to step 40
        { "\\kettaReturn", "abc", 3, 0.0f },             // no leading number reads as 0
        { "\\kettaReturn", "-inf", 3, 0.5f },
        { "\\kettaOver", "2", 4, 0.222f },
        { "\\kettaOver", "1", 4, 1.0f },
        { "\\kettaOverReference", "2", 5, 0.0f },
        { "\\kettaOverReference", nullptr, 5, 1.0f },
        { "\\kettaMS", "-0.5", 6, 0.5f },
        { "\\kettaMS", "0.3", 6, 0.3f },
    };

    ZdkKettaAudioProcessor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.valueName << " = " << (c.storedText != nullptr ? c.storedText : "DWORD 1"));

        if (c.storedText != nullptr)
            storeText (c.valueName, c.storedText);
        else
            ASSERT_TRUE (zdk::registry::setValue (kettaKey + c.valueName, (juce::uint32) 1));

        // Loading again on an existing instance re-reads the store, so one processor serves every
        // case.
        p.loadSharedSettings();
        EXPECT_EQ (p.getSharedSetting (c.settingIndex), c.expected);
        // Stopping on a failed delete keeps a stale value from leaking into the following cases.
        ASSERT_TRUE (zdk::registry::deleteValue (kettaKey + c.valueName));
    }

    // The reader itself makes no range test.
    storeText ("\\kettaOver", "2");
    // Panel 7 is setting 4 (over count); the reader returns the stored 2 unclamped, where loading
    // replaced it with 0.222.
    EXPECT_EQ (ketta::readRegistrySetting (7), 2.0f);
    // Panel 8 is the over reference row, whose value was deleted in the last case above.
    EXPECT_EQ (ketta::readRegistrySetting (8), 0.0f); // missing: its default text "0.0"
    EXPECT_EQ (ketta::readRegistrySetting (2), 0.0f); // no setting there
}

TEST_F (SettingsTest, SavingWritesAllSevenTextsThatReadBackAlike)
{
    std::vector<juce::String> written;
    // Records the path of every registry write made while saving; the observer is cleared right
    // after, because the lambda refers to this local vector.
    zdk::setRegistryWriteObserver ([&written] (const juce::String& path, const juce::String&) { written.push_back (path); });
    ASSERT_TRUE (ketta::saveSharedSettings());
    zdk::setRegistryWriteObserver ({});

    // All seven, in the order of their panel indices.
    ASSERT_EQ (written.size(), 7u);

    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ (written[i], kettaKey + storedRows[i].valueName);

    // Floats are saved with nine significant digits, so 0.5125f reads "0.512499988" and 0.222f
    // reads "0.222000003"; g9 forms the same text for the second check.
    const char* expected[] { "0.5", "0.512499988", "0.5", "0.5", "0.222000003", "0", "0.5" };
    const float defaults[] { 0.5f, 0.5125f, 0.5f, 0.5f, 0.222f, 0.0f, 0.5f };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (storedText (storedRows[i].valueName), expected[i]) << storedRows[i].valueName;
        EXPECT_EQ (storedText (storedRows[i].valueName).toStdString(), g9 (defaults[i]));
    }

    // Other values, written by a processor's destructor and read back by a load.
    const float values[] { 0.3f, 0.9125f, 0.0f, 1.0f, 0.7f, 0.2f, 0.65f };
    // Holds what each setting actually became after quantisation and clamping, since those are the
    // values the destructor saves.
    std::vector<float> stored;

    {
        // The inner scope ends this processor's life so its destructor writes the set.
        ZdkKettaAudioProcessor p;

        for (int i = 0; i < 7; ++i)
            p.setSharedSetting (values[i], i);

        for (int i = 0; i < 7; ++i)
            stored.push_back (p.getSharedSetting (i));
    }

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (storedText (storedRows[i].valueName).toStdString(), g9 (stored[(size_t) i])) << storedRows[i].valueName;

    // Settings 0 and 1 are moved away from the saved 0.3 and 0.9125 first, so a load that read
    // nothing could not pass.
    ZdkKettaAudioProcessor reader;
    reader.setSharedSetting (0.5f, 0);
    reader.setSharedSetting (0.5f, 1);
    reader.loadSharedSettings();

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (reader.getSharedSetting (i), stored[(size_t) i]) << "setting " << i;

    // The single-value pair addresses the settings by panel index.
    ketta::writeRegistrySetting (9, 0.125f);
    EXPECT_EQ (storedText ("\\kettaMS"), "0.125");
    // Panel 10 has no row, so writing through it must leave kettaMS at the value just written
    // through panel 9.
    ketta::writeRegistrySetting (10, 0.125f);
    EXPECT_EQ (storedText ("\\kettaMS"), "0.125");
}

// Each stored row must be found both by its value name and by its panel index, and both lookups
// must give the same row.
TEST_F (SettingsTest, RowsAreFoundByValueNameAndPanelIndex)
{
    for (const auto& row : storedRows)
    {
        const auto* byName = ketta::rowForValueName (row.valueName);
        ASSERT_NE (byName, nullptr) << row.valueName;
        EXPECT_EQ ((int) byName->setting, row.settingIndex);
        EXPECT_EQ (ketta::rowForPanelIndex (row.settingIndex + 3), byName);
    }

    // Value names are matched without regard to case.
    EXPECT_EQ (ketta::rowForValueName ("\\KETTAms"), ketta::rowForValueName ("\\kettaMS"));
    EXPECT_EQ (ketta::rowForValueName ("\\vuHold"), nullptr);
    EXPECT_EQ (ketta::rowForValueName (nullptr), nullptr);
    // Panels 2 and 10 lie outside the rows, which span 3 to 9.
    EXPECT_EQ (ketta::rowForPanelIndex (2), nullptr);
    EXPECT_EQ (ketta::rowForPanelIndex (10), nullptr);
}

//==============================================================================
// The time dials: 81 steps each, truncated, with their corrections and texts.

struct TimeDial
{
    int settingIndex;
    int panelIndex;
    // Maps a dial step 0 to 80 to milliseconds, from the support header.
    double (*msOfStep) (int);
    std::string (*textOf) (double);
    // Selects which derived time in the shared settings the dial sets.
    const zdk::RelaxedAtomic<double> ketta::SharedSettings::*ms;
};

std::string integrationText (double ms) { return fixedText (ms, 1) + "ms"; }
// The 0.001f constant is widened to double, so the product differs slightly from ms / 1000; the
// expected text is built from that same product.
std::string secondsText (double ms) { return fixedText (ms * 0.001f, 2) + "s"; }

const TimeDial timeDials[] {
    { 1, 4, integrationMsOfStep, integrationText, &ketta::SharedSettings::integrationMs },
    { 2, 5, holdMsOfStep, secondsText, &ketta::SharedSettings::holdMs },
    { 3, 6, holdMsOfStep, secondsText, &ketta::SharedSettings::returnMs },
};

TEST_F (SettingsTest, EveryStepOfTheTimeDialsHasItsValueTextAndCoefficient)
{
    ZdkKettaAudioProcessor p; // never prepared: its coefficients use 44.1 kHz
    const auto& s = ketta::sharedSettings();

    for (const auto& dial : timeDials)
    {
        for (int n = 0; n <= 80; ++n)
        {
            SCOPED_TRACE (::testing::Message() << "setting " << dial.settingIndex << ", step " << n);

            // Anywhere inside a step selects it.
            const auto stepValue = (float) (n * 0.0125);
            // (n + 0.7) / 80 lies inside step n: for n = 40 it is 0.50875, and 40.7 truncates to
            // 40; jmin keeps step 80 at 1.0, since 80.7 / 80 exceeds the range.
            p.setSharedSetting (juce::jmin (1.0f, ((float) n + 0.7f) / 80.0f), dial.settingIndex);
            EXPECT_EQ (p.getSharedSetting (dial.settingIndex), stepValue);

            // What is stored (and saved) selects the same step again.
            p.setSharedSetting (p.getSharedSetting (dial.settingIndex), dial.settingIndex);
            // Storing the stored value again must not move to a neighbouring step through float
            // rounding.
            EXPECT_EQ (p.getSharedSetting (dial.settingIndex), stepValue);

            const auto expectedMs = dial.msOfStep (n);
            EXPECT_DOUBLE_EQ ((s.*dial.ms).get(), expectedMs);
            EXPECT_EQ (p.getSettingText (dial.panelIndex).toStdString(), dial.textOf (expectedMs));

            const auto& b = p.getBallistics();

            // Integration step 0 is 0 ms, which gives an attack coefficient of 1, so the reading
            // takes each input sample at once.
            if (dial.settingIndex == 1)
                EXPECT_DOUBLE_EQ (b.attackCoef, expectedMs > 0.05 ? 1.0 - std::pow (0.01, 1.0 / samplesOf (expectedMs, 44100.0)) : 1.0);
            else if (dial.settingIndex == 2)
                EXPECT_DOUBLE_EQ (b.holdSamples, samplesOf (expectedMs, 44100.0));
            else
                EXPECT_DOUBLE_EQ (b.releaseCoef, 1.0 - std::pow (0.0625, 1.0 / samplesOf (expectedMs, 44100.0)));
        }
    }
}

struct PublishedStep
{
    // The dial value times 20; the setting is quarter / 20 and the step is quarter × 4, so 10.25
    // is 0.5125, step 41.
    float quarter;
    double ms;        // to the precision published
    const char* text;
};

TEST_F (SettingsTest, CorrectedStepsGiveThePublishedTimesAndTexts)
{
    const PublishedStep integration[] {
        { 1.75f, 0.4466, "0.4ms" },   { 2.0f, 0.4804, "0.5ms" },    { 6.0f, 3.2301, "3.2ms" },
        { 6.25f, 3.3791, "3.4ms" },   { 8.0f, 5.4751, "5.5ms" },    { 10.0f, 10.0217, "10.0ms" },
        { 10.25f, 10.1496, "10.1ms" }, { 10.5f, 10.5422, "10.5ms" }, { 11.75f, 13.5381, "13.5ms" },
        { 12.0f, 13.9808, "14.0ms" }, { 14.0f, 25.0046, "25.0ms" }, { 16.0f, 39.9710, "40.0ms" },
        { 18.0f, 69.9563, "70.0ms" }, { 18.25f, 70.4492, "70.4ms" }, { 18.5f, 72.9656, "73.0ms" },
        { 0.0f, 0.0, "0.0ms" },       { 20.0f, 100.0, "100.0ms" },
    };

    const PublishedStep hold[] {
        { 1.75f, 144.54, "0.14s" },  { 2.0f, 147.91, "0.15s" },   { 5.75f, 363.08, "0.36s" },
        { 6.0f, 371.54, "0.37s" },   { 8.0f, 653.88, "0.65s" },   { 11.75f, 1445.44, "1.45s" },
        { 12.0f, 1499.69, "1.50s" }, { 14.0f, 2798.98, "2.80s" }, { 14.25f, 2831.39, "2.83s" },
        { 14.5f, 2884.03, "2.88s" }, { 16.0f, 4004.05, "4.00s" }, { 18.0f, 7000.03, "7.00s" },
        { 18.25f, 7079.46, "7.08s" }, { 18.5f, 7244.36, "7.24s" }, { 0.0f, 100.0, "0.10s" },
        { 20.0f, 10000.0, "10.00s" },
    };

    ZdkKettaAudioProcessor p;
    const auto& s = ketta::sharedSettings();

    for (const auto& step : integration)
    {
        SCOPED_TRACE (step.quarter);
        // Sets the integration dial, for example 1.75 / 20 = 0.0875, step 7, which must read
        // 0.4466 ms.
        p.setSharedSetting (step.quarter / 20.0f, 1);
        EXPECT_NEAR (s.integrationMs.get(), step.ms, 5.0e-5);
        EXPECT_EQ (p.getSettingText (4), step.text);
    }

    for (const auto& step : hold)
    {
        SCOPED_TRACE (step.quarter);
        p.setSharedSetting (step.quarter / 20.0f, 2);
        // Hold and return use the same step law, so one table checks both.
        p.setSharedSetting (step.quarter / 20.0f, 3);
        // Published to two decimals, one of them (1499.69) a hundredth high.
        EXPECT_NEAR (s.holdMs.get(), step.ms, 0.01);
        EXPECT_NEAR (s.returnMs.get(), step.ms, 0.01);
        EXPECT_EQ (p.getSettingText (5), step.text);
        EXPECT_EQ (p.getSettingText (6), step.text);
    }

    // Truncation, not rounding: 0.5124 x 80 = 40.99 is step 40.
    p.setSharedSetting (0.5124f, 1);
    EXPECT_EQ (p.getSharedSetting (1), 0.5f);
    EXPECT_EQ (p.getSettingText (4), "10.0ms");

    // Step 0 follows the input at once.
    p.setSharedSetting (0.0f, 1);
    EXPECT_EQ (p.getBallistics().attackCoef, 1.0);
}

//==============================================================================
TEST_F (SettingsTest, ReferenceOverAndMidSettingsMapAsDefined)
{
    ZdkKettaAudioProcessor p;
    const auto& s = ketta::sharedSettings();

    // The reference level 24x - 24 dB, printed from its single-precision value.
    for (float x : { 0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.6f, 0.77f, 0.999984f, 1.0f })
    {
        SCOPED_TRACE (x);
        p.setSharedSetting (x, 0);
        const auto gain = referenceGainOf (x);
        EXPECT_DOUBLE_EQ (s.referenceGain.get(), gain);
        EXPECT_DOUBLE_EQ (s.inputGain.get(), 1.0 / gain);
        // The text comes from the single-precision dB value, so 0.999984 gives a tiny negative
        // number that prints as "-0.0dBFS".
        EXPECT_EQ (p.getSettingText (3).toStdString(), fixedText ((float) (20.0 * std::log10 (gain)), 1) + "dBFS");
    }

    const std::pair<float, const char*> referenceTexts[] {
        { 0.0f, "-24.0dBFS" }, { 1.0f, "0.0dBFS" }, { 0.999984f, "-0.0dBFS" }, { 0.75f, "-6.0dBFS" },
    };

    for (const auto& [x, text] : referenceTexts)
    {
        p.setSharedSetting (x, 0);
        EXPECT_EQ (p.getSettingText (3), text) << x;
    }

    // Over count: the integer part of 9x + 0.5, plus 1.
    for (const auto& [x, count] : { std::pair { 0.0f, 1.0 }, { 0.222f, 3.0 }, { 0.5f, 6.0 }, { 0.94f, 9.0 }, { 1.0f, 10.0 } })
    {
        // For example 0.94 gives int(8.46 + 0.5) + 1 = 9, and 1.0 gives int(9.5) + 1 = 10.
        p.setSharedSetting (x, 4);
        EXPECT_EQ (s.overCountThreshold.get(), count) << x;
        // The over count setting is stored as given, not snapped to its count.
        EXPECT_EQ (p.getSharedSetting (4), x);
    }

    // Over reference: the integer part of 3x + 0.5, over 3.
    for (const auto& [x, mode] : { std::pair { 0.0f, 0.0 }, { 0.1f, 0.0 }, { 0.16f, 0.0 }, { 0.17f, 1.0 / 3.0 },
                                   { 0.2f, 1.0 / 3.0 }, { 0.5f, 2.0 / 3.0 }, { 0.84f, 1.0 }, { 1.0f, 1.0 } })
    {
        // 0.16 gives int(0.48 + 0.5) = 0, mode 0; 0.17 gives int(1.01) = 1, mode 1/3.
        p.setSharedSetting (x, 5);
        EXPECT_EQ (s.overReferenceMode.get(), mode) << x;
    }

    p.setSharedSetting (0.6f, 6);
    // The mid attenuation is the float widened to double, with no quantising.
    EXPECT_EQ (s.midAttenuation.get(), (double) 0.6f);
    EXPECT_EQ (p.getSharedSetting (6), 0.6f);
}

TEST_F (SettingsTest, BadIndicesAndValuesChangeNothing)
{
    ZdkKettaAudioProcessor p;
    std::vector<float> before;

    for (int i = 0; i < 7; ++i)
        before.push_back (p.getSharedSetting (i));

    // An unchanged generation shows that no rejected call recomputed the times.
    const auto generation = ketta::sharedSettings().timesGeneration.current();

    // Indices outside 0 to 6 are ignored.
    for (int index : { -1, 7, 100 })
        p.setSharedSetting (0.9f, index);

    // Non-finite values are ignored, while finite values beyond the range are clamped, as checked
    // below.
    for (int i = 0; i < 7; ++i)
        for (float bad : { NAN, INFINITY, -INFINITY })
            p.setSharedSetting (bad, i);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (p.getSharedSetting (i), before[(size_t) i]) << "setting " << i;

    EXPECT_EQ (ketta::sharedSettings().timesGeneration.current(), generation);
    // Reading a setting outside 0 to 6 gives 0.
    EXPECT_EQ (p.getSharedSetting (-1), 0.0f);
    EXPECT_EQ (p.getSharedSetting (7), 0.0f);

    // Among these, only panels 3 to 6 have texts; the others give an empty string.
    for (int panel : { -1, 0, 2, 7, 9, 10 })
        EXPECT_EQ (p.getSettingText (panel), juce::String()) << panel;

    // Values beyond the range are limited to it.
    p.setSharedSetting (3.0f, 1);
    // 3.0 clamps to 1.0, which is step 80 of the integration dial, 100 ms.
    EXPECT_EQ (p.getSharedSetting (1), 1.0f);
    EXPECT_EQ (p.getSettingText (4), "100.0ms");
    p.setSharedSetting (-2.0f, 0);
    EXPECT_EQ (p.getSharedSetting (0), 0.0f);
}

TEST_F (SettingsTest, DefaultCoefficientsAtFortyEightKilohertz)
{
    ZdkKettaAudioProcessor p;
    prepare (p, 48000.0);
    const auto& b = p.getBallistics();

    // The published values, to the digits published.
    EXPECT_NEAR (b.attackCoef, 0.0094082, 5.0e-8);
    EXPECT_NEAR (b.releaseCoef, 0.00005776, 5.0e-9);
    // The default hold of 1000 ms at 48 kHz is 48000 samples.
    EXPECT_NEAR (b.holdSamples, 48000.0, 1.0e-9);

    EXPECT_DOUBLE_EQ (b.attackCoef, 1.0 - std::pow (0.01, 1.0 / samplesOf (defaultIntegrationMs, 48000.0)));
    EXPECT_DOUBLE_EQ (b.releaseCoef, 1.0 - std::pow (0.0625, 1.0 / samplesOf (defaultReturnMs, 48000.0)));
}

//==============================================================================
// The first instance of a process loads the settings. Each case runs in a fresh
// process of its own (a re-run of this test program), where no instance has
// been constructed yet; it reports what went wrong on stderr and exits with 1.

std::string checkFirstInstanceLoadsOnceAndEveryInstanceSaves()
{
    // Gathers the failures; exitWith prints them and turns them into the exit status.
    std::ostringstream problems;
    TemporaryStore store;
    zdk::registry::setValue (kettaKey + "\\kettaReference", "0.25");
    zdk::registry::setValue (kettaKey + "\\kettaHold", "7");     // out of range: 0.5
    zdk::registry::setValue (kettaKey + "\\kettaReturn", "nan"); // not a number: 0.5
    zdk::registry::setValue (kettaKey + "\\kettaIntegration", "0.8");

    // The first instance in this process must load the values just stored.
    auto first = std::make_unique<ZdkKettaAudioProcessor>();

    // Integration 0.8 is exactly step 64, so it stays 0.8; over count was never stored here, so it
    // keeps its default 0.222.
    if (first->getSharedSetting (0) != 0.25f || first->getSharedSetting (1) != 0.8f
        || first->getSharedSetting (2) != 0.5f || first->getSharedSetting (3) != 0.5f
        || first->getSharedSetting (4) != 0.222f)
        problems << "the first instance did not load the store\n";

    // Later instances never read the store again.
    zdk::registry::setValue (kettaKey + "\\kettaReference", "0.75");
    // The store now says 0.75, but this instance must still see the 0.25 loaded once.
    auto second = std::make_unique<ZdkKettaAudioProcessor>();

    if (second->getSharedSetting (0) != 0.25f)
        problems << "a later instance read the store again\n";

    // Every destruction writes the whole set, changed or not.
    zdk::registry::deleteValue (kettaKey + "\\kettaOver");
    // kettaOver was deleted just before, so its return shows the whole set was written.
    second.reset();

    // Hold must be saved as the replacement 0.5, not the stored "7".
    if (zdk::registry::getValue (kettaKey + "\\kettaReference", {}) != "0.25"
        || zdk::registry::getValue (kettaKey + "\\kettaHold", {}) != "0.5"
        || zdk::registry::getValue (kettaKey + "\\kettaOver", {}) != "0.222000003")
        problems << "destroying an instance did not save the set\n";

    first.reset();
    return problems.str();
}

std::string checkConcurrentConstructorsFindTheSettingsLoaded()
{
    std::ostringstream problems;
    TemporaryStore store;
    zdk::registry::setValue (kettaKey + "\\kettaReference", "0.125");
    zdk::registry::setValue (kettaKey + "\\kettaMS", "0.875");

    constexpr int numThreads = 8;
    // Acts as a start barrier: each thread counts down and spins until all have arrived, so the
    // constructors run as close together as possible.
    std::atomic<int> waiting { numThreads };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&]
        {
            --waiting;
            while (waiting.load() > 0) {}

            // Whichever instance comes first loads; every other one waits for
            // that and finds the whole set in place when its constructor returns.
            ZdkKettaAudioProcessor p;

            // The integration text checks that the derived time is in place too, not just the
            // stored values.
            if (p.getSharedSetting (0) != 0.125f || p.getSharedSetting (6) != 0.875f
                || p.getSettingText (4) != "10.1ms")
                ++wrong;
        });
    }

    for (auto& thread : threads)
        thread.join();

    if (wrong.load() != 0)
        problems << wrong.load() << " instances found the settings not loaded\n";

    return problems.str();
}

void exitWith (const std::string& problems)
{
    // The output is flushed by hand because _Exit skips the normal flushing of streams at exit.
    std::fputs (problems.c_str(), stderr);
    std::fflush (stderr);
    // Ends the child process at once with 0 when no problems were found and 1 otherwise, skipping
    // destructors and exit handlers.
    std::_Exit (problems.empty() ? 0 : 1);
}

TEST (FirstInstance, LoadsTheStoreOnceAndEveryInstanceSaves)
{
    // The threadsafe style starts the child as a fresh run of the test program, so no instance
    // exists there yet and the first construction really loads the store.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The empty pattern accepts any stderr text; success rests on exit code 0, and stderr shows
    // the problems when it fails.
    EXPECT_EXIT (exitWith (checkFirstInstanceLoadsOnceAndEveryInstanceSaves()), ::testing::ExitedWithCode (0), "");
}

TEST (FirstInstance, ConcurrentConstructorsFindTheSettingsLoaded)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitWith (checkConcurrentConstructorsFindTheSettingsLoaded()), ::testing::ExitedWithCode (0), "");
}
} // namespace
