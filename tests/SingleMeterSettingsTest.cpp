// The single-meter editions' settings: they read what their stereo sibling wrote
// (a stereo edition in a process of its own writes, this process reads), take the
// replacement of a damaged value, load in every constructor into one set per
// library shared by its instances and by nothing else, and never write the store.

#include "StereoWriterSupport.h"
#include "TestSupport.h"

#include "KettaMSharedSettings.h"
#include "OrloMSharedSettings.h"
#include "ZdkKettaAudioProcessor.h"
#include "ZdkKettaMAudioProcessor.h"
#include "ZdkOrloAudioProcessor.h"
#include "ZdkOrloMAudioProcessor.h"

#include <Registry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

namespace
{
using namespace zdktest;
namespace reg = zdk::registry;

const juce::String vuKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKORLO";
const juce::String ppmKey = "HKEY_CURRENT_USER\\Software\\Zendrik\\ZDKKETTA";

// The definitions the settings follow, written out here.
double inputGainOf (double reference) { return 1.0 / std::pow (10.0, (24.0 * reference - 24.0) * (double) 0.05f); }
double vuIntegrationMsOf (double x) { return std::pow (32.0, (int) (200.0 * x + 0.5) / 200.0) * 53.0330086 * 1.167; }
double holdMsOfQuarter (float b) { return 100.0 * std::pow (100.0, (double) (float) (b * 0.05)); }
double ppmIntegrationMsOfQuarter (float e) { return std::pow (101.0, (double) (float) (e * 0.05)) - 1.0; }

//==============================================================================
TEST (SingleMeterSettings, BothReadWhatTheStereoEditionWroteInAnotherProcess)
{
    TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    // Away from every default, each on a step of its dial; the stereo VU's mid
    // scale and the stereo PPM's mid attenuation are written too, and not read.
    ASSERT_EQ (runStereoWriter ("vu", { { 0, 0.0f }, { 1, 0.9f }, { 2, 0.25f }, { 3, 0.75f },
                                        { 4, 0.75f }, { 5, 0.25f }, { 6, 1.0f }, { 7, 0.0f } }), 0);
    ASSERT_EQ (runStereoWriter ("ppm", { { 0, 0.75f }, { 1, 0.25f }, { 2, 0.75f }, { 3, 0.125f },
                                         { 4, 0.0f }, { 5, 1.0f }, { 6, 0.9f } }), 0);

    ZdkOrloMAudioProcessor vu;
    const float vuStored[] = { 0.0f, 0.25f, 0.75f, 0.75f, 0.25f, 1.0f, 0.0f };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (orlom::getSharedSetting (i), vuStored[i]) << "VU setting " << i;

    const auto& v = orlom::sharedSettings();
    EXPECT_DOUBLE_EQ (v.inputGain.get(), inputGainOf (0.25));
    EXPECT_DOUBLE_EQ (v.integrationMs.get(), vuIntegrationMsOf (0.75));
    EXPECT_DOUBLE_EQ (v.holdMs.get(), holdMsOfQuarter (5.0f));
    EXPECT_EQ (v.overCountThreshold.get(), 10.0);
    EXPECT_EQ (v.overReferenceMode.get(), 0.0);

    ZdkKettaMAudioProcessor ppm;
    const float ppmStored[] = { 0.75f, 0.25f, 0.75f, 0.125f, 0.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (ketta::storedSetting (kettam::sharedSettings(), i), ppmStored[i]) << "PPM setting " << i;

    const auto& p = kettam::sharedSettings();
    EXPECT_DOUBLE_EQ (p.inputGain.get(), inputGainOf (0.75));
    EXPECT_DOUBLE_EQ (p.integrationMs.get(), ppmIntegrationMsOfQuarter (5.0f));
    EXPECT_DOUBLE_EQ (p.holdMs.get(), holdMsOfQuarter (15.0f));
    EXPECT_DOUBLE_EQ (p.returnMs.get(), holdMsOfQuarter (2.5f));
    EXPECT_EQ (p.overCountThreshold.get(), 1.0);
    EXPECT_EQ (p.overReferenceMode.get(), 1.0);
    EXPECT_EQ (p.midAttenuation.get(), 0.0); // not this edition's

    // The coefficients at the rate of the constructing instance, 44.1 kHz.
    EXPECT_DOUBLE_EQ (ppm.getBallistics().holdSamples, holdMsOfQuarter (15.0f) * 0.001 * 44100.0);
}

//==============================================================================
enum class Edition
{
    vu,
    ppm
};

/** A stored value: a text (REG_SZ) or a number value (REG_DWORD). */
using Stored = std::variant<const char*, juce::uint32>;

struct LoadCase
{
    Edition edition;
    const char* valueName;
    std::optional<Stored> stored; // nothing: the value is missing
    int settingIndex;             // the single edition's own
    float expected;
};

TEST (SingleMeterSettings, MissingAndDamagedValuesTakeTheirDefaultsAndReplacements)
{
    TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    const LoadCase cases[] = {
        // Single VU: 0 type, 1 reference, 2 integration, 3 backlight, 4 hold, 5 over count, 6 over reference.
        { Edition::vu, "\\vuType", std::nullopt, 0, 0.5f },  // missing: type B
        { Edition::vu, "\\vuType", "1.5", 0, 0.0f },         // out of range: type A
        { Edition::vu, "\\vuType", "-0.1", 0, 0.0f },
        { Edition::vu, "\\vuType", "nan", 0, 0.0f },
        { Edition::vu, "\\vuType", juce::uint32 (1), 0, 1.0f },
        { Edition::vu, "\\vuReference", "inf", 1, 0.5f },
        { Edition::vu, "\\vuIntegration", "1e39", 2, 0.5f }, // beyond the float range
        { Edition::vu, "\\vuBacklit", "bright", 3, 0.0f },   // no leading number: 0
        { Edition::vu, "\\vuHold", "7", 4, 0.5f },
        { Edition::vu, "\\vuHold", "0.51", 4, 0.5125f },     // quantised
        { Edition::vu, "\\vuOver", "2", 5, 0.222f },
        { Edition::vu, "\\vuOver", std::nullopt, 5, 0.222f },
        { Edition::vu, "\\vuOverRef", "-1", 6, 1.0f },
        { Edition::vu, "\\vuType", "1.00000001", 0, 1.0f },    // narrowed to 1 first: type B
        { Edition::vu, "\\vuIntegration", "-1e-50", 2, 0.0f }, // narrowed to 0 first
        // Single PPM: 0 reference, 1 integration, 2 hold, 3 return, 4 over count, 5 over reference.
        { Edition::ppm, "\\kettaReference", "nan", 0, 0.5f },
        { Edition::ppm, "\\kettaIntegration", std::nullopt, 1, 0.5125f }, // "0.52", quantised
        { Edition::ppm, "\\kettaIntegration", "-1", 1, 0.5125f },
        { Edition::ppm, "\\kettaHold", "inf", 2, 0.5f },
        { Edition::ppm, "\\kettaReturn", juce::uint32 (1), 3, 1.0f },
        { Edition::ppm, "\\kettaOver", "abc", 4, 0.0f },
        { Edition::ppm, "\\kettaOverReference", "1.5", 5, 0.0f },
        { Edition::ppm, "\\kettaOverReference", std::nullopt, 5, 0.0f },
    };

    ZdkOrloMAudioProcessor vu;
    ZdkKettaMAudioProcessor ppm;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.valueName);
        const auto path = (c.edition == Edition::vu ? vuKey : ppmKey) + c.valueName;

        if (c.stored)
            std::visit ([&] (auto value) { ASSERT_TRUE (reg::setValue (path, value)); }, *c.stored);

        // Damaged values of the stereo editions' mid settings are no concern here.
        ASSERT_TRUE (reg::setValue (vuKey + "\\vuM", "nan"));
        ASSERT_TRUE (reg::setValue (ppmKey + "\\kettaMS", "-3"));

        if (c.edition == Edition::vu)
        {
            vu.loadSharedSettings();
            EXPECT_EQ (orlom::getSharedSetting (c.settingIndex), c.expected);
        }
        else
        {
            ppm.loadSharedSettings();
            EXPECT_EQ (ketta::storedSetting (kettam::sharedSettings(), c.settingIndex), c.expected);
        }

        ASSERT_TRUE (reg::deleteValue (path));
    }

    // An over count without a number is 0: runs of one sample.
    ASSERT_TRUE (reg::setValue (ppmKey + "\\kettaOver", "abc"));
    ppm.loadSharedSettings();
    EXPECT_EQ (kettam::sharedSettings().overCountThreshold.get(), 1.0);

    // The reader itself makes no range test; its panel indices start at 2.
    ASSERT_TRUE (reg::setValue (vuKey + "\\vuOver", "2"));
    EXPECT_EQ (zdk::readRegistrySetting (orlom::layout, 7), 2.0f);
    EXPECT_EQ (zdk::readRegistrySetting (orlom::layout, 2), 0.5f);  // vuType, missing
    EXPECT_EQ (zdk::readRegistrySetting (orlom::layout, 8), 1.0f);  // vuOverRef, missing
    EXPECT_EQ (zdk::readRegistrySetting (orlom::layout, 9), 0.0f);  // no setting there
    EXPECT_EQ (zdk::readRegistrySetting (kettam::layout, 6), 0.0f); // kettaOver "abc"
    EXPECT_EQ (zdk::readRegistrySetting (kettam::layout, 3), 0.52f);
    EXPECT_EQ (zdk::readRegistrySetting (kettam::layout, 8), 0.0f); // kettaMS is not read
}

TEST (SingleMeterSettings, AnEmptyKeyGivesTheDefaults)
{
    TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    ZdkOrloMAudioProcessor vu;
    const auto& v = orlom::sharedSettings();
    EXPECT_EQ (v.meterType.get(), 0.5f); // type B
    EXPECT_NEAR (v.inputGain.get(), 3.9810718, 1.0e-7);
    EXPECT_NEAR (v.integrationMs.get(), 350.1, 1.0e-4);
    EXPECT_DOUBLE_EQ (v.holdMs.get(), 1000.0);
    EXPECT_EQ (v.overCountThreshold.get(), 3.0);
    EXPECT_EQ (v.overReferenceMode.get(), 1.0);
    EXPECT_EQ (orlom::getSharedSetting (3), 0.5f); // the backlight, for the editor

    ZdkKettaMAudioProcessor ppm;
    const auto& p = kettam::sharedSettings();
    EXPECT_NEAR (p.inputGain.get(), 3.9810718, 1.0e-7);
    EXPECT_EQ (ketta::storedSetting (p, 1), 0.5125f);
    EXPECT_NEAR (p.integrationMs.get(), 10.1496, 5.0e-5);
    EXPECT_DOUBLE_EQ (p.holdMs.get(), 1000.0);
    EXPECT_DOUBLE_EQ (p.returnMs.get(), 1000.0);
    EXPECT_EQ (p.overCountThreshold.get(), 3.0);
    EXPECT_EQ (p.overReferenceMode.get(), 0.0);
}

TEST (SingleMeterSettings, EveryInstanceLoadsIntoOneSetThatNoStereoInstanceShares)
{
    TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    ZdkOrloMAudioProcessor firstVu;
    ZdkKettaMAudioProcessor firstPpm;
    ZdkOrloAudioProcessor stereoVu;
    ZdkKettaAudioProcessor stereoPpm;

    // Another process changes the keys; the next instance reads them, for every
    // instance of its edition in this process.
    ASSERT_TRUE (reg::setValue (vuKey + "\\vuReference", "0.125"));
    ASSERT_TRUE (reg::setValue (ppmKey + "\\kettaReference", "0.875"));
    ZdkOrloMAudioProcessor secondVu;
    ZdkKettaMAudioProcessor secondPpm;
    EXPECT_EQ (orlom::getSharedSetting (1), 0.125f);
    EXPECT_DOUBLE_EQ (orlom::sharedSettings().inputGain.get(), inputGainOf (0.125));
    EXPECT_EQ (ketta::storedSetting (kettam::sharedSettings(), 0), 0.875f);

    // The stereo editions in the same process keep their own sets, and settings
    // made through them do not reach the single-meter editions.
    EXPECT_NE (stereoVu.getSharedSetting (orlo::referenceSetting + orlo::panelIndexOffset), 0.125f);
    stereoVu.setSharedSetting (0.5f, orlo::referenceSetting);
    stereoPpm.setSharedSetting (0.5f, ketta::referenceSetting);
    EXPECT_EQ (orlom::getSharedSetting (1), 0.125f);
    EXPECT_EQ (ketta::storedSetting (kettam::sharedSettings(), 0), 0.875f);

    // Settings made through a single-meter instance stay in its library's set.
    firstVu.setSharedSetting (0.75f, 1);
    firstPpm.setSharedSetting (0.25f, 0);
    EXPECT_EQ (stereoVu.getSharedSetting (orlo::referenceSetting + orlo::panelIndexOffset), 0.5f);
    EXPECT_EQ (stereoPpm.getSharedSetting (ketta::referenceSetting), 0.5f);
}

TEST (SingleMeterSettings, TheSingleMeterEditionsNeverWriteTheStore)
{
    TemporaryStore store;
    ASSERT_TRUE (store.isReady());

    int writes = 0;
    zdk::setRegistryWriteObserver ([&] (const juce::String&, const juce::String&) { ++writes; });

    {
        ZdkOrloMAudioProcessor vu;
        ZdkKettaMAudioProcessor ppm;
        prepare (vu, 48000.0);
        prepare (ppm, 48000.0);
        vu.loadSharedSettings();
        ppm.loadSharedSettings();
        vu.setSharedSetting (0.3f, 1);
        ppm.setSharedSetting (0.3f, 1);
        vu.releaseResources();
        ppm.releaseResources();
    }

    zdk::setRegistryWriteObserver ({});
    EXPECT_EQ (writes, 0);
    EXPECT_TRUE (store.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}
} // namespace
