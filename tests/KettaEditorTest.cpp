// The stereo PPM window driven headlessly: a real processor and editor, the
// editor's clock injected, its timer stopped so that only the test's ticks run,
// and the change broadcasts and command messages delivered by pumping the
// message queue, as the host's message thread would.

#include "ZdkKettaAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "KettaImages.h"
#include "KettaSharedSettings.h"
#include "Registry.h"
#include "SettingsRegistry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
using namespace zdktest::editor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr auto holdIndex = ZdkKettaAudioProcessor::holdParameter;
constexpr auto lrmsIndex = ZdkKettaAudioProcessor::lrmsParameter;

/** The registry defaults of the seven settings, in setting index order. */
constexpr float defaultSettings[ketta::numSettings] = { 0.5f, 0.52f, 0.5f, 0.5f, 0.222f, 0.0f, 0.5f };

class KettaEditorTest : public ::testing::Test
{
protected:
    KettaEditorTest()
    {
        processor = std::make_unique<ZdkKettaAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        // The settings are process-wide: every case starts from the defaults.
        for (int i = 0; i < ketta::numSettings; ++i)
            processor->setSharedSetting (defaultSettings[i], i);
    }

    ~KettaEditorTest() override
    {
        zdk::setRegistryWriteObserver ({});
        editor.reset();
        processor.reset();
    }

    /** Opens the window as the host does and lets its first messages arrive. */
    void openEditor()
    {
        editor.reset();
        editor = std::make_unique<ZdkKettaAudioProcessorEditor> (*processor, [this] { return now; });
        editor->stopTimer();
        deliverPendingMessages();
    }

    void tick() { editor->timerCallback(); }

    ketta::FrontPanel& front() { return *editor->frontPanel; }
    ketta::BackPanel& back() { return *editor->backPanel; }
    ZdkKettaAudioProcessor::Meter& meter (int m) { return processor->meters[m]; }

    /** Readings of both meters as the last block left them, steady. */
    void setReadings (double a, double b, double holdA, double holdB)
    {
        meter (0).level = a;
        meter (1).level = b;
        meter (0).prevLevel = (float) a;
        meter (1).prevLevel = (float) b;
        meter (0).holdLevel = holdA;
        meter (1).holdLevel = holdB;
        meter (0).prevHold = (float) holdA;
        meter (1).prevHold = (float) holdB;
        processor->display.blockStartTime = now;
        processor->display.blockDuration = 0.01;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    zdktest::TemporaryStore store;
    double now = 100.0;
    std::unique_ptr<ZdkKettaAudioProcessor> processor;
    std::unique_ptr<ZdkKettaAudioProcessorEditor> editor;
};

//==============================================================================
TEST_F (KettaEditorTest, OpeningAppliesTheControlsOnceAndTellsTheHostOnlyOfRealChanges)
{
    struct Case
    {
        const char* what;
        float hold, lrms;
        std::vector<ParameterChange> heard;
        double holdSwitch;
        bool midSide;
    };

    const Case cases[] = {
        { "host values between positions take the controls' positions", 0.3f, 0.3f,
          { { holdIndex, 0.5f }, { lrmsIndex, 0.0f } }, 1.0, false },
        { "a host value of 0.8 is On, 0.6 is mid/side", 0.8f, 0.6f,
          { { holdIndex, 1.0f }, { lrmsIndex, 1.0f } }, 2.0, true },
        { "values the controls show exactly are not sent again", 0.5f, 1.0f, {}, 1.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.reset();
        processor->setParameter (holdIndex, c.hold);
        processor->setParameter (lrmsIndex, c.lrms);

        HostRecorder host (*processor);
        editor = std::make_unique<ZdkKettaAudioProcessorEditor> (*processor, [this] { return now; });
        editor->stopTimer();
        // The construction's change message is still waiting: this hears it.
        const BroadcastCounter counter (front());
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1) << "one change message at construction";
        EXPECT_EQ (host.changes, c.heard);
        EXPECT_EQ (front().holdSwitch->getValue(), c.holdSwitch);
        EXPECT_EQ (front().lrmsButton->getToggleState(), c.midSide);
        const auto& chosen = c.midSide ? front().backgroundMS : front().backgroundLR;
        EXPECT_EQ (front().background.getPixelData(), chosen.getPixelData());
        EXPECT_FALSE (front().controlsChanged);
        EXPECT_FALSE (back().controlsChanged);

        // The texts were filled from the settings, and the window starts on the meter face.
        EXPECT_EQ (back().referenceText, "-12.0dBFS");
        EXPECT_EQ (back().integrationText, processor->getSettingText (4));
        EXPECT_EQ (back().holdText, "1.00s");
        EXPECT_EQ (back().returnText, "1.00s");
        EXPECT_TRUE (front().isVisible());
        EXPECT_FALSE (back().isVisible());
        EXPECT_EQ (editor->getWidth(), 540);
        EXPECT_EQ (editor->getHeight(), 167);
    }
}

TEST_F (KettaEditorTest, TickMovesBothNeedlesAndShowsTheHoldNeedlesUnlessHoldIsOff)
{
    openEditor();

    struct Case
    {
        float hold;
        bool shown;
    };

    for (const auto& c : { Case { 0.0f, false }, Case { 0.5f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.hold);
        processor->setParameter (holdIndex, c.hold);
        setReadings (1.1, 0.4, 2.0, 6.25);
        tick();

        EXPECT_FLOAT_EQ (front().meterA->getNeedleValue(), 1.1f);
        EXPECT_FLOAT_EQ (front().meterB->getNeedleValue(), 0.4f);
        EXPECT_FLOAT_EQ (front().meterA->getHoldValue(), 2.0f);
        EXPECT_FLOAT_EQ (front().meterB->getHoldValue(), 6.25f);
        EXPECT_EQ (front().meterA->showHold, c.shown);
        EXPECT_EQ (front().meterB->showHold, c.shown);
    }

    // Before the first block the fraction has no length: the needles rest on
    // the floor of the scale, never on a value that is not a number.
    setReadings (0.0, 0.0, 0.0, 0.0);
    processor->display.blockDuration = 0.0;
    tick();
    EXPECT_EQ (front().meterA->getNeedleValue(), 0.16f);
    EXPECT_EQ (front().meterB->getNeedleValue(), 0.16f);
}

TEST_F (KettaEditorTest, OverLedShowsNewThenLatchedUntilAClickClearsIt)
{
    openEditor();

    // Over count 0.333 is three on the knob: a run of four completes it.
    processor->setSharedSetting (0.333f, ketta::overCountSetting);
    const auto threshold = (double) (int) (9.0 * (double) 0.333f + 0.5) + 1.0;
    ASSERT_EQ (threshold, 4.0);

    enum Click { none, onA, onB };

    struct Step
    {
        const char* what;
        double counterA, counterB;
        Click click;
        float stateA, stateB;
    };

    const Step steps[] = {
        { "nothing yet: dark",                     0, 0, none, -1, -1 },
        { "completed run on A: new over",          4, 0, none,  1, -1 },
        { "later tick: latched",                   0, 0, none,  0, -1 },
        { "completed run on B",                    0, 5, none,  0,  1 },
        { "a short run on A changes nothing",      3, 0, none,  0,  0 },
        { "click on B darkens both latched LEDs",  0, 0, onB,  -1, -1 },
        { "the dark state clears the latches",     0, 0, none, -1, -1 },
        { "a new run lights A again",              4, 0, none,  1, -1 },
        { "new over on the clearing tick stays 1", 0, 4, onA,  -1,  1 },
        { "B latched again, A still dark",         0, 0, none, -1,  0 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        meter (0).overCounter = s.counterA;
        meter (1).overCounter = s.counterB;

        if (s.click == onA)
            press (*front().meterA, 100.0f, 50.0f);
        else if (s.click == onB)
            press (*front().meterB, 30.0f, 80.0f);

        tick();

        EXPECT_EQ (front().meterA->overState, s.stateA);
        EXPECT_EQ (front().meterB->overState, s.stateB);
        EXPECT_EQ (meter (0).overCounter, s.counterA >= threshold ? 0.0 : s.counterA);
        EXPECT_EQ (meter (1).overCounter, s.counterB >= threshold ? 0.0 : s.counterB);
        EXPECT_FALSE (front().meterA->overClearRequested);
        EXPECT_FALSE (front().meterB->holdResetRequested);
    }
}

TEST_F (KettaEditorTest, AClickOnAMeterRestartsBothHoldsInEveryHoldMode)
{
    openEditor();

    for (const auto hold : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (hold);
        processor->setParameter (holdIndex, hold);
        setReadings (0.5, 0.7, 3.0, 4.0);
        tick();

        press (*front().meterB, 10.0f, 10.0f);
        tick();

        EXPECT_EQ (meter (0).holdLevel, meter (0).level);
        EXPECT_EQ (meter (1).holdLevel, meter (1).level);
        EXPECT_FALSE (front().meterA->holdResetRequested);
        EXPECT_FALSE (front().meterB->holdResetRequested);
    }
}

TEST_F (KettaEditorTest, KnobCommandsStoreTheirSettingWithSinglePrecisionFactors)
{
    openEditor();
    auto& b = back();

    struct Case
    {
        const char* what;
        juce::Slider* knob;
        double position;
        int commandId, setting;
        float factor;
    };

    const Case cases[] = {
        { "reference at the top: 0.999984, not 1", b.referenceKnob,   24.0, 3, ketta::referenceSetting,   0.041666f },
        { "reference at 12",                       b.referenceKnob,   12.0, 3, ketta::referenceSetting,   0.041666f },
        { "integration at 20",                     b.integrationKnob, 20.0, 4, ketta::integrationSetting, 0.05f },
        { "hold time at 7",                        b.holdTimeKnob,    7.0,  5, ketta::holdTimeSetting,    0.05f },
        { "return at 13",                          b.returnKnob,      13.0, 6, ketta::returnTimeSetting,  0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.knob->setValue (c.position, juce::sendNotificationSync);
        deliverPendingMessages();

        // What the settings keep of the factor's product: the times on their 80 steps.
        const auto product = (float) (c.position * (double) c.factor);
        const auto stored = c.setting == ketta::referenceSetting
                                ? product
                                : (float) ((int) (product * 80.0f) * 0.0125);
        EXPECT_EQ (processor->getSharedSetting (c.setting), stored);

        // The next tick shows the new text and leaves the knob where the user put it.
        tick();
        EXPECT_EQ (back().text (c.setting), processor->getSettingText (c.setting + ketta::panelIndexOffset));
        EXPECT_EQ (c.knob->getValue(), c.position);
    }

    EXPECT_NEAR (processor->getSharedSetting (ketta::referenceSetting), 0.499992f, 1.0e-6f);

    // A command posted by a knob carries its own id.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.row (i).commandId, 3 + i);

    // Other command ids change nothing.
    float before[ketta::numSettings];

    for (int i = 0; i < ketta::numSettings; ++i)
        before[i] = processor->getSharedSetting (i);

    for (const int id : { 0, 1, 2, 7, 8, 9, -1 })
        editor->handleCommandMessage (id);

    for (int i = 0; i < ketta::numSettings; ++i)
        EXPECT_EQ (processor->getSharedSetting (i), before[i]);
}

TEST_F (KettaEditorTest, ChangesFromAnotherInstanceReachTheControlsOnTheNextTick)
{
    openEditor();
    auto& b = back();
    tick();
    ASSERT_EQ (b.referenceKnob->getValue(), 12.0);
    ASSERT_EQ (b.overCountKnob->getValue(), 2.0);
    ASSERT_EQ (b.midSwitch->getValue(), 1.0);

    struct Case
    {
        const char* what;
        int setting;
        float value;
        juce::Slider* knob;
        double shown;
    };

    // Fine knobs land on their fine grid first (0.1 for the reference, 0.25 for
    // the times), then on the nearest whole step.
    const Case cases[] = {
        { "reference 0.3: 7.2 -> 7",            ketta::referenceSetting,     0.3f,   b.referenceKnob,     7.0 },
        { "reference 0.6: 14.4 -> 14",          ketta::referenceSetting,     0.6f,   b.referenceKnob,     14.0 },
        { "reference 0.52: 12.48 -> 12.5 -> 13", ketta::referenceSetting,    0.52f,  b.referenceKnob,     13.0 },
        { "integration 0.2625: 5.25 -> 5",      ketta::integrationSetting,   0.2625f, b.integrationKnob,  5.0 },
        { "hold 0.8 -> 16",                     ketta::holdTimeSetting,      0.8f,   b.holdTimeKnob,      16.0 },
        { "return 0.3375: 6.75 -> 7",           ketta::returnTimeSetting,    0.3375f, b.returnKnob,       7.0 },
        { "over count 1 -> 9",                  ketta::overCountSetting,     1.0f,   b.overCountKnob,     9.0 },
        { "over reference 0.333 -> 0.999 -> 1", ketta::overReferenceSetting, 0.333f, b.overReferenceKnob, 1.0 },
        { "mid 1 -> 2",                         ketta::midAttenuationSetting, 1.0f,  b.midSwitch,         2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setSharedSetting (c.value, c.setting);
        tick();
        EXPECT_EQ (c.knob->getValue(), c.shown);

        if (c.setting <= ketta::returnTimeSetting)
        {
            EXPECT_EQ (b.text (c.setting), processor->getSettingText (c.setting + ketta::panelIndexOffset));

            // In the user's hand with the text unchanged: the ticks leave it.
            c.knob->setValue (c.shown == 1.0 ? 2.0 : 1.0, juce::dontSendNotification);
            const auto inHand = c.knob->getValue();
            tick();
            EXPECT_EQ (c.knob->getValue(), inHand);
        }
    }

    // The LR/MS choice from the host: the button and the mid/side picture.
    processor->setParameter (lrmsIndex, 1.0f);
    tick();
    EXPECT_TRUE (front().lrmsButton->getToggleState());
    EXPECT_EQ (front().background.getPixelData(), front().backgroundMS.getPixelData());
}

TEST_F (KettaEditorTest, ControlChangesApplyToTheSettingsAndTheHost)
{
    openEditor();
    const HostRecorder host (*processor);
    const BroadcastCounter counter (back());

    back().overCountKnob->setValue (9.0, juce::sendNotificationSync);
    back().overReferenceKnob->setValue (2.0, juce::sendNotificationSync);
    back().midSwitch->setValue (0.0, juce::sendNotificationSync);
    deliverPendingMessages();

    EXPECT_EQ (counter.count, 1) << "pending change messages merge";
    EXPECT_EQ (processor->getSharedSetting (ketta::overCountSetting), (float) (9.0 * (double) 0.111f));
    EXPECT_EQ (processor->getSharedSetting (ketta::overReferenceSetting), (float) (2.0 * (double) 0.333f));
    EXPECT_EQ (processor->getSharedSetting (ketta::midAttenuationSetting), 0.0f);
    EXPECT_TRUE (host.changes.empty()) << "the settings knobs are no host parameters";

    front().holdSwitch->setValue (2.0, juce::sendNotificationSync);
    front().lrmsButton->triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { holdIndex, 1.0f }, { lrmsIndex, 1.0f } }));
    EXPECT_EQ (front().background.getPixelData(), front().backgroundMS.getPixelData());
    EXPECT_EQ (processor->getHoldMode(), 2.0f);
}

TEST_F (KettaEditorTest, PressesFlipTheFacesAndLeavingTheSettingsSavesAllSevenInOrder)
{
    openEditor();

    struct Case
    {
        float x, y;
        bool flips;
    };

    for (const auto& c : { Case { 216, 142, true }, Case { 329, 166, true }, Case { 215, 150, false },
                           Case { 330, 150, false }, Case { 250, 141, false } })
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        press (front(), c.x, c.y);
        deliverPendingMessages();
        EXPECT_EQ (back().isVisible(), c.flips);
        EXPECT_NE (front().isVisible(), c.flips);

        if (c.flips)
        {
            press (back(), 450.0f, 150.0f);
            deliverPendingMessages();
            ASSERT_TRUE (front().isVisible());
        }
    }

    const float values[ketta::numSettings] = { 0.75f, 0.2625f, 0.8f, 0.1f, 0.555f, 0.666f, 1.0f };

    for (int i = 0; i < ketta::numSettings; ++i)
        processor->setSharedSetting (values[i], i);

    tick();

    std::vector<std::pair<juce::String, juce::String>> writes;
    zdk::setRegistryWriteObserver ([&writes] (const juce::String& path, const juce::String& text) { writes.push_back ({ path, text }); });

    press (front(), 300.0f, 160.0f);
    deliverPendingMessages();
    ASSERT_TRUE (back().isVisible());
    EXPECT_TRUE (writes.empty()) << "opening the settings face writes nothing";

    press (back(), 350.0f, 10.0f);
    deliverPendingMessages();
    ASSERT_TRUE (front().isVisible());

    // The times on their 80 steps, truncated.
    const auto stepped = [] (float x) { return (float) ((int) (x * 80.0f) * 0.0125); };
    const std::pair<const char*, float> expected[] = {
        { "kettaReference", values[0] },
        { "kettaIntegration", stepped (values[1]) },
        { "kettaHold", stepped (values[2]) },
        { "kettaReturn", stepped (values[3]) },
        { "kettaOver", values[4] },
        { "kettaOverReference", values[5] },
        { "kettaMS", values[6] },
    };

    ASSERT_EQ (writes.size(), std::size (expected));

    for (size_t i = 0; i < writes.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (writes[i].first, juce::String (zdk::registryKeys::ppmSettings) + "\\" + expected[i].first);
        EXPECT_EQ (writes[i].second.toStdString(), zdktest::g9 (expected[i].second));
    }
}

TEST_F (KettaEditorTest, TheSettingsFaceLaysOutItsSevenControls)
{
    openEditor();
    auto& b = back();

    struct Case
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
        double maximum, doubleClick;
        int dragDistance;
    };

    const Case cases[] = {
        { b.referenceKnob,     { 24, 34, 43, 41 },  24.0, 12.0, 250 },
        { b.integrationKnob,   { 136, 33, 43, 41 }, 20.0, 10.0, 250 },
        { b.holdTimeKnob,      { 80, 109, 43, 41 }, 20.0, 10.0, 250 },
        { b.returnKnob,        { 192, 109, 43, 41 }, 20.0, 10.0, 250 },
        { b.overReferenceKnob, { 418, 33, 43, 41 }, 3.0,  3.0,  120 },
        { b.overCountKnob,     { 475, 109, 43, 41 }, 9.0,  2.0,  250 },
        { b.midSwitch,         { 200, 34, 70, 67 },  2.0,  0.0,  250 },
    };

    for (const auto& c : cases)
    {
        auto& s = dynamic_cast<juce::Slider&> (*c.control);
        SCOPED_TRACE (c.bounds.toString());
        EXPECT_EQ (s.getBounds(), c.bounds);
        EXPECT_EQ (s.getMaximum(), c.maximum);
        EXPECT_EQ (s.getInterval(), 1.0);
        EXPECT_EQ (s.getDoubleClickReturnValue(), c.doubleClick);
        EXPECT_EQ (s.getMouseDragSensitivity(), c.dragDistance);
    }

    EXPECT_EQ (b.referenceKnob->defaultDragDistance, 250);
    EXPECT_TRUE (b.getWantsKeyboardFocus());

    // Shift on the reference knob: tenths of a dB over four times the distance.
    b.referenceKnob->setValue (12.0, juce::dontSendNotification);
    b.referenceKnob->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_DOUBLE_EQ (b.referenceKnob->getInterval(), 0.1);
    EXPECT_EQ (b.referenceKnob->getMouseDragSensitivity(), 1000);
    b.referenceKnob->setValue (12.3, juce::dontSendNotification);
    b.referenceKnob->modifierKeysChanged (juce::ModifierKeys());
    EXPECT_EQ (b.referenceKnob->getValue(), 12.0);
    EXPECT_EQ (b.referenceKnob->getMouseDragSensitivity(), 250);
}
} // namespace

namespace
{
TEST_F (KettaEditorTest, WholeWindowRendersBothFaces)
{
    openEditor();
    processor->setParameter (holdIndex, 1.0f);
    setReadings (1.0, 0.25, 2.0, 0.5);
    meter (0).overCounter = 100.0;
    tick();

    const auto meterFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (meterFace.getWidth(), 540);
    ASSERT_EQ (meterFace.getHeight(), 167);

    // Away from needles and LED the window shows the background artwork.
    for (const auto& p : { juce::Point<int> (30, 40), juce::Point<int> (300, 150), juce::Point<int> (500, 120) })
        EXPECT_EQ (meterFace.getPixelAt (p.x, p.y).getARGB(), front().backgroundLR.getPixelAt (p.x, p.y).getARGB());

    // Meter A's needle, cream, where the law puts 1.0 (89.69 degrees: straight up).
    const auto needle = meterFace.getPixelAt (12 + 126, 16 + 60);
    EXPECT_GT (needle.getRed(), 200);
    EXPECT_GT (needle.getGreen(), 190);

    press (front(), 260.0f, 150.0f);
    deliverPendingMessages();
    ASSERT_TRUE (back().isVisible());
    const auto settingsFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (settingsFace.getPixelAt (5, 5).getARGB(), back().backgroundImage.getPixelAt (5, 5).getARGB());

   #ifdef ZDK_SCREENSHOT_DIR
    // Headless pictures of both faces beside the real windows' screenshots.
    const juce::File folder (ZDK_SCREENSHOT_DIR);
    folder.createDirectory();

    for (const auto& [name, image] : { std::pair<const char*, const juce::Image*> { "ketta_meter_face_headless.png", &meterFace },
                                       std::pair<const char*, const juce::Image*> { "ketta_settings_face_headless.png", &settingsFace } })
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (*image, out));
    }
   #endif
}
} // namespace

namespace
{
TEST_F (KettaEditorTest, EveryTextIsDrawnInsideTheBoxThatIsRepaintedWhenItChanges)
{
    // When another instance changes a setting, only the text's box is repainted:
    // every pixel the text can touch must lie inside it, or a stale glyph stays.
    openEditor();
    auto& b = back();
    b.setVisible (true);

    struct Case
    {
        juce::String* text;
        juce::Rectangle<int> box;
    };

    const Case cases[] = {
        { &b.referenceText,   { 14, 73, 62, 14 } },
        { &b.integrationText, { 132, 72, 52, 14 } },
        { &b.holdText,        { 75, 147, 52, 14 } },
        { &b.returnText,      { 187, 147, 52, 14 } },
    };

    for (const auto& c : cases)
    {
        const auto saved = *c.text;

        // The widest texts the settings give, and none.
        for (const auto& shown : { juce::String ("-24.0dBFS"), juce::String ("100.0ms"), juce::String ("10.00s") })
        {
            SCOPED_TRACE (shown + " in " + c.box.toString());
            *c.text = {};
            const auto without = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
            *c.text = shown;
            const auto with = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);

            int inside = 0, outside = 0;

            for (int y = 0; y < b.getHeight(); ++y)
                for (int x = 0; x < b.getWidth(); ++x)
                    if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                        ++(c.box.contains (x, y) ? inside : outside);

            EXPECT_GT (inside, 20);
            EXPECT_EQ (outside, 0);
        }

        *c.text = saved;
    }

    // The boxes the table gives are the ones drawn and repainted.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.row (i).textBox, cases[i].box);
}

TEST_F (KettaEditorTest, HelpButtonOpensAnExistingManualFileOrFolder)
{
    std::vector<juce::File> opened;
    zdk::setManualOpener ([&opened] (const juce::File& f) { opened.push_back (f); return true; });
    const auto manualPathValue = juce::String (zdk::registryKeys::suite) + "\\manualpath";
    const auto folder = store.getFolder();
    const auto manual = folder.getChildFile ("Ketta Manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));

    struct Case
    {
        juce::String path;
        juce::File expected;
    };

    for (const auto& c : { Case { manual.getFullPathName(), manual }, Case { folder.getFullPathName(), folder },
                           Case { folder.getChildFile ("gone.pdf").getFullPathName(), {} }, Case { "Ketta Manual.pdf", {} } })
    {
        SCOPED_TRACE (c.path);
        opened.clear();
        zdk::registry::setValue (manualPathValue, c.path);
        openEditor();

        front().helpButton->triggerClick();
        deliverPendingMessages();

        EXPECT_EQ (opened.size(), c.expected == juce::File() ? 0u : 1u);

        if (! opened.empty())
        {
            EXPECT_EQ (opened.front(), c.expected);
        }
    }

    zdk::setManualOpener ({});
}
} // namespace
