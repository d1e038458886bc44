// The stereo PPM window driven headlessly, where it differs from the other
// editions' windows or where only this edition's window is held to a behaviour:
// the construction's change message and what it applies, a click restarting both
// holds in every hold mode, the settings face's layout and its reference knob's
// tenths, the pictures, and the value texts inside their boxes. What every
// window does alike is in MeterWindowTest.cpp.

#include "ZdkKettaAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "KettaImages.h"
#include "KettaSharedSettings.h"
#include "KettaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace zdktest::editor;

constexpr int blockSize = 512;
constexpr auto holdIndex = ZdkKettaAudioProcessor::holdParameter;
constexpr auto lrmsIndex = ZdkKettaAudioProcessor::lrmsParameter;

struct StereoPpmWindow
{
    using Processor = ZdkKettaAudioProcessor;
    using Editor = ZdkKettaAudioProcessorEditor;
    static constexpr int blockSize = ::blockSize;
    static void resetSettings (Processor& p) { ketta::testing::applyDefaultSettings (p); }
};

class KettaEditorTest : public WindowFixture<StereoPpmWindow>
{
protected:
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

    // Headless pictures of both faces beside the real windows' screenshots.
    saveHeadlessPictures ({ { "ketta_meter_face_headless.png", &meterFace },
                            { "ketta_settings_face_headless.png", &settingsFace } });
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

} // namespace
