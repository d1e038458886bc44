// The stereo VU window driven headlessly: a real processor and editor, the
// editor's clock injected, its timer stopped so that only the test's ticks run,
// and the change broadcasts and command messages delivered by pumping the
// message queue, as the host's message thread would.

#include "ZdkOrloAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "EditorTick.h"
#include "OrloImages.h"
#include "OrloSharedSettings.h"
#include "OrloTestSupport.h"
#include "Registry.h"
#include "SettingsRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
using namespace zdktest::editor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

const juce::String vuKey = zdk::registryKeys::vuSettings;
const juce::String manualPathValue = juce::String (zdk::registryKeys::suite) + "\\manualpath";

juce::Image decodeBacklightStrip()
{
    return zdktest::decodeImage (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize);
}

/** Counts the pixels of the two dial faces of a meter-face image that differ
    from frame `face` of the backlight strip: (12, 16)-(261, 137) and
    (277, 16)-(526, 137). */
int dialPixelsDifferingFromFace (const juce::Image& image, const juce::Image& strip, int face)
{
    int differing = 0;

    for (const int left : { 12, 277 })
        for (int y = 0; y < 122; ++y)
            for (int x = 0; x < 250; ++x)
                if (image.getPixelAt (left + x, 16 + y).getARGB() != strip.getPixelAt (x, 122 * face + y).getARGB())
                    ++differing;

    return differing;
}

//==============================================================================
class OrloEditorTest : public ::testing::Test
{
protected:
    OrloEditorTest()
    {
        processor = std::make_unique<ZdkOrloAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        // The settings are process-wide: every case starts from the defaults,
        // whatever an earlier case in this process left.
        orlotest::applyDefaultSettings (*processor);

        openEditor();
    }

    ~OrloEditorTest() override
    {
        // The observers capture the test's locals, which are gone by now; the
        // processor still writes the settings as it goes.
        zdk::setRegistryWriteObserver ({});
        zdk::setManualOpener ({});
        editor.reset();
        processor.reset();
    }

    /** Opens the window as the host does and lets its first messages arrive. */
    void openEditor()
    {
        editor.reset();
        editor = std::make_unique<ZdkOrloAudioProcessorEditor> (*processor, [this] { return now; });
        editor->stopTimer();
        deliverPendingMessages();
    }

    void tick()
    {
        editor->timerCallback();
    }

    orlo::FrontPanel& front() { return *editor->frontPanel; }
    orlo::BackPanel& back() { return *editor->backPanel; }
    ZdkOrloAudioProcessor::Meter& meter (int m) { return processor->meters[m]; }

    bool settingsFaceShown() { return back().isVisible() && ! front().isVisible(); }
    bool meterFaceShown() { return front().isVisible() && ! back().isVisible(); }

    juce::ScopedJuceInitialiser_GUI gui;
    zdktest::TemporaryStore store;
    const juce::File& configFolder = store.getFolder();
    double now = 100.0;
    std::unique_ptr<ZdkOrloAudioProcessor> processor;
    std::unique_ptr<ZdkOrloAudioProcessorEditor> editor;
};

//==============================================================================
TEST_F (OrloEditorTest, NeedlesFollowTheLastBlockByTheElapsedFraction)
{
    struct Case
    {
        const char* what;
        float prevA, levelA, prevB, levelB;
        double blockStart, blockDuration, clock;
    };

    const Case cases[] = {
        { "falling, 40 % into the block",      0.8f, 0.4f, 0.6f, 0.2f,  10.0, 0.01, 10.004 },
        { "rising is shown at once",           0.3f, 0.9f, 0.1f, 1.2f,  10.0, 0.01, 10.002 },
        { "falling past the block's end",      0.8f, 0.4f, 1.3f, 1.1f,  10.0, 0.01, 10.015 },
        { "clock before the block: c = 0",     0.8f, 0.4f, 0.5f, 0.25f, 10.0, 0.01, 9.990 },
        { "block of no samples: newest value", 0.8f, 0.4f, 0.7f, 0.1f,  10.0, 0.0,  10.004 },
        { "no length and no time elapsed",     0.8f, 0.4f, 0.7f, 0.1f,  10.0, 0.0,  10.0 },
        { "no block yet",                      0.0f, 0.0f, 0.0f, 0.0f,  0.0,  0.0,  100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        meter (0).prevLevel = c.prevA;
        meter (0).level = c.levelA;
        meter (1).prevLevel = c.prevB;
        meter (1).level = c.levelB;
        // The hold needles follow the same rule (hold mode Off shows them as they are).
        meter (0).prevHold = c.prevB;
        meter (0).holdLevel = c.levelB;
        meter (1).prevHold = c.prevA;
        meter (1).holdLevel = c.levelA;
        processor->display.blockStartTime = c.blockStart;
        processor->display.blockDuration = c.blockDuration;
        now = c.clock;

        tick();

        const auto f = expectedFraction (c.clock, c.blockStart, c.blockDuration);
        EXPECT_TRUE (std::isfinite (f));

        const auto needleA = front().meterA->getNeedleValue();
        const auto needleB = front().meterB->getNeedleValue();
        ASSERT_TRUE (std::isfinite (needleA));
        ASSERT_TRUE (std::isfinite (needleB));

        EXPECT_FLOAT_EQ (needleA, expectedNeedle (c.prevA, c.levelA, f));
        EXPECT_FLOAT_EQ (needleB, expectedNeedle (c.prevB, c.levelB, f));
        EXPECT_FLOAT_EQ (meter (0).displayLevel, needleA);
        EXPECT_FLOAT_EQ (meter (1).displayLevel, needleB);

        EXPECT_FLOAT_EQ (front().meterA->getHoldValue(), expectedNeedle (c.prevB, c.levelB, f));
        EXPECT_FLOAT_EQ (front().meterB->getHoldValue(), expectedNeedle (c.prevA, c.levelA, f));
        EXPECT_FALSE (front().meterA->showHold);
    }

    // Spot checks of the rule against plain numbers.
    meter (0).prevLevel = 0.8f;
    meter (0).level = 0.4f;
    processor->display.blockStartTime = 10.0;
    processor->display.blockDuration = 0.01;
    now = 10.0025;
    tick();
    EXPECT_NEAR (front().meterA->getNeedleValue(), 0.7f, 1.0e-5f);

    now = 10.01;
    tick();
    EXPECT_NEAR (front().meterA->getNeedleValue(), 0.4f, 1.0e-5f);
}

TEST_F (OrloEditorTest, OverLedShowsNewThenLatchedUntilAClickClearsIt)
{
    // Over count 0.333 is three samples on the knob, so a run of four completes it.
    processor->setSharedSetting (0.333f, orlo::overCountSetting);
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
        { "click on A darkens both latched LEDs",  0, 0, onA,  -1, -1 },
        { "the dark state clears the latches",     0, 0, none, -1, -1 },
        { "and they stay dark",                    0, 0, none, -1, -1 },
        { "a new run lights A again",              4, 0, none,  1, -1 },
        { "latched",                               0, 0, none,  0, -1 },
        { "new over on the clearing tick stays 1", 0, 4, onB,  -1,  1 },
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

        // A completed run is taken from the processor, a short one left for it.
        EXPECT_EQ (meter (0).overCounter, s.counterA >= threshold ? 0.0 : s.counterA);
        EXPECT_EQ (meter (1).overCounter, s.counterB >= threshold ? 0.0 : s.counterB);

        for (auto* m : { front().meterA.get(), front().meterB.get() })
        {
            EXPECT_FALSE (m->overClearRequested);
            EXPECT_FALSE (m->holdResetRequested);
        }
    }
}

TEST_F (OrloEditorTest, TickWithoutTheCallbackLockLeavesTheMetersButPushesTheControls)
{
    meter (0).prevLevel = meter (0).level = 0.6f;
    meter (1).prevLevel = meter (1).level = 0.3f;
    processor->display.blockStartTime = now;
    processor->display.blockDuration = 0.01;
    tick();
    ASSERT_FLOAT_EQ (front().meterA->getNeedleValue(), 0.6f);
    ASSERT_EQ (back().overReferenceKnob->getValue(), 3.0);
    ASSERT_EQ (back().midSwitch->getValue(), 1.0);
    ASSERT_EQ (back().referenceKnob->getValue(), 12.0);

    // Another instance changes shared settings, and the audio moves on.
    processor->setSharedSetting (0.0f, orlo::overReferenceSetting);
    processor->setSharedSetting (1.0f, orlo::midAttenuationSetting);
    processor->setSharedSetting (0.75f, orlo::referenceSetting);
    meter (0).prevLevel = meter (0).level = 1.2f;
    meter (1).prevLevel = meter (1).level = 0.9f;
    meter (0).overCounter = 50.0;
    const auto textBefore = back().referenceText;

    {
        const CallbackLockHolder audioThread (processor->getCallbackLock());
        tick();

        EXPECT_FLOAT_EQ (front().meterA->getNeedleValue(), 0.6f);
        EXPECT_FLOAT_EQ (front().meterB->getNeedleValue(), 0.3f);
        EXPECT_EQ (front().meterA->overState, -1.0f);
        EXPECT_EQ (meter (0).overCounter, 50.0) << "the over run waits for a tick that gets the lock";

        EXPECT_EQ (back().overReferenceKnob->getValue(), 0.0);
        EXPECT_EQ (back().midSwitch->getValue(), 2.0);
        EXPECT_EQ (back().referenceKnob->getValue(), 18.0);
        EXPECT_NE (back().referenceText, textBefore);
        EXPECT_EQ (back().referenceText, processor->getSettingText (5));
    }

    tick();
    EXPECT_FLOAT_EQ (front().meterA->getNeedleValue(), 1.2f);
    EXPECT_FLOAT_EQ (front().meterB->getNeedleValue(), 0.9f);
    EXPECT_EQ (front().meterA->overState, 1.0f);
    EXPECT_EQ (meter (0).overCounter, 0.0);
}

TEST_F (OrloEditorTest, SeveralControlChangesArriveAsOneCallbackThatReadsTheControlsThen)
{
    const HostRecorder host (*processor);

    {
        const BroadcastCounter counter (front());
        front().holdSwitch->setValue (1.0, juce::sendNotificationSync);
        front().holdSwitch->setValue (2.0, juce::sendNotificationSync);
        EXPECT_TRUE (front().controlsChanged);
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1);
        EXPECT_FALSE (front().controlsChanged);
        EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { ZdkOrloAudioProcessor::holdParameter, 1.0f } }));
        EXPECT_EQ (processor->getHoldMode(), 2.0f);
    }

    {
        const BroadcastCounter counter (back());
        back().overCountKnob->setValue (9.0, juce::sendNotificationSync);
        back().overReferenceKnob->setValue (1.0, juce::sendNotificationSync);
        back().midSwitch->setValue (0.0, juce::sendNotificationSync);
        back().meterTypeButton->setToggleState (true, juce::sendNotificationSync);
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1);
        EXPECT_FALSE (back().controlsChanged);
        EXPECT_EQ (processor->getSharedSetting (9), (float) (9.0 * (double) 0.111f));
        EXPECT_EQ (processor->getSharedSetting (10), (float) (1.0 * (double) 0.333f));
        EXPECT_EQ (processor->getSharedSetting (4), 0.0f);
        EXPECT_EQ (processor->getSharedSetting (3), 1.0f);
    }
}

TEST_F (OrloEditorTest, AWaitingChangeKeepsTheTicksFromPushingTheModel)
{
    front().holdSwitch->setValue (2.0, juce::sendNotificationSync);
    processor->setSharedSetting (0.0f, orlo::overReferenceSetting);

    tick();
    EXPECT_EQ (front().holdSwitch->getValue(), 2.0);
    EXPECT_EQ (back().overReferenceKnob->getValue(), 3.0) << "not pushed while a change waits";

    deliverPendingMessages();
    tick();
    EXPECT_EQ (processor->getParameter (ZdkOrloAudioProcessor::holdParameter), 1.0f);
    // The application wrote the knob's value back over the other instance's change.
    EXPECT_EQ (processor->getSharedSetting (10), (float) (3.0 * (double) 0.333f));
    EXPECT_EQ (back().overReferenceKnob->getValue(), 3.0);
}

TEST_F (OrloEditorTest, APendingFlipAppliesNoControls)
{
    const HostRecorder host (*processor);
    const BroadcastCounter counter (front());

    front().holdSwitch->setValue (2.0, juce::sendNotificationSync);
    front().lrmsButton->setToggleState (true, juce::sendNotificationSync);
    press (front(), 250.0f, 150.0f);
    deliverPendingMessages();

    EXPECT_EQ (counter.count, 1);
    EXPECT_TRUE (settingsFaceShown());
    EXPECT_FALSE (front().flipRequested);
    EXPECT_FALSE (front().controlsChanged);
    EXPECT_FALSE (back().controlsChanged);
    EXPECT_TRUE (host.changes.empty());
    EXPECT_EQ (processor->getParameter (ZdkOrloAudioProcessor::holdParameter), 0.0f);
    EXPECT_EQ (processor->getParameter (ZdkOrloAudioProcessor::lrmsParameter), 0.0f);

    // The next tick shows the model again.
    tick();
    EXPECT_EQ (front().holdSwitch->getValue(), 0.0);
    EXPECT_FALSE (front().lrmsButton->getToggleState());
}

TEST_F (OrloEditorTest, LeavingTheSettingsFaceSavesAllEightSettingsInOrder)
{
    const float values[orlo::numSettings] = { 1.0f, 0.0f, 0.75f, 0.25f, 0.25f, 0.6f, 0.333f, 0.333f };

    for (int i = 0; i < orlo::numSettings; ++i)
        processor->setSharedSetting (values[i], i);

    // Let the window catch up with the model before anything is watched.
    tick();
    deliverPendingMessages();
    tick();

    std::vector<std::pair<juce::String, juce::String>> writes;
    zdk::setRegistryWriteObserver ([&writes] (const juce::String& path, const juce::String& text) { writes.push_back ({ path, text }); });

    press (front(), 300.0f, 160.0f);
    deliverPendingMessages();
    ASSERT_TRUE (settingsFaceShown());
    EXPECT_TRUE (writes.empty()) << "entering the settings writes nothing";

    press (back(), 350.0f, 20.0f);
    deliverPendingMessages();
    EXPECT_TRUE (meterFaceShown());
    EXPECT_FALSE (back().flipRequested);

    // The hold time is stored on its 80 steps.
    const auto storedHold = (float) ((int) (80.0 * (double) values[orlo::holdTimeSetting] + 0.5) * 0.0125);
    const std::pair<const char*, float> expected[] = {
        { "vuIntegration", values[orlo::integrationSetting] },
        { "vuReference", values[orlo::referenceSetting] },
        { "vuType", values[orlo::meterTypeSetting] },
        { "vuBacklit", values[orlo::backlightSetting] },
        { "vuM", values[orlo::midAttenuationSetting] },
        { "vuHold", storedHold },
        { "vuOver", values[orlo::overCountSetting] },
        { "vuOverRef", values[orlo::overReferenceSetting] },
    };

    ASSERT_EQ (writes.size(), std::size (expected));

    for (size_t i = 0; i < writes.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (writes[i].first, vuKey + "\\" + expected[i].first);
        EXPECT_EQ (writes[i].second.toStdString(), zdktest::g9 (expected[i].second));
        EXPECT_EQ (zdk::registry::getValue (writes[i].first, "missing"), writes[i].second);
    }

    // Entering again still writes nothing.
    writes.clear();
    press (front(), 216.0f, 142.0f);
    deliverPendingMessages();
    EXPECT_TRUE (settingsFaceShown());
    EXPECT_TRUE (writes.empty());
}

TEST_F (OrloEditorTest, KnobCommandsStoreTheirSettingWithSinglePrecisionFactors)
{
    struct Case
    {
        const char* what;
        juce::Slider* knob;
        double position;
        int panelIndex;
        float factor;
        juce::String* text;
    };

    auto& b = back();
    const Case cases[] = {
        { "reference at the top: 0.999984, not 1", b.referenceKnob,   24.0, 5, 0.041666f, &b.referenceText },
        { "reference at 12",                       b.referenceKnob,   12.0, 5, 0.041666f, &b.referenceText },
        { "integration at the top: exactly 1",     b.integrationKnob, 20.0, 6, 0.05f,     &b.integrationText },
        { "integration at 7",                      b.integrationKnob, 7.0,  6, 0.05f,     &b.integrationText },
        { "hold time at the top: exactly 1",       b.holdTimeKnob,    20.0, 8, 0.05f,     &b.holdText },
        { "hold time at 10",                       b.holdTimeKnob,    10.0, 8, 0.05f,     &b.holdText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto textBefore = *c.text;

        c.knob->setValue (c.position, juce::sendNotificationSync);
        deliverPendingMessages();

        const auto expected = (float) (c.knob->getValue() * (double) c.factor);
        EXPECT_EQ (processor->getSharedSetting (c.panelIndex), expected);

        tick();
        EXPECT_EQ (*c.text, processor->getSettingText (c.panelIndex));
        EXPECT_NE (*c.text, textBefore);
        EXPECT_EQ (c.knob->getValue(), c.position) << "the knob the user turned stays where it is";
    }

    // The top positions, one after another.
    b.referenceKnob->setValue (24.0, juce::sendNotificationSync);
    b.integrationKnob->setValue (20.0, juce::sendNotificationSync);
    b.holdTimeKnob->setValue (20.0, juce::sendNotificationSync);
    deliverPendingMessages();
    EXPECT_NEAR (processor->getSharedSetting (5), 0.999984f, 5.0e-7f);
    EXPECT_NE (processor->getSharedSetting (5), 1.0f);
    EXPECT_EQ (processor->getSharedSetting (6), 1.0f);
    EXPECT_EQ (processor->getSharedSetting (8), 1.0f);

    // Other command ids change nothing.
    float before[orlo::numSettings];

    for (int i = 0; i < orlo::numSettings; ++i)
        before[i] = processor->getSharedSetting (i + orlo::panelIndexOffset);

    for (const int id : { 0, 3, 4, 7, 9, 10, -1 })
        editor->handleCommandMessage (id);

    for (int i = 0; i < orlo::numSettings; ++i)
        EXPECT_EQ (processor->getSharedSetting (i + orlo::panelIndexOffset), before[i]);
}

TEST_F (OrloEditorTest, FineKnobsArePushedOnlyWhenTheirTextChanged)
{
    auto& b = back();
    tick();
    ASSERT_EQ (b.referenceKnob->getValue(), 12.0);
    ASSERT_EQ (b.integrationKnob->getValue(), 10.0);
    ASSERT_EQ (b.holdTimeKnob->getValue(), 10.0);

    // Knobs in the user's hand, their settings unchanged: the ticks leave them.
    b.referenceKnob->setValue (7.0, juce::dontSendNotification);
    b.integrationKnob->setValue (3.0, juce::dontSendNotification);
    b.holdTimeKnob->setValue (15.0, juce::dontSendNotification);
    tick();
    tick();
    EXPECT_EQ (b.referenceKnob->getValue(), 7.0);
    EXPECT_EQ (b.integrationKnob->getValue(), 3.0);
    EXPECT_EQ (b.holdTimeKnob->getValue(), 15.0);

    // Another instance changes the model: the next tick brings them, on the
    // knobs' whole steps (the value lands on a quarter first, then rounds).
    struct Case
    {
        const char* what;
        int setting;
        float value;
        juce::Slider* knob;
        double maximum;
    };

    const Case cases[] = {
        { "reference 0.3 -> 7.2 -> 7.25 -> 7",     orlo::referenceSetting,   0.3f,  b.referenceKnob,   24.0 },
        { "reference 0.6 -> 14.4 -> 14.5 -> 15",   orlo::referenceSetting,   0.6f,  b.referenceKnob,   24.0 },
        { "integration 0.21 -> 4.2 -> 4.25 -> 4",  orlo::integrationSetting, 0.21f, b.integrationKnob, 20.0 },
        { "hold 0.8 -> 16",                        orlo::holdTimeSetting,    0.8f,  b.holdTimeKnob,    20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setSharedSetting (c.value, c.setting);
        const auto panelIndex = c.setting + orlo::panelIndexOffset;
        const auto quarter = std::round (c.maximum * processor->getSharedSetting (panelIndex) * 4.0) / 4.0;
        const auto whole = std::floor (quarter + 0.5);

        tick();
        EXPECT_EQ (c.knob->getValue(), whole);

        // Moved by hand again: the unchanged text keeps the next tick off it.
        c.knob->setValue (whole == 1.0 ? 2.0 : 1.0, juce::dontSendNotification);
        const auto inHand = c.knob->getValue();
        tick();
        EXPECT_EQ (c.knob->getValue(), inHand);
    }
}

TEST_F (OrloEditorTest, BacklightFaceIsDrawnBehindBothMeters)
{
    const auto strip = decodeBacklightStrip();
    ASSERT_TRUE (strip.isValid());
    ASSERT_EQ (strip.getWidth(), 250);
    ASSERT_EQ (strip.getHeight(), 610);

    // Opening the window applied the controls once and drew the default face.
    EXPECT_EQ (front().backlightFace, 2);
    EXPECT_EQ (dialPixelsDifferingFromFace (front().background, strip, 2), 0);

    for (const bool midSide : { false, true })
    {
        processor->setParameter (ZdkOrloAudioProcessor::lrmsParameter, midSide ? 1.0f : 0.0f);

        for (int face = 0; face < 5; ++face)
        {
            SCOPED_TRACE ("face " + juce::String (face) + (midSide ? " mid/side" : " left/right"));
            processor->setSharedSetting ((float) face * 0.25f, orlo::backlightSetting);
            tick();
            deliverPendingMessages();

            EXPECT_EQ (front().backlightFace, face);
            EXPECT_EQ (back().backlightKnob->getValue(), (double) face);
            EXPECT_EQ (front().lrmsButton->getToggleState(), midSide);
            const auto& chosen = midSide ? front().backgroundMS : front().backgroundLR;
            EXPECT_EQ (front().background.getPixelData(), chosen.getPixelData());
            EXPECT_EQ (dialPixelsDifferingFromFace (front().background, strip, face), 0);
        }
    }

    // Values from outside the range choose the nearest face of the strip.
    struct OutOfRange
    {
        float setting;
        int face;
    };

    for (const auto& c : { OutOfRange { 2.0f, 4 }, OutOfRange { -1.0f, 0 }, OutOfRange { 1.3f, 4 }, OutOfRange { 0.6f, 2 } })
    {
        SCOPED_TRACE ("backlight setting " + juce::String (c.setting));
        processor->setSharedSetting (c.setting, orlo::backlightSetting);
        tick();
        deliverPendingMessages();
        tick();

        EXPECT_GE (back().backlightKnob->getValue(), 0.0);
        EXPECT_LE (back().backlightKnob->getValue(), 4.0);
        EXPECT_EQ (dialPixelsDifferingFromFace (front().background, strip, c.face), 0);
    }

    for (const auto& c : { OutOfRange { 0.0f, 0 }, OutOfRange { 0.0f, 4 } })
    {
        const auto index = c.face == 0 ? -7 : 99;
        SCOPED_TRACE ("face index " + juce::String (index));
        front().setBacklightFace (index);
        front().showBacklightFace();
        EXPECT_EQ (dialPixelsDifferingFromFace (front().background, strip, c.face), 0);
    }

    // The mid scale switch from an out-of-range setting stays on its three positions.
    processor->setSharedSetting (3.0f, orlo::midAttenuationSetting);
    tick();
    EXPECT_EQ (back().midSwitch->getValue(), 2.0);
    processor->setSharedSetting (-2.0f, orlo::midAttenuationSetting);
    tick();
    EXPECT_EQ (back().midSwitch->getValue(), 0.0);
}

TEST_F (OrloEditorTest, PressesOnTheNamePlateFlipToTheSettingsAndBack)
{
    struct Case
    {
        float x, y;
        bool flips;
    };

    const Case cases[] = {
        { 216.0f, 142.0f, true },
        { 329.0f, 166.0f, true },
        { 215.0f, 150.0f, false },
        { 330.0f, 150.0f, false },
        { 250.0f, 141.0f, false },
        { 270.0f, 155.0f, true },
        { 100.0f, 5.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("press at " + juce::String (c.x) + ", " + juce::String (c.y));
        ASSERT_TRUE (meterFaceShown());

        press (front(), c.x, c.y);
        EXPECT_EQ (front().flipRequested, c.flips);
        deliverPendingMessages();

        EXPECT_FALSE (front().flipRequested);
        EXPECT_EQ (settingsFaceShown(), c.flips);

        if (c.flips)
        {
            // Any press on the settings face's own background leads back.
            press (back(), 420.0f, 90.0f);
            deliverPendingMessages();
            EXPECT_FALSE (back().flipRequested);
            EXPECT_TRUE (meterFaceShown());
        }
    }
}

TEST_F (OrloEditorTest, HelpButtonOpensOnlyAnExistingManualFileOrFolder)
{
    std::vector<juce::File> opened;
    zdk::setManualOpener ([&opened] (const juce::File& f) { opened.push_back (f); return true; });

    const auto manual = configFolder.getChildFile ("Orlo Manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));
    const auto script = configFolder.getChildFile ("manual.sh");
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
        { "no manualpath value",     false, {},                                                 {} },
        { "empty path",              true,  {},                                                 {} },
        { "relative path",           true,  "Orlo Manual.pdf",                                  {} },
        { "a folder",                true,  configFolder.getFullPathName(),                     configFolder },
        { "a file that is not there", true, configFolder.getChildFile ("gone.pdf").getFullPathName(), {} },
        { "an existing file",        true,  manual.getFullPathName(),                           manual },
        { "an executable file",      true,  script.getFullPathName(),                           script },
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
        openEditor();
        const BroadcastCounter counter (front());

        front().helpButton->triggerClick();
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1) << "a click on help is a change like any other";
        EXPECT_FALSE (front().controlsChanged);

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

    EXPECT_FALSE (configFolder.getChildFile ("manual.sh.ran").exists()) << "never run";
}

TEST_F (OrloEditorTest, HostHearsOnlyRealParameterChanges)
{
    // Open the window with a held maximum standing and the host listening.
    editor.reset();
    HostRecorder host (*processor);
    processor->setParameter (ZdkOrloAudioProcessor::holdParameter, 0.5f);
    meter (0).holdMax = 0.7;
    meter (1).holdMax = 0.4;

    openEditor();

    const auto strip = decodeBacklightStrip();
    ASSERT_EQ (dialPixelsDifferingFromFace (front().background, strip, 2), 0) << "the controls were applied on opening";
    EXPECT_TRUE (host.changes.empty());
    EXPECT_EQ (meter (0).holdMax.get(), 0.7);
    EXPECT_EQ (meter (1).holdMax.get(), 0.4);
    EXPECT_EQ (front().holdSwitch->getValue(), 1.0);

    using Changes = std::vector<ParameterChange>;
    constexpr auto hold = ZdkOrloAudioProcessor::holdParameter;
    constexpr auto lrms = ZdkOrloAudioProcessor::lrmsParameter;

    struct Step
    {
        const char* what;
        std::function<void()> action;
        Changes heard;
        bool maximaRestarted;
    };

    const Step steps[] = {
        { "a tick", [this] { tick(); }, {}, false },
        { "an unrelated knob", [this] { back().overCountKnob->setValue (7.0, juce::sendNotificationSync); }, {}, false },
        { "the mid switch", [this] { back().midSwitch->setValue (2.0, juce::sendNotificationSync); }, {}, false },
        { "the meter type", [this] { back().meterTypeButton->triggerClick(); }, {}, false },
        { "the help button", [this] { front().helpButton->triggerClick(); }, {}, false },
        { "the hold switch to On", [this] { front().holdSwitch->setValue (2.0, juce::sendNotificationSync); }, { { hold, 1.0f } }, true },
        { "LR/MS to mid/side", [this] { front().lrmsButton->triggerClick(); }, { { lrms, 1.0f } }, false },
        { "the hold switch to where it is", [this] { front().holdSwitch->setValue (2.0, juce::sendNotificationSync); }, {}, false },
        { "backlight", [this] { back().backlightKnob->setValue (4.0, juce::sendNotificationSync); }, {}, false },
        { "LR/MS back", [this] { front().lrmsButton->triggerClick(); }, { { lrms, 0.0f } }, false },
        { "the hold switch to Off", [this] { front().holdSwitch->setValue (0.0, juce::sendNotificationSync); }, { { hold, 0.0f } }, true },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        host.changes.clear();
        meter (0).holdMax = 0.7;
        meter (1).holdMax = 0.4;

        s.action();
        deliverPendingMessages();
        tick();

        EXPECT_EQ (host.changes, s.heard);
        EXPECT_EQ (meter (0).holdMax.get(), s.maximaRestarted ? ZdkOrloAudioProcessor::restartedHoldMax : 0.7);
        EXPECT_EQ (meter (1).holdMax.get(), s.maximaRestarted ? ZdkOrloAudioProcessor::restartedHoldMax : 0.4);
    }
}

TEST_F (OrloEditorTest, WholeWindowRendersBothFaces)
{
    // Something to look at: needles, hold needles, a lit LED and texts.
    processor->setParameter (ZdkOrloAudioProcessor::holdParameter, 1.0f);
    processor->setSharedSetting (0.75f, orlo::backlightSetting);
    meter (0).prevLevel = meter (0).level = 0.8f;
    meter (1).prevLevel = meter (1).level = 0.35f;
    meter (0).prevHold = meter (0).holdLevel = 1.05f;
    meter (1).prevHold = meter (1).holdLevel = 0.5f;
    meter (0).overCounter = 100.0;
    processor->display.blockStartTime = now;
    processor->display.blockDuration = 0.01;
    tick();
    deliverPendingMessages();
    tick();

    const auto meterFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (meterFace.getWidth(), 540);
    ASSERT_EQ (meterFace.getHeight(), 167);

    // Dial corners away from needles and LED show the backlight face; the
    // bottom row shows the background artwork.
    const auto strip = decodeBacklightStrip();

    for (const auto& p : { juce::Point<int> (14, 18), juce::Point<int> (260, 18), juce::Point<int> (279, 130) })
    {
        const auto dialX = p.x < 277 ? p.x - 12 : p.x - 277;
        EXPECT_EQ (meterFace.getPixelAt (p.x, p.y).getARGB(), strip.getPixelAt (dialX, 122 * 3 + p.y - 16).getARGB());
    }

    EXPECT_EQ (meterFace.getPixelAt (300, 150).getARGB(), front().backgroundLR.getPixelAt (300, 150).getARGB());

    press (front(), 260.0f, 150.0f);
    deliverPendingMessages();
    ASSERT_TRUE (settingsFaceShown());

    const auto settingsFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (settingsFace.getPixelAt (5, 5).getARGB(), back().backgroundImage.getPixelAt (5, 5).getARGB());
    int differing = 0;

    for (int y = 0; y < 167; ++y)
        for (int x = 0; x < 540; ++x)
            differing += settingsFace.getPixelAt (x, y) != meterFace.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 540 * 167 / 4) << "the settings face is another picture";

    // Set ZDK_EDITOR_SNAPSHOTS to a folder to keep the two pictures for a look.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZDK_EDITOR_SNAPSHOTS", {});

    if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
    {
        juce::PNGImageFormat png;

        for (const auto& [name, image] : { std::pair<const char*, const juce::Image*> { "orlo-meter-face.png", &meterFace },
                                           std::pair<const char*, const juce::Image*> { "orlo-settings-face.png", &settingsFace } })
        {
            const auto file = juce::File (folder).getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (png.writeImageToStream (*image, out));
        }
    }
}
} // namespace

//==============================================================================
namespace
{
/** The steady needle value of a processor fed 1.5 s of a 1 kHz tone at -12 dBFS. */
float steadyReading (ZdkOrloAudioProcessor& p, double rate, int framesPerBlock)
{
    juce::AudioBuffer<float> buffer (2, framesPerBlock);
    juce::MidiBuffer midi;
    int sample = 0;

    for (int block = 0; block < (int) (1.5 * rate) / framesPerBlock; ++block)
    {
        for (int i = 0; i < framesPerBlock; ++i, ++sample)
        {
            const auto x = (float) (0.25118864 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sample / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        const juce::ScopedLock lock (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }

    return p.meters[0].level;
}
} // namespace

TEST_F (OrloEditorTest, AMeterTypeStoredFromTheButtonRetunesTheBallisticsOnTheNextTick)
{
    // The registry default 0.5 runs type B while the button shows off (type A).
    // Opening the window applies the controls once (the backlight knob's push
    // comes back as a change), which stores type A from the button; the next
    // tick must retune, or the meter would run type A's calibration on type B's
    // filters.
    ASSERT_EQ (processor->getSharedSetting (orlo::meterTypeSetting + orlo::panelIndexOffset), 0.0f);
    tick();
    EXPECT_EQ (processor->lastMeterType.get(), 0.0f);

    ZdkOrloAudioProcessor typeA;
    typeA.setRateAndBufferSizeDetails (sampleRate, blockSize);
    typeA.prepareToPlay (sampleRate, blockSize);

    const auto reading = steadyReading (*processor, sampleRate, blockSize);
    const auto reference = steadyReading (typeA, sampleRate, blockSize);
    EXPECT_NEAR (reading, reference, 1.0e-6f);
}
