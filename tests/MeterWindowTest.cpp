// What the windows of every edition do alike, as typed suites over the editions
// that share the behaviour: the four windows (the stereo VU and PPM, the single
// VU and PPM) for the meter face, the flips and the help button; the two stereo
// windows for their second meter and their settings face of knobs. The windows
// are driven headlessly: real processors and editors, the editors' clock
// injected, their timers stopped so that only the test's ticks run, and the
// change broadcasts and command messages delivered by pumping the message queue,
// as the host's message thread would. Each edition joins with its traits (its
// editor, its setting indices, its face geometry) and one line in a list; where
// the editions really differ, the edition's traits say how.

#include "ZdkKettaAudioProcessorEditor.h"
#include "ZdkKettaMAudioProcessorEditor.h"
#include "ZdkOrloAudioProcessorEditor.h"
#include "ZdkOrloMAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "KettaSharedSettings.h"
#include "KettaTestSupport.h"
#include "OrloSharedSettings.h"
#include "OrloTestSupport.h"
#include "Registry.h"
#include "SettingsRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace zdktest::editor;

/** A press on a meter face, and whether it shows the other face. A press that
    flips is followed by one on the other face that returns: at the given point,
    or over the version text on a version face. */
struct FlipCase
{
    float x, y;
    bool flips;
    std::optional<juce::Point<float>> returnAt = std::nullopt;
};

//==============================================================================
// The traits each edition's window gives the suites.

template <typename P, typename E, int lrms>
struct WindowOf
{
    using Processor = P;
    using Editor = E;
    static constexpr int holdIndex = P::holdParameter;
    /** -1 on a face of one needle: no left/right or mid/side. */
    static constexpr int lrmsIndex = lrms;
};

/** What the suites read of a window besides its types. */
struct WindowFacts
{
    const char* label;
    int width;
    /** Where a needle with no reading rests: 0 on the VU's scale, its floor on the PPM's. */
    float needleFloor;
    /** A hold reading high on the scale (the VU keeps no reading above 3). */
    double highHold;
    const char* manualName;
    /** Points on the settings face where no control lies. */
    std::vector<juce::Point<float>> settingsBackground;
};

/** Where a stereo edition keeps the settings its settings face shows: the
    registry key and this edition's setting indices. */
struct StereoSettings
{
    const char* key;
    int numSettings, reference, integration, holdTime, overCount, overReference, mid;
    /** -1 where there is none. */
    int meterType;
    /** The setting's text on the settings face is the processor's text of the
        setting index plus this. */
    int panelIndexOffset;
};

struct StereoVu : WindowOf<ZdkOrloAudioProcessor, ZdkOrloAudioProcessorEditor, ZdkOrloAudioProcessor::lrmsParameter>
{
    static constexpr int blockSize = 480;
    static inline const WindowFacts facts { "StereoVu", 540, 0.0f, 2.5, "Orlo Manual.pdf", { { 420.0f, 90.0f }, { 350.0f, 20.0f } } };
    static constexpr StereoSettings settings { zdk::registryKeys::vuSettings, orlo::numSettings, orlo::referenceSetting,
                                               orlo::integrationSetting, orlo::holdTimeSetting, orlo::overCountSetting,
                                               orlo::overReferenceSetting, orlo::midAttenuationSetting, orlo::meterTypeSetting,
                                               orlo::panelIndexOffset };

    static void resetSettings (Processor& p) { orlotest::applyDefaultSettings (p); }
    /** The processor reads the settings by panel index. */
    static float stored (Processor& p, int setting) { return p.getSharedSetting (setting + orlo::panelIndexOffset); }
    /** The meter type: a setting of the VU alone. */
    static juce::ToggleButton* meterTypeButton (orlo::BackPanel& b) { return b.meterTypeButton; }
};

struct StereoPpm : WindowOf<ZdkKettaAudioProcessor, ZdkKettaAudioProcessorEditor, ZdkKettaAudioProcessor::lrmsParameter>
{
    static constexpr int blockSize = 512;
    static inline const WindowFacts facts { "StereoPpm", 540, 0.16f, 6.25, "Ketta Manual.pdf", { { 450.0f, 150.0f }, { 350.0f, 10.0f } } };
    static constexpr StereoSettings settings { zdk::registryKeys::ppmSettings, ketta::numSettings, ketta::referenceSetting,
                                               ketta::integrationSetting, ketta::holdTimeSetting, ketta::overCountSetting,
                                               ketta::overReferenceSetting, ketta::midAttenuationSetting, -1,
                                               ketta::panelIndexOffset };

    static void resetSettings (Processor& p) { ketta::testing::applyDefaultSettings (p); }
    static float stored (Processor& p, int setting) { return p.getSharedSetting (setting); }
    static juce::ToggleButton* meterTypeButton (ketta::BackPanel&) { return nullptr; }
};

/** The single editions read their settings from the store when a window opens;
    each test has a store of its own. */
struct SingleVu : WindowOf<ZdkOrloMAudioProcessor, ZdkOrloMAudioProcessorEditor, -1>
{
    static constexpr int blockSize = 480;
    static inline const WindowFacts facts { "SingleVu", 274, 0.0f, 2.5, "ZDK Suite Manual.pdf", { { 10.0f, 10.0f } } };
    static void resetSettings (Processor&) {}
};

struct SinglePpm : WindowOf<ZdkKettaMAudioProcessor, ZdkKettaMAudioProcessorEditor, -1>
{
    static constexpr int blockSize = 480;
    static inline const WindowFacts facts { "SinglePpm", 274, 0.16f, 6.25, "ZDK Suite Manual.pdf", { { 10.0f, 10.0f } } };
    static void resetSettings (Processor&) {}
};

/** The flip area's edges: on the stereo faces (216, 142)-(329, 166) under the
    name plate, on the single faces (5, 142)-(123, 166) at the bottom left. */
std::vector<FlipCase> flipCases (int faceWidth)
{
    if (faceWidth == 540)
        return { { 216.0f, 142.0f, true, juce::Point<float> (420.0f, 90.0f) },
                 { 329.0f, 166.0f, true, juce::Point<float> (450.0f, 150.0f) },
                 { 215.0f, 150.0f, false },
                 { 330.0f, 150.0f, false },
                 { 250.0f, 141.0f, false },
                 { 270.0f, 155.0f, true, juce::Point<float> (420.0f, 90.0f) },
                 { 100.0f, 5.0f, false } };

    return { { 5.0f, 142.0f, true },
             { 123.0f, 166.0f, true },
             { 4.0f, 150.0f, false },
             { 124.0f, 150.0f, false },
             { 60.0f, 141.0f, false } };
}

struct EditionNames
{
    template <typename Edition>
    static std::string GetName (int) { return Edition::facts.label; }
};

//==============================================================================
template <typename Edition>
class MeterWindow : public WindowFixture<Edition>
{
protected:
    typename Edition::Processor::Meter& readings (int m) { return this->processor->meters[m]; }

    /** The last block left these readings on meter m; the clock stands at its end
        (c = 1). */
    void setReadings (int m, double previous, double level, double hold)
    {
        auto& r = readings (m);
        r.prevLevel = (float) previous;
        r.level = (decltype (r.level)) level;
        r.prevHold = (float) hold;
        r.holdLevel = (decltype (r.holdLevel)) hold;
        this->processor->display.blockStartTime = this->now - 0.01;
        this->processor->display.blockDuration = 0.01;
    }

    float parameter (int index)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        return this->processor->getParameter (index);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
};

using AllEditions = ::testing::Types<StereoVu, StereoPpm, SingleVu, SinglePpm>;
TYPED_TEST_SUITE (MeterWindow, AllEditions, EditionNames);

//==============================================================================
TYPED_TEST (MeterWindow, PressesInTheFlipAreaShowTheOtherFaceAndAPressThereReturns)
{
    this->openEditor();
    auto& front = this->meterFace();
    auto& back = this->settingsFace();

    for (const auto& c : flipCases (TypeParam::facts.width))
    {
        SCOPED_TRACE ("press at " + juce::String (c.x) + ", " + juce::String (c.y));
        ASSERT_TRUE (this->meterFaceShown());
        const HostRecorder host (*this->processor);

        press (front, c.x, c.y);
        EXPECT_EQ (front.flipRequested, c.flips);
        deliverPendingMessages();

        EXPECT_FALSE (front.flipRequested);
        EXPECT_EQ (back.isVisible(), c.flips);
        EXPECT_NE (front.isVisible(), c.flips);
        EXPECT_TRUE (host.changes.empty());

        if (c.flips)
        {
            // Any press on the other face's own background leads back, on a
            // version face over the version text, too.
            const auto at = c.returnAt.value_or (back.layout.versionBox.getCentre().toFloat());
            SCOPED_TRACE ("back at " + at.toString());
            press (back, at.x, at.y);
            deliverPendingMessages();
            EXPECT_FALSE (back.flipRequested);
            ASSERT_TRUE (this->meterFaceShown());
        }
    }
}

TYPED_TEST (MeterWindow, APendingFlipAppliesNoControls)
{
    this->openEditor();
    auto& front = this->meterFace();
    const HostRecorder host (*this->processor);

    {
        // The controls move, then a press on the flip area, before any of them
        // is delivered.
        const BroadcastCounter counter (front);
        front.holdSwitch->setValue (2.0, juce::sendNotificationSync);

        if (front.lrmsButton != nullptr)
            front.lrmsButton->setToggleState (true, juce::sendNotificationSync);

        // Inside the flip area: under the stereo name plate, at the single face's bottom left.
        press (front, TypeParam::facts.width == 540 ? 250.0f : 50.0f, 150.0f);
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1);
    }

    EXPECT_TRUE (this->settingsFaceShown());
    EXPECT_FALSE (front.flipRequested);
    EXPECT_FALSE (front.controlsChanged);
    EXPECT_FALSE (this->settingsFace().controlsChanged);
    EXPECT_TRUE (host.changes.empty());
    EXPECT_EQ (this->parameter (TypeParam::holdIndex), 0.0f);

    if (TypeParam::lrmsIndex >= 0)
    {
        EXPECT_EQ (this->parameter (TypeParam::lrmsIndex), 0.0f);
    }

    // The next tick shows the model again.
    this->tick();
    EXPECT_EQ (front.holdSwitch->getValue(), 0.0);

    if (front.lrmsButton != nullptr)
    {
        EXPECT_FALSE (front.lrmsButton->getToggleState());
    }

    // Back on the meter face the tick shows Hold again; then the switch moves to
    // On, and a double-click returns it to Off: both reach the host.
    const auto background = TypeParam::facts.settingsBackground.front();
    press (this->settingsFace(), background.x, background.y);
    deliverPendingMessages();
    ASSERT_TRUE (this->meterFaceShown());
    this->tick();
    ASSERT_EQ (front.holdSwitch->getValue(), 0.0);
    front.holdSwitch->setValue (2.0, juce::sendNotificationSync);
    deliverPendingMessages();
    front.holdSwitch->setValue (front.holdSwitch->getDoubleClickReturnValue(), juce::sendNotificationSync);
    deliverPendingMessages();
    EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { TypeParam::holdIndex, 1.0f }, { TypeParam::holdIndex, 0.0f } }));
}

TYPED_TEST (MeterWindow, TheHelpButtonOpensOnlyAnExistingManualFileOrFolder)
{
    std::vector<juce::File> opened;
    zdk::setManualOpener ([&opened] (const juce::File& f) { opened.push_back (f); return true; });

    const auto& folder = this->store.getFolder();
    const auto manualPathValue = juce::String (zdk::registryKeys::suite) + "\\manualpath";
    const auto manual = folder.getChildFile (TypeParam::facts.manualName);
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));
    const auto script = folder.getChildFile ("manual.sh");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\ntouch \"$0.ran\"\n"));
    script.setExecutePermission (true);

    struct Case
    {
        const char* what;
        bool stored;
        juce::String path;
        juce::File expected;
    };

    const Case cases[] = {
        { "no manualpath value",      false, {},                                               {} },
        { "empty path",               true,  {},                                               {} },
        { "relative path",            true,  TypeParam::facts.manualName,                            {} },
        { "a folder",                 true,  folder.getFullPathName(),                         folder },
        { "a file that is not there", true,  folder.getChildFile ("gone.pdf").getFullPathName(), {} },
        { "an existing file",         true,  manual.getFullPathName(),                         manual },
        { "an executable file",       true,  script.getFullPathName(),                         script },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        opened.clear();

        if (c.stored)
            zdk::registry::setValue (manualPathValue, c.path);
        else
            zdk::registry::deleteValue (manualPathValue);

        // The face reads the path when the window opens.
        this->openEditor();
        const BroadcastCounter counter (this->meterFace());

        this->meterFace().helpButton->triggerClick();
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1) << "a click on help is a change like any other";
        EXPECT_FALSE (this->meterFace().controlsChanged);

        if (c.expected == juce::File())
        {
            EXPECT_TRUE (opened.empty());
        }
        else
        {
            ASSERT_EQ (opened.size(), 1u);
            EXPECT_EQ (opened.front(), c.expected);
        }
    }

    EXPECT_FALSE (folder.getChildFile ("manual.sh.ran").exists()) << "never run";
}

TYPED_TEST (MeterWindow, TheTickMovesTheNeedlesAndShowsTheHoldNeedlesUnlessHoldIsOff)
{
    this->openEditor();
    auto& face = this->meterFace();

    struct Reading
    {
        double level, hold;
    };

    struct Case
    {
        float hold;
        bool shown;
    };

    // Steady readings, meter A's then meter B's (a single face has meter A only).
    for (const auto& r : { std::vector<Reading> { { 1.1, 2.0 }, { 0.4, TypeParam::facts.highHold } },
                           std::vector<Reading> { { 1.2, 2.0 }, { 1.2, 2.0 } } })
    {
        for (const auto& c : { Case { 0.0f, false }, Case { 0.2f, false }, Case { 0.25f, true }, Case { 0.5f, true },
                               Case { 1.0f, true } })
        {
            SCOPED_TRACE ("hold " + juce::String (c.hold) + ", meter A at " + juce::String (r[0].level));
            this->processor->setParameter (TypeParam::holdIndex, c.hold);

            for (int m = 0; m < face.getNumMeters(); ++m)
                this->setReadings (m, r[(size_t) m].level, r[(size_t) m].level, r[(size_t) m].hold);

            this->tick();

            for (int m = 0; m < face.getNumMeters(); ++m)
            {
                SCOPED_TRACE (m == 0 ? "meter A" : "meter B");
                EXPECT_FLOAT_EQ (face.meter (m).getNeedleValue(), (float) r[(size_t) m].level);
                EXPECT_FLOAT_EQ (face.meter (m).getHoldValue(), (float) r[(size_t) m].hold);
                EXPECT_EQ (face.meter (m).showHold, c.shown);
            }
        }
    }

    // A rise is shown at once; a fall glides along the last block by the time
    // elapsed since it began.
    this->processor->setParameter (TypeParam::holdIndex, 0.0f);

    const auto setAll = [this, &face] (double previous, double level, double startBeforeNow)
    {
        for (int m = 0; m < face.getNumMeters(); ++m)
            this->setReadings (m, previous, level, 0.0);

        this->processor->display.blockStartTime = this->now - startBeforeNow;
    };

    const auto expectAll = [&face] (float expected)
    {
        for (int m = 0; m < face.getNumMeters(); ++m)
            EXPECT_FLOAT_EQ (face.meter (m).getNeedleValue(), expected) << "meter " << m;
    };

    setAll (0.8, 1.0, 0.0025);
    this->tick();
    expectAll (1.0f);

    setAll (1.0, 0.6, 0.0025);
    this->tick();
    expectAll (expectedNeedle (1.0f, 0.6f, 0.25f));

    // Past the block's end the fall is not held back: 1.5 blocks.
    this->processor->display.blockStartTime = this->now - 0.015;
    this->tick();
    expectAll (expectedNeedle (1.0f, 0.6f, 1.5f));

    // Before the first block the fraction has no length: the needles rest on
    // the floor of the scale, never on a value that is not a number.
    setAll (0.0, 0.0, 0.01);
    this->processor->display.blockDuration = 0.0;
    this->tick();

    for (int m = 0; m < face.getNumMeters(); ++m)
        EXPECT_EQ (face.meter (m).getNeedleValue(), TypeParam::facts.needleFloor) << "meter " << m;
}

//==============================================================================
/** The stereo windows: two meters, the LR/MS button and a settings face of knobs
    whose settings every instance of the process shares. */
template <typename Edition>
class StereoMeterWindow : public MeterWindow<Edition>
{
protected:
    auto& panel() { return *this->editor->backPanel; }
    float stored (int setting) { return Edition::stored (*this->processor, setting); }
    void store (float value, int setting) { this->processor->setSharedSetting (value, setting); }
};

using StereoEditions = ::testing::Types<StereoVu, StereoPpm>;
TYPED_TEST_SUITE (StereoMeterWindow, StereoEditions, EditionNames);

TYPED_TEST (StereoMeterWindow, TheOverLedsShowNewThenLatchedUntilAClickOnEitherMeterClearsBoth)
{
    enum Click { none, onA, onB };

    struct Step
    {
        const char* what;
        double counterA, counterB;
        Click click;
        float stateA, stateB;
    };

    // Both LEDs lit and latched, then the same rule from either meter: one
    // sequence clears from meter A first, the other from meter B.
    const std::vector<Step> bothLatched {
        { "nothing yet: dark",                     0, 0, none, -1, -1 },
        { "completed run on A: new over",          4, 0, none,  1, -1 },
        { "later tick: latched",                   0, 0, none,  0, -1 },
        { "completed run on B",                    0, 5, none,  0,  1 },
        { "a short run on A changes nothing",      3, 0, none,  0,  0 },
    };

    const auto after = [] (std::vector<Step> first, const std::vector<Step>& then)
    {
        first.insert (first.end(), then.begin(), then.end());
        return first;
    };

    const std::vector<Step> sequences[] = {
        after (bothLatched, {
            { "click on A darkens both latched LEDs",  0, 0, onA,  -1, -1 },
            { "the dark state clears the latches",     0, 0, none, -1, -1 },
            { "and they stay dark",                    0, 0, none, -1, -1 },
            { "a new run lights A again",              4, 0, none,  1, -1 },
            { "latched",                               0, 0, none,  0, -1 },
            { "new over on the clearing tick stays 1", 0, 4, onB,  -1,  1 },
            { "B latched again, A still dark",         0, 0, none, -1,  0 },
        }),
        after (bothLatched, {
            { "click on B darkens both latched LEDs",  0, 0, onB,  -1, -1 },
            { "the dark state clears the latches",     0, 0, none, -1, -1 },
            { "a new run lights A again",              4, 0, none,  1, -1 },
            { "new over on the clearing tick stays 1", 0, 4, onA,  -1,  1 },
            { "B latched again, A still dark",         0, 0, none, -1,  0 },
        }),
    };

    for (const auto& steps : sequences)
    {
        SCOPED_TRACE (&steps == &sequences[0] ? "clearing from A first" : "clearing from B first");
        this->openEditor();
        auto& face = this->meterFace();

        // Over count 0.333 is three samples on the knob, so a run of four completes it.
        this->store (0.333f, TypeParam::settings.overCount);
        const auto threshold = (double) (int) (9.0 * (double) 0.333f + 0.5) + 1.0;
        ASSERT_EQ (threshold, 4.0);

        for (const auto& s : steps)
        {
            SCOPED_TRACE (s.what);
            this->readings (0).overCounter = s.counterA;
            this->readings (1).overCounter = s.counterB;

            if (s.click == onA)
                press (*face.meterA, 100.0f, 50.0f);
            else if (s.click == onB)
                press (*face.meterB, 30.0f, 80.0f);

            this->tick();

            EXPECT_EQ (face.meterA->overState, s.stateA);
            EXPECT_EQ (face.meterB->overState, s.stateB);

            // A completed run is taken from the processor, a short one left for it.
            EXPECT_EQ (this->readings (0).overCounter, s.counterA >= threshold ? 0.0 : s.counterA);
            EXPECT_EQ (this->readings (1).overCounter, s.counterB >= threshold ? 0.0 : s.counterB);

            for (auto* m : { face.meterA.get(), face.meterB.get() })
            {
                EXPECT_FALSE (m->overClearRequested);
                EXPECT_FALSE (m->holdResetRequested);
            }
        }
    }
}

TYPED_TEST (StereoMeterWindow, ControlChangesArriveAsOneCallbackThatReachesTheSettingsAndTheHost)
{
    this->openEditor();
    auto& front = this->meterFace();
    auto& b = this->panel();
    constexpr auto holdIndex = TypeParam::holdIndex;
    constexpr auto lrmsIndex = TypeParam::lrmsIndex;
    HostRecorder host (*this->processor);

    {
        const BroadcastCounter counter (front);
        front.holdSwitch->setValue (1.0, juce::sendNotificationSync);
        front.holdSwitch->setValue (2.0, juce::sendNotificationSync);
        EXPECT_TRUE (front.controlsChanged);
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1);
        EXPECT_FALSE (front.controlsChanged);
        EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { holdIndex, 1.0f } }));
        EXPECT_EQ (this->processor->getHoldMode(), 2.0f);
    }

    host.changes.clear();

    // The over reference on the VU's second position, on the PPM's third.
    const auto overReference = std::is_same_v<TypeParam, StereoVu> ? 1.0 : 2.0;

    {
        const BroadcastCounter counter (b);
        b.overCountKnob->setValue (9.0, juce::sendNotificationSync);
        b.overReferenceKnob->setValue (overReference, juce::sendNotificationSync);
        b.midSwitch->setValue (0.0, juce::sendNotificationSync);

        if (auto* typeButton = TypeParam::meterTypeButton (b))
            typeButton->setToggleState (true, juce::sendNotificationSync);

        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1) << "pending change messages merge";
        EXPECT_FALSE (b.controlsChanged);
        EXPECT_EQ (this->stored (TypeParam::settings.overCount), (float) (9.0 * (double) 0.111f));
        EXPECT_EQ (this->stored (TypeParam::settings.overReference), (float) (overReference * (double) 0.333f));
        EXPECT_EQ (this->stored (TypeParam::settings.mid), 0.0f);

        if (TypeParam::settings.meterType >= 0)
        {
            EXPECT_EQ (this->stored (TypeParam::settings.meterType), 1.0f);
        }

        EXPECT_TRUE (host.changes.empty()) << "the settings knobs are no host parameters";
    }

    // From Off, the hold switch and the LR/MS button together: the host hears both.
    this->processor->setParameter (holdIndex, 0.0f);
    this->tick();
    ASSERT_EQ (front.holdSwitch->getValue(), 0.0);
    host.changes.clear();

    front.holdSwitch->setValue (2.0, juce::sendNotificationSync);
    front.lrmsButton->triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { holdIndex, 1.0f }, { lrmsIndex, 1.0f } }));
    EXPECT_EQ (front.background.getPixelData(), front.backgroundMS.getPixelData());
    EXPECT_EQ (this->processor->getHoldMode(), 2.0f);
}

TYPED_TEST (StereoMeterWindow, KnobCommandsStoreTheirSettingWithSinglePrecisionFactors)
{
    this->openEditor();
    auto& b = this->panel();

    struct Case
    {
        const char* what;
        juce::Slider* knob;
        double position;
        int setting, commandId;
        float factor;
        /** The setting keeps the product on its 80 steps, truncated (the PPM's times). */
        bool onEightySteps;
    };

    constexpr auto reference = TypeParam::settings.reference;
    constexpr auto integration = TypeParam::settings.integration;
    constexpr auto holdTime = TypeParam::settings.holdTime;
    std::vector<Case> cases;
    std::vector<int> commandIds;

    if constexpr (std::is_same_v<TypeParam, StereoVu>)
    {
        cases = {
            { "reference at the top: 0.999984, not 1", b.referenceKnob,   24.0, reference,   5, 0.041666f, false },
            { "reference at 12",                       b.referenceKnob,   12.0, reference,   5, 0.041666f, false },
            { "integration at the top: exactly 1",     b.integrationKnob, 20.0, integration, 6, 0.05f,     false },
            { "integration at 7",                      b.integrationKnob, 7.0,  integration, 6, 0.05f,     false },
            { "hold time at the top: exactly 1",       b.holdTimeKnob,    20.0, holdTime,    8, 0.05f,     false },
            { "hold time at 10",                       b.holdTimeKnob,    10.0, holdTime,    8, 0.05f,     false },
        };
        commandIds = { 5, 6, 8 };
    }
    else
    {
        cases = {
            { "reference at the top: 0.999984, not 1", b.referenceKnob,   24.0, reference,   3, 0.041666f, false },
            { "reference at 12",                       b.referenceKnob,   12.0, reference,   3, 0.041666f, false },
            { "integration at 20",                     b.integrationKnob, 20.0, integration, 4, 0.05f,     true },
            { "hold time at 7",                        b.holdTimeKnob,    7.0,  holdTime,    5, 0.05f,     true },
            { "return at 13",                          b.returnKnob,      13.0, ketta::returnTimeSetting, 6, 0.05f, true },
        };
        commandIds = { 3, 4, 5, 6 };
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto row = b.indexOf (c.knob);
        ASSERT_GE (row, 0);
        EXPECT_EQ (b.row (row).commandId, c.commandId) << "a command posted by a knob carries its own id";
        const auto textBefore = b.text (row);

        c.knob->setValue (c.position, juce::sendNotificationSync);
        deliverPendingMessages();

        const auto product = (float) (c.position * (double) c.factor);
        const auto expected = c.onEightySteps ? (float) ((int) (product * 80.0f) * 0.0125) : product;
        EXPECT_EQ (this->stored (c.setting), expected);

        // The next tick shows the new text and leaves the knob where the user put it.
        this->tick();
        EXPECT_EQ (b.text (row), this->processor->getSettingText (c.setting + TypeParam::settings.panelIndexOffset));
        EXPECT_NE (b.text (row), textBefore);
        EXPECT_EQ (c.knob->getValue(), c.position) << "the knob the user turned stays where it is";
    }

    EXPECT_NEAR (this->stored (reference), 0.499992f, 1.0e-6f);

    // The top positions, one after another.
    b.referenceKnob->setValue (24.0, juce::sendNotificationSync);
    b.integrationKnob->setValue (20.0, juce::sendNotificationSync);
    b.holdTimeKnob->setValue (20.0, juce::sendNotificationSync);
    deliverPendingMessages();
    EXPECT_NEAR (this->stored (reference), 0.999984f, 5.0e-7f);
    EXPECT_NE (this->stored (reference), 1.0f);
    EXPECT_EQ (this->stored (integration), 1.0f);
    EXPECT_EQ (this->stored (holdTime), 1.0f);

    // Other command ids change nothing.
    std::vector<float> before;

    for (int i = 0; i < TypeParam::settings.numSettings; ++i)
        before.push_back (this->stored (i));

    for (int id = -1; id <= 10; ++id)
        if (std::find (commandIds.begin(), commandIds.end(), id) == commandIds.end())
            this->editor->handleCommandMessage (id);

    for (int i = 0; i < TypeParam::settings.numSettings; ++i)
        EXPECT_EQ (this->stored (i), before[(size_t) i]) << "setting " << i;
}

TYPED_TEST (StereoMeterWindow, ChangesFromAnotherInstanceReachTheControlsOnTheNextTick)
{
    this->openEditor();
    auto& b = this->panel();
    this->tick();

    // The defaults, as the controls show them.
    ASSERT_EQ (b.referenceKnob->getValue(), 12.0);
    ASSERT_EQ (b.integrationKnob->getValue(), 10.0);
    ASSERT_EQ (b.holdTimeKnob->getValue(), 10.0);
    ASSERT_EQ (b.overCountKnob->getValue(), 2.0);
    ASSERT_EQ (b.midSwitch->getValue(), 1.0);

    // Knobs in the user's hand, their settings unchanged: the ticks leave them.
    b.referenceKnob->setValue (7.0, juce::dontSendNotification);
    b.integrationKnob->setValue (3.0, juce::dontSendNotification);
    b.holdTimeKnob->setValue (15.0, juce::dontSendNotification);
    this->tick();
    this->tick();
    EXPECT_EQ (b.referenceKnob->getValue(), 7.0);
    EXPECT_EQ (b.integrationKnob->getValue(), 3.0);
    EXPECT_EQ (b.holdTimeKnob->getValue(), 15.0);

    // Left at a position no case below shows, so that every case sees its knob move.
    for (auto* knob : { (juce::Slider*) b.referenceKnob, (juce::Slider*) b.integrationKnob, (juce::Slider*) b.holdTimeKnob })
        knob->setValue (1.0, juce::dontSendNotification);

    this->tick();
    EXPECT_EQ (b.referenceKnob->getValue(), 1.0);

    struct Case
    {
        const char* what;
        int setting;
        float value;
        juce::Slider* control;
        double shown;
        /** A fine knob's fine grid, which the value lands on before the whole
            step rounds it; 0 for a control of whole steps. */
        double fineStep = 0.0;
        double maximum = 0.0;
    };

    std::vector<Case> cases;

    if constexpr (std::is_same_v<TypeParam, StereoVu>)
    {
        cases = {
            { "reference 0.3 -> 7.2 -> 7.25 -> 7",    orlo::referenceSetting,   0.3f,  b.referenceKnob,   7.0,  0.25, 24.0 },
            { "reference 0.6 -> 14.4 -> 14.5 -> 15",  orlo::referenceSetting,   0.6f,  b.referenceKnob,   15.0, 0.25, 24.0 },
            { "integration 0.21 -> 4.2 -> 4.25 -> 4", orlo::integrationSetting, 0.21f, b.integrationKnob, 4.0,  0.25, 20.0 },
            { "hold 0.8 -> 16",                       orlo::holdTimeSetting,    0.8f,  b.holdTimeKnob,    16.0, 0.25, 20.0 },
        };
    }
    else
    {
        // The PPM's reference knob lands on tenths, its times on quarters.
        cases = {
            { "reference 0.3: 7.2 -> 7",             ketta::referenceSetting,      0.3f,    b.referenceKnob,     7.0,  0.1,  24.0 },
            { "reference 0.6: 14.4 -> 14",           ketta::referenceSetting,      0.6f,    b.referenceKnob,     14.0, 0.1,  24.0 },
            { "reference 0.52: 12.48 -> 12.5 -> 13", ketta::referenceSetting,      0.52f,   b.referenceKnob,     13.0, 0.1,  24.0 },
            { "integration 0.2625: 5.25 -> 5",       ketta::integrationSetting,    0.2625f, b.integrationKnob,   5.0,  0.25, 20.0 },
            { "hold 0.8 -> 16",                      ketta::holdTimeSetting,       0.8f,    b.holdTimeKnob,      16.0, 0.25, 20.0 },
            { "return 0.3375: 6.75 -> 7",            ketta::returnTimeSetting,     0.3375f, b.returnKnob,        7.0,  0.25, 20.0 },
            { "over count 1 -> 9",                   ketta::overCountSetting,      1.0f,    b.overCountKnob,     9.0 },
            { "over reference 0.333 -> 0.999 -> 1",  ketta::overReferenceSetting,  0.333f,  b.overReferenceKnob, 1.0 },
            { "mid 1 -> 2",                          ketta::midAttenuationSetting, 1.0f,    b.midSwitch,         2.0 },
        };
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        this->store (c.value, c.setting);
        this->tick();
        EXPECT_EQ (c.control->getValue(), c.shown);

        if (c.fineStep > 0.0)
        {
            // On the fine grid first, then on the nearest whole step.
            const auto fine = std::round (c.maximum * this->stored (c.setting) / c.fineStep) * c.fineStep;
            EXPECT_EQ (std::floor (fine + 0.5), c.shown);

            const auto row = b.indexOf (c.control);
            ASSERT_GE (row, 0);
            EXPECT_EQ (b.text (row), this->processor->getSettingText (c.setting + TypeParam::settings.panelIndexOffset));

            // Moved by hand again: the unchanged text keeps the next tick off it.
            c.control->setValue (c.shown == 1.0 ? 2.0 : 1.0, juce::dontSendNotification);
            const auto inHand = c.control->getValue();
            this->tick();
            EXPECT_EQ (c.control->getValue(), inHand);
        }
    }

    // The LR/MS choice from the host: the button and the mid/side picture.
    this->processor->setParameter (TypeParam::lrmsIndex, 1.0f);
    this->tick();
    EXPECT_TRUE (this->meterFace().lrmsButton->getToggleState());
    EXPECT_EQ (this->meterFace().background.getPixelData(), this->meterFace().backgroundMS.getPixelData());
}

TYPED_TEST (StereoMeterWindow, LeavingTheSettingsFaceSavesEverySettingInOrderAndEnteringItNothing)
{
    this->openEditor();

    std::vector<float> values;
    std::vector<std::pair<const char*, float>> expected;

    if constexpr (std::is_same_v<TypeParam, StereoVu>)
    {
        values = { 1.0f, 0.0f, 0.75f, 0.25f, 0.25f, 0.6f, 0.333f, 0.333f };

        // The hold time is stored on its 80 steps, rounded.
        const auto storedHold = (float) ((int) (80.0 * (double) values[orlo::holdTimeSetting] + 0.5) * 0.0125);
        expected = {
            { "vuIntegration", values[orlo::integrationSetting] },
            { "vuReference", values[orlo::referenceSetting] },
            { "vuType", values[orlo::meterTypeSetting] },
            { "vuBacklit", values[orlo::backlightSetting] },
            { "vuM", values[orlo::midAttenuationSetting] },
            { "vuHold", storedHold },
            { "vuOver", values[orlo::overCountSetting] },
            { "vuOverRef", values[orlo::overReferenceSetting] },
        };
    }
    else
    {
        values = { 0.75f, 0.2625f, 0.8f, 0.1f, 0.555f, 0.666f, 1.0f };

        // The times on their 80 steps, truncated.
        const auto stepped = [] (float x) { return (float) ((int) (x * 80.0f) * 0.0125); };
        expected = {
            { "kettaReference", values[0] },
            { "kettaIntegration", stepped (values[1]) },
            { "kettaHold", stepped (values[2]) },
            { "kettaReturn", stepped (values[3]) },
            { "kettaOver", values[4] },
            { "kettaOverReference", values[5] },
            { "kettaMS", values[6] },
        };
    }

    ASSERT_EQ ((int) values.size(), TypeParam::settings.numSettings);

    for (int i = 0; i < TypeParam::settings.numSettings; ++i)
        this->store (values[(size_t) i], i);

    // Let the window catch up with the model before anything is watched.
    this->tick();
    deliverPendingMessages();
    this->tick();

    std::vector<std::pair<juce::String, juce::String>> writes;
    zdk::setRegistryWriteObserver ([&writes] (const juce::String& path, const juce::String& text) { writes.push_back ({ path, text }); });

    press (this->meterFace(), 300.0f, 160.0f);
    deliverPendingMessages();
    ASSERT_TRUE (this->settingsFaceShown());
    EXPECT_TRUE (writes.empty()) << "entering the settings writes nothing";

    const auto background = TypeParam::facts.settingsBackground.back();
    press (this->settingsFace(), background.x, background.y);
    deliverPendingMessages();
    ASSERT_TRUE (this->meterFaceShown());
    EXPECT_FALSE (this->settingsFace().flipRequested);

    ASSERT_EQ (writes.size(), expected.size());

    for (size_t i = 0; i < writes.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (writes[i].first, juce::String (TypeParam::settings.key) + "\\" + expected[i].first);
        EXPECT_EQ (writes[i].second.toStdString(), zdktest::g9 (expected[i].second));
        EXPECT_EQ (zdk::registry::getValue (writes[i].first, "missing"), writes[i].second);
    }

    // Entering again still writes nothing.
    writes.clear();
    press (this->meterFace(), 216.0f, 142.0f);
    deliverPendingMessages();
    EXPECT_TRUE (this->settingsFaceShown());
    EXPECT_TRUE (writes.empty());
}
} // namespace
