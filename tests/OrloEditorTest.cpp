// The stereo VU window driven headlessly, where it differs from the other
// editions' windows or where only this edition's window is held to a behaviour:
// the needles by the elapsed fraction of the block, a tick without the callback
// lock, the backlight, what the host hears and the meter type's retune. What
// every window does alike is in MeterWindowTest.cpp.

#include "ZdkOrloAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "OrloImages.h"
#include "OrloSharedSettings.h"
#include "OrloTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace zdktest::editor;

constexpr double sampleRate = 48000.0;
// 480 samples at 48 kHz is a 10 ms block.
constexpr int blockSize = 480;

// The strip is 250 pixels wide and 610 high, that is five 122-row faces stacked one above another
// (the assertions below check this).
juce::Image decodeBacklightStrip()
{
    return zdktest::decodeImage (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize);
}

/** Counts the pixels of the two dial faces of a meter-face image that differ
    from frame `face` of the backlight strip: (12, 16)-(261, 137) and
    (277, 16)-(526, 137). */
int dialPixelsDifferingFromFace (const juce::Image& image, const juce::Image& strip, int face)
{
    // Each dial is compared with rows 122 * face onward of the strip; for example, face 3 covers
    // strip rows 366 to 487.
    int differing = 0;

    for (const int left : { 12, 277 })
        for (int y = 0; y < 122; ++y)
            for (int x = 0; x < 250; ++x)
                if (image.getPixelAt (left + x, 16 + y).getARGB() != strip.getPixelAt (x, 122 * face + y).getARGB())
                    ++differing;

    return differing;
}

//==============================================================================
struct StereoVuWindow
{
    using Processor = ZdkOrloAudioProcessor;
    using Editor = ZdkOrloAudioProcessorEditor;
    static constexpr int blockSize = ::blockSize;
    static void resetSettings (Processor& p) { orlotest::applyDefaultSettings (p); }
};

/** Every case starts with the window open on the default settings. */
class OrloEditorTest : public WindowFixture<StereoVuWindow>
{
protected:
    OrloEditorTest() { openEditor(); }

    orlo::FrontPanel& front() { return *editor->frontPanel; }
    orlo::BackPanel& back() { return *editor->backPanel; }
    // This gives direct access to the processor's meters, so tests can set levels without running
    // audio.
    ZdkOrloAudioProcessor::Meter& meter (int m) { return processor->meters[m]; }
};

//==============================================================================
TEST_F (OrloEditorTest, NeedlesFollowTheLastBlockByTheElapsedFraction)
{
    struct Case
    {
        const char* what;
        float prevA, levelA, prevB, levelB;
        // blockStart and blockDuration go to the display state that the tick reads, and clock
        // becomes the fixture's time for that tick.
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
        // The fraction must stay finite even for a block of zero length.
        EXPECT_TRUE (std::isfinite (f));

        const auto needleA = front().meterA->getNeedleValue();
        const auto needleB = front().meterB->getNeedleValue();
        ASSERT_TRUE (std::isfinite (needleA));
        ASSERT_TRUE (std::isfinite (needleB));

        EXPECT_FLOAT_EQ (needleA, expectedNeedle (c.prevA, c.levelA, f));
        EXPECT_FLOAT_EQ (needleB, expectedNeedle (c.prevB, c.levelB, f));
        // The tick writes the value it shows back into the meter's displayLevel.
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

    // At the block's end the whole fraction has elapsed, so the newest level 0.4 is shown.
    now = 10.01;
    tick();
    EXPECT_NEAR (front().meterA->getNeedleValue(), 0.4f, 1.0e-5f);
}

TEST_F (OrloEditorTest, TickWithoutTheCallbackLockLeavesTheMetersButPushesTheControls)
{
    meter (0).prevLevel = meter (0).level = 0.6f;
    meter (1).prevLevel = meter (1).level = 0.3f;
    processor->display.blockStartTime = now;
    processor->display.blockDuration = 0.01;
    // This first tick takes the lock and sets the baseline. On the default settings the knobs read
    // 3 and 12 and the mid switch reads 1.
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
        // While this holder keeps the callback lock, the tick cannot take it. The meters then keep
        // their last values, while the controls are still pushed from the settings.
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
        // The reference text comes from setting text 5.
        EXPECT_EQ (back().referenceText, processor->getSettingText (5));
    }

    // Once the lock is free again, the next tick catches up: the needles show the new levels, the
    // over LED lights and the over counter is used up to 0.
    tick();
    EXPECT_FLOAT_EQ (front().meterA->getNeedleValue(), 1.2f);
    EXPECT_FLOAT_EQ (front().meterB->getNeedleValue(), 0.9f);
    EXPECT_EQ (front().meterA->overState, 1.0f);
    EXPECT_EQ (meter (0).overCounter, 0.0);
}

TEST_F (OrloEditorTest, AWaitingChangeKeepsTheTicksFromPushingTheModel)
{
    // The switch change is queued as a message and not applied yet, so the model still holds the
    // old hold mode.
    front().holdSwitch->setValue (2.0, juce::sendNotificationSync);
    processor->setSharedSetting (0.0f, orlo::overReferenceSetting);

    tick();
    EXPECT_EQ (front().holdSwitch->getValue(), 2.0);
    EXPECT_EQ (back().overReferenceKnob->getValue(), 3.0) << "not pushed while a change waits";

    // Delivering the message applies the switch: position 2 of 0 to 2 becomes the hold parameter
    // 1.0.
    deliverPendingMessages();
    tick();
    EXPECT_EQ (processor->getParameter (ZdkOrloAudioProcessor::holdParameter), 1.0f);
    // The application wrote the knob's value back over the other instance's change.
    EXPECT_EQ (processor->getSharedSetting (10), (float) (3.0 * (double) 0.333f));
    EXPECT_EQ (back().overReferenceKnob->getValue(), 3.0);
}

TEST_F (OrloEditorTest, BacklightFaceIsDrawnBehindBothMeters)
{
    const auto strip = decodeBacklightStrip();
    ASSERT_TRUE (strip.isValid());
    // 250 × 610 is five faces of 250 × 122.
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
            // face × 0.25 maps the settings 0, 0.25, ... 1 to faces 0 to 4.
            processor->setSharedSetting ((float) face * 0.25f, orlo::backlightSetting);
            tick();
            // The tick pushes the setting to the knob, and delivering messages lets the knob's
            // change redraw the face.
            deliverPendingMessages();

            EXPECT_EQ (front().backlightFace, face);
            EXPECT_EQ (back().backlightKnob->getValue(), (double) face);
            EXPECT_EQ (front().lrmsButton->getToggleState(), midSide);
            const auto& chosen = midSide ? front().backgroundMS : front().backgroundLR;
            // The background must share the pixel data of the chosen image, not just look like it.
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

    // Each setting goes to the nearest face and is held to 0 to 4; for example, 0.6 × 4 = 2.4
    // gives face 2, and 1.3 gives face 4.
    for (const auto& c : { OutOfRange { 2.0f, 4 }, OutOfRange { -1.0f, 0 }, OutOfRange { 1.3f, 4 }, OutOfRange { 0.6f, 2 } })
    {
        SCOPED_TRACE ("backlight setting " + juce::String (c.setting));
        processor->setSharedSetting (c.setting, orlo::backlightSetting);
        tick();
        deliverPendingMessages();
        // The second tick runs after the knob's change has been delivered, so the face it settled
        // on is what gets drawn.
        tick();

        EXPECT_GE (back().backlightKnob->getValue(), 0.0);
        EXPECT_LE (back().backlightKnob->getValue(), 4.0);
        EXPECT_EQ (dialPixelsDifferingFromFace (front().background, strip, c.face), 0);
    }

    // Here only face matters: it gives the expected face for the index set directly, and the
    // setting field is unused.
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

TEST_F (OrloEditorTest, HostHearsOnlyRealParameterChanges)
{
    // Open the window with a held maximum standing and the host listening.
    editor.reset();
    HostRecorder host (*processor);
    // Hold 0.5 is the switch's middle position, which the window must show without reporting it
    // back.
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

    // Only hold and lrms are host parameters. The knobs, the switches of the back panel and the
    // buttons that change the view must not reach the host. Only a real change of hold mode
    // restarts the maxima; setting the switch to where it already is does not.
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
        // The maxima are set again before each step, so each step's restart is judged on its own.
        meter (0).holdMax = 0.7;
        meter (1).holdMax = 0.4;

        s.action();
        // Delivering messages before the tick lets queued control changes land before the host's
        // changes are checked.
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
    // 0.75 is face 3, which the corner checks below read from strip rows starting at 122 × 3.
    processor->setSharedSetting (0.75f, orlo::backlightSetting);
    meter (0).prevLevel = meter (0).level = 0.8f;
    meter (1).prevLevel = meter (1).level = 0.35f;
    meter (0).prevHold = meter (0).holdLevel = 1.05f;
    meter (1).prevHold = meter (1).holdLevel = 0.5f;
    // A nonzero over counter lights the over LED for the picture.
    meter (0).overCounter = 100.0;
    processor->display.blockStartTime = now;
    processor->display.blockDuration = 0.01;
    tick();
    deliverPendingMessages();
    // Two ticks with the messages between them let the backlight setting reach the knob and then
    // the face before the snapshot.
    tick();

    const auto meterFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (meterFace.getWidth(), 540);
    ASSERT_EQ (meterFace.getHeight(), 167);

    // Dial corners away from needles and LED show the backlight face; the
    // bottom row shows the background artwork.
    const auto strip = decodeBacklightStrip();

    for (const auto& p : { juce::Point<int> (14, 18), juce::Point<int> (260, 18), juce::Point<int> (279, 130) })
    {
        // x is made relative to the dial it lies on, and y moves 16 rows up into the face; for
        // example, (279, 130) reads strip pixel (2, 480).
        const auto dialX = p.x < 277 ? p.x - 12 : p.x - 277;
        EXPECT_EQ (meterFace.getPixelAt (p.x, p.y).getARGB(), strip.getPixelAt (dialX, 122 * 3 + p.y - 16).getARGB());
    }

    EXPECT_EQ (meterFace.getPixelAt (300, 150).getARGB(), front().backgroundLR.getPixelAt (300, 150).getARGB());

    // A press at (260, 150) turns the window to the settings face.
    press (front(), 260.0f, 150.0f);
    deliverPendingMessages();
    ASSERT_TRUE (settingsFaceShown());

    const auto settingsFace = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (settingsFace.getPixelAt (5, 5).getARGB(), back().backgroundImage.getPixelAt (5, 5).getARGB());
    int differing = 0;

    for (int y = 0; y < 167; ++y)
        for (int x = 0; x < 540; ++x)
            differing += settingsFace.getPixelAt (x, y) != meterFace.getPixelAt (x, y) ? 1 : 0;

    // More than a quarter of the 90180 pixels, that is over 22545, must differ.
    EXPECT_GT (differing, 540 * 167 / 4) << "the settings face is another picture";

    // Set ZDK_EDITOR_SNAPSHOTS to a folder to keep the two pictures for a look.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZDK_EDITOR_SNAPSHOTS", {});

    // Only an absolute path is used, so nothing is written relative to the working folder.
    if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
    {
        juce::PNGImageFormat png;

        for (const auto& [name, image] : { std::pair<const char*, const juce::Image*> { "orlo-meter-face.png", &meterFace },
                                           std::pair<const char*, const juce::Image*> { "orlo-settings-face.png", &settingsFace } })
        {
            const auto file = juce::File (folder).getChildFile (name);
            // JUCE's FileOutputStream writes after what an existing file holds, so the old picture
            // is deleted first.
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

    // At 48 kHz and 480 samples this is 72000 / 480 = 150 blocks.
    for (int block = 0; block < (int) (1.5 * rate) / framesPerBlock; ++block)
    {
        for (int i = 0; i < framesPerBlock; ++i, ++sample)
        {
            // 0.25118864 is the amplitude of -12 dBFS, 10^(-12/20).
            const auto x = (float) (0.25118864 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sample / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        // The callback lock is held as a host would hold it around processBlock.
        const juce::ScopedLock lock (p.getCallbackLock());
        p.processBlock (buffer, midi);
    }

    // This is meter A's level after the last block.
    return p.meters[0].level;
}
} // namespace

TEST_F (OrloEditorTest, AMeterTypeStoredFromTheButtonReachesTheBallisticsAtTheNextBlock)
{
    // The registry default 0.5 runs type B while the button shows off (type A).
    // Opening the window applies the controls once (the backlight knob's push
    // comes back as a change), which stores type A from the button. The
    // processor's filters and calibration must both follow, or the meter would
    // run type A's calibration on type B's filters; no tick is needed for it.
    ASSERT_EQ (processor->getSharedSetting (orlo::meterTypeSetting + orlo::panelIndexOffset), 0.0f);
    EXPECT_TRUE (processor->getBallistics().isTunedForTypeA());

    // This processor is constructed while type A is in the shared settings, so it is the reference
    // for a meter tuned for type A.
    ZdkOrloAudioProcessor typeA;
    // The rate and block size are set before prepareToPlay, as a host sets them.
    typeA.setRateAndBufferSizeDetails (sampleRate, blockSize);
    typeA.prepareToPlay (sampleRate, blockSize);

    const auto reading = steadyReading (*processor, sampleRate, blockSize);
    const auto reference = steadyReading (typeA, sampleRate, blockSize);
    // The two readings must match, so the filters and the calibration both follow the stored type.
    EXPECT_NEAR (reading, reference, 1.0e-6f);
}
