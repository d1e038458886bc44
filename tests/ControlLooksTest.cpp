// Every look rendered on a control of its face's size, headlessly, and compared
// pixel by pixel with the frame its rule must pick, cut from the same strip; and
// the Shift behaviour of the fine-adjust knobs. The stereo PPM's looks and knobs
// are rows beside the VU's.

#include "ControlLooks.h"
#include "FineAdjustSliders.h"
#include "KettaImages.h"
#include "KettaLooks.h"
#include "TestSupport.h"
#include "ZdkSharedImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new zdktest::JuceGuiEnvironment);

using zdktest::decodeImage;
using zdktest::render;

/** What a control must show: a frame of the strip of frameWidth x frameHeight
    starting at frameY, placed with its top-left corner at (atX, atY) and clipped
    by the control; or nothing at all. */
struct Expected
{
    std::optional<int> frameY;
    int atX = 0, atY = 0;
};

::testing::AssertionResult shows (const juce::Image& rendered, const juce::Image& strip,
                                  int frameWidth, int frameHeight, const Expected& e)
{
    for (int y = 0; y < rendered.getHeight(); ++y)
    {
        for (int x = 0; x < rendered.getWidth(); ++x)
        {
            const auto sx = x - e.atX, sy = y - e.atY;
            auto want = juce::Colour();   // transparent

            if (e.frameY && sx >= 0 && sy >= 0 && sx < frameWidth && sy < frameHeight
                && sx < strip.getWidth() && *e.frameY + sy < strip.getHeight())
                want = strip.getPixelAt (sx, *e.frameY + sy);

            const auto got = rendered.getPixelAt (x, y);

            if (got.getARGB() != want.getARGB())
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << got.toString() << ", expected " << want.toString();
        }
    }

    return ::testing::AssertionSuccess();
}

/** A strip's frames must differ from each other, or a wrong pick would pass. */
void expectFramesDistinct (const juce::Image& strip, int frameHeight, std::initializer_list<int> frames)
{
    for (auto a : frames)
    {
        for (auto b : frames)
        {
            if (a >= b)
                continue;

            bool differ = false;

            for (int y = 0; y < frameHeight && ! differ; ++y)
                for (int x = 0; x < strip.getWidth() && ! differ; ++x)
                    differ = strip.getPixelAt (x, a * frameHeight + y) != strip.getPixelAt (x, b * frameHeight + y);

            EXPECT_TRUE (differ) << "frames " << a << " and " << b;
        }
    }
}

//==============================================================================
// Knobs: 43 x 41 rotary sliders without a text box, frames of the knob strip.

struct KnobCase
{
    double value;
    std::optional<int> frame;
};

constexpr int knobWidth = 43, knobHeight = 41;

juce::Image knobStrip()
{
    return decodeImage (ZdkSharedImages::knob_strip_png, ZdkSharedImages::knob_strip_pngSize);
}

void setUpKnob (juce::Slider& knob, juce::LookAndFeel& look, double maximum, double step)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, maximum, step);
    knob.setLookAndFeel (&look);
    knob.setBounds (0, 0, knobWidth, knobHeight);
}

void checkKnob (juce::LookAndFeel& look, double maximum, double step, std::initializer_list<KnobCase> cases)
{
    const auto strip = knobStrip();
    juce::Slider knob;
    setUpKnob (knob, look, maximum, step);

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        ASSERT_EQ (knob.getValue(), c.value);

        const Expected e { c.frame ? std::optional<int> (*c.frame * knobHeight) : std::nullopt };
        EXPECT_TRUE (shows (render (knob), strip, knobWidth, knobHeight, e))
            << "value " << c.value << ", frame " << (c.frame ? *c.frame : -1);
    }

    knob.setLookAndFeel (nullptr);
}

TEST (ControlLooks, KnobStripHasFiftyOneDistinctFrames)
{
    const auto strip = knobStrip();
    ASSERT_EQ (strip.getWidth(), 43);
    ASSERT_EQ (strip.getHeight(), 2091);
    expectFramesDistinct (strip, knobHeight, { 0, 1, 2, 6, 8, 12, 15, 18, 19, 20, 23, 25, 28, 30,
                                               32, 33, 35, 37, 42, 44, 48, 49, 50 });
}

TEST (ControlLooks, BacklightKnobShowsFiveFixedFrames)
{
    zdk::Slider1Look look;
    checkKnob (look, 4.0, 1.0, { { 0, 15 }, { 1, 20 }, { 2, 25 }, { 3, 30 }, { 4, 35 } });

    // values between the steps cannot be reached with step 1 and draw nothing
    checkKnob (look, 4.0, 0.0, { { 2.5, std::nullopt }, { 0.25, std::nullopt }, { 3.999, std::nullopt },
                                 { 3.0, 30 } });
}

TEST (ControlLooks, ReferenceKnobTurnsByTwoPointZeroNine)
{
    zdk::SliderRefLook look;
    // floor (v x 2.09): 24 x 2.09 = 50.16 still lands on the last frame, and 23.5
    // reaches frame 49 where a factor of 50 / 24 would stay on 48
    checkKnob (look, 24.0, 0.25, { { 0, 0 }, { 0.25, 0 }, { 0.5, 1 }, { 12, 25 }, { 12.25, 25 },
                                   { 23.5, 49 }, { 23.75, 49 }, { 24, 50 } });

    // The stereo PPM's reference knob keeps this look in tenths: 12.3 shows
    // floor (12.3 x 2.09) = 25.
    checkKnob (look, 24.0, 0.1, { { 12.3, 25 }, { 0.1, 0 }, { 24.0, 50 } });
}

// The stereo PPM's integration, hold-time and return knobs, its over-reference and
// its over-count knob take the VU's looks under names of their own: each rule is
// checked on both.

TEST (ControlLooks, UniformKnobsTurnInProportionToTheirRange)
{
    zdk::SliderUniLook vuLook;
    ketta::Slider1Look ppmLook;

    for (auto* look : { (juce::LookAndFeel*) &vuLook, (juce::LookAndFeel*) &ppmLook })
    {
        SCOPED_TRACE (look == &vuLook ? "the VU's look" : "the PPM's look");
        checkKnob (*look, 20.0, 0.25, { { 0, 0 }, { 0.25, 0 }, { 0.5, 1 }, { 10, 25 }, { 19.75, 49 }, { 20, 50 } });
        checkKnob (*look, 20.0, 1.0, { { 0, 0 }, { 10, 25 }, { 20, 50 } });
        // the rule reads the range maximum, not a fixed 20
        checkKnob (*look, 10.0, 1.0, { { 5, 25 }, { 10, 50 } });

        // the integration knob itself: whole steps, then quarter steps while Shift is held
        const auto strip = knobStrip();
        zdk::mySlider knob;
        setUpKnob (knob, *look, 20.0, 1.0);
        knob.setValue (20.0, juce::dontSendNotification);
        EXPECT_TRUE (shows (render (knob), strip, knobWidth, knobHeight, { 50 * knobHeight }));

        knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        knob.setValue (0.25, juce::dontSendNotification);
        EXPECT_TRUE (shows (render (knob), strip, knobWidth, knobHeight, { 0 }));
        knob.setValue (0.5, juce::dontSendNotification);
        EXPECT_TRUE (shows (render (knob), strip, knobWidth, knobHeight, { knobHeight }));
        knob.setLookAndFeel (nullptr);
    }
}

TEST (ControlLooks, OverReferenceKnobFramesFollowItsPosition)
{
    zdk::SliderRefLedLook vuLook;
    ketta::Slider2Look ppmLook;

    for (auto* look : { (juce::LookAndFeel*) &vuLook, (juce::LookAndFeel*) &ppmLook })
    {
        SCOPED_TRACE (look == &vuLook ? "the VU's look" : "the PPM's look");
        checkKnob (*look, 3.0, 1.0, { { 0, 6 }, { 1, 19 }, { 2, 32 }, { 3, 44 } });
        // positions below 0.3 other than 0 match no rule
        checkKnob (*look, 3.0, 0.0, { { 0.5, std::nullopt }, { 0.89, std::nullopt }, { 0.95, 19 }, { 2.9, 32 } });
    }
}

TEST (ControlLooks, OverCountKnobFramesFollowItsPosition)
{
    zdk::SliderOverLedLook vuLook;
    ketta::Slider3Look ppmLook;

    for (auto* look : { (juce::LookAndFeel*) &vuLook, (juce::LookAndFeel*) &ppmLook })
    {
        SCOPED_TRACE (look == &vuLook ? "the VU's look" : "the PPM's look");
        checkKnob (*look, 9.0, 1.0, { { 0, 2 }, { 1, 8 }, { 2, 12 }, { 3, 18 }, { 4, 23 },
                                      { 5, 28 }, { 6, 33 }, { 7, 37 }, { 8, 42 }, { 9, 48 } });
        checkKnob (*look, 9.0, 0.0, { { 0.5, std::nullopt }, { 8.99, 42 } });
    }
}

TEST (ControlLooks, UndecodableStripDrawsNothing)
{
    struct BrokenKnobLook : zdk::KnobStripLook
    {
        BrokenKnobLook() : KnobStripLook ("not a png", 9) {}
        int frameFor (const juce::Slider&, float) const override { return 3; }
    };

    BrokenKnobLook look;
    EXPECT_FALSE (look.filmstrip.isValid());
    checkKnob (look, 4.0, 1.0, { { 2, std::nullopt } });
}

//==============================================================================
// Switches: linear horizontal sliders 0 .. 2 step 1.

void checkSwitch (juce::LookAndFeel& look, const juce::Image& strip, int width, int height,
                  int frameWidth, int frameHeight, int atX,
                  std::initializer_list<std::pair<double, int>> valueToFrameY)
{
    juce::Slider sw;
    sw.setSliderStyle (juce::Slider::LinearHorizontal);
    sw.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    sw.setRange (0.0, 2.0, 0.0);
    sw.setLookAndFeel (&look);
    sw.setBounds (0, 0, width, height);

    for (const auto& [value, frameY] : valueToFrameY)
    {
        sw.setValue (value, juce::dontSendNotification);
        EXPECT_TRUE (shows (render (sw), strip, frameWidth, frameHeight, { frameY, atX, 0 })) << "value " << value;
    }

    sw.setLookAndFeel (nullptr);
}

TEST (ControlLooks, HoldSwitchKeepsItsStripOrderAndTrackOffset)
{
    const auto strip = decodeImage (ZdkSharedImages::hold_switch_strip_png, ZdkSharedImages::hold_switch_strip_pngSize);
    ASSERT_EQ (strip.getWidth(), 86);
    ASSERT_EQ (strip.getHeight(), 72);
    expectFramesDistinct (strip, 24, { 0, 1, 2 });

    // strip order: Off (0) at y 0, On (2) at y 24, Infinity (1) at y 48; the
    // framework's thumb radius min (7, 12, 43) + 2 = 9 puts the track 9 pixels in
    zdk::SliderHoldLook look;
    checkSwitch (look, strip, 87, 24, 86, 24, 9,
                 { { 0.0, 0 }, { 1.0, 48 }, { 2.0, 24 }, { 0.5, 48 }, { 1.5, 48 } });
}

TEST (ControlLooks, MidSwitchesShowTheirFramesAtTheCorner)
{
    // The VU's switch and the stereo PPM's taller one: 70 pixels wide, three
    // frames without alpha in strip order, drawn at the control's corner.
    struct MidSwitch
    {
        const char* name;
        juce::Image strip;
        int frameHeight;
        std::function<std::unique_ptr<juce::LookAndFeel>()> makeLook;
    };

    const MidSwitch switches[] = {
        { "the VU's", decodeImage (ZdkSharedImages::m_switch_strip_png, ZdkSharedImages::m_switch_strip_pngSize), 41,
          [] { return std::make_unique<zdk::SliderMidAttenLook>(); } },
        { "the PPM's", decodeImage (KettaImages::ppm_mid_switch_strip_png, KettaImages::ppm_mid_switch_strip_pngSize), 67,
          [] { return std::make_unique<ketta::SliderMidAttenLook>(); } },
    };

    for (const auto& m : switches)
    {
        SCOPED_TRACE (m.name);
        const auto h = m.frameHeight;
        ASSERT_EQ (m.strip.getWidth(), 70);
        ASSERT_EQ (m.strip.getHeight(), 3 * h);
        EXPECT_FALSE (m.strip.hasAlphaChannel());
        expectFramesDistinct (m.strip, h, { 0, 1, 2 });

        const auto look = m.makeLook();
        checkSwitch (*look, m.strip, 70, h, 70, h, 0,
                     { { 0.0, 0 }, { 1.0, h }, { 2.0, 2 * h }, { 0.5, h }, { 1.999, h } });
    }
}

//==============================================================================
// Buttons: toggle buttons of their face's size.

struct ButtonCase
{
    bool toggled, pointerOver, pressed;
    int frameY;
};

void checkButton (juce::LookAndFeel& look, const juce::Image& strip, int width, int height,
                  int frameWidth, int frameHeight, const std::vector<ButtonCase>& cases)
{
    juce::ToggleButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, width, height);

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (c.pressed ? juce::Button::buttonDown
                                   : (c.pointerOver ? juce::Button::buttonOver : juce::Button::buttonNormal));

        // rendered as JUCE paints it, and through the drawing operation with the
        // pressed flag apart from the pointer-over one
        juce::Image direct (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (direct);
            look.drawToggleButton (g, button, c.pointerOver, c.pressed);
        }

        const Expected e { c.frameY };
        EXPECT_TRUE (shows (direct, strip, frameWidth, frameHeight, e))
            << "toggled " << c.toggled << ", over " << c.pointerOver << ", pressed " << c.pressed;

        if (c.pointerOver || ! c.pressed)
        {
            EXPECT_TRUE (shows (render (button), strip, frameWidth, frameHeight, e))
                << "painted: toggled " << c.toggled << ", over " << c.pointerOver << ", pressed " << c.pressed;
        }
    }

    button.setLookAndFeel (nullptr);
}

TEST (ControlLooks, ButtonsShowTheFrameOfTheirStateThatTheirRulePicks)
{
    struct ButtonRow
    {
        const char* rule;
        juce::Image strip;
        int stripWidth, stripHeight;
        int width, height;           // the control on its face
        int frameWidth, frameHeight; // a frame of the strip, two of them
        std::function<std::unique_ptr<juce::LookAndFeel>()> makeLook;
        std::vector<ButtonCase> cases;
    };

    const ButtonRow buttons[] = {
        { "the help button shows pointer-over only",
          decodeImage (ZdkSharedImages::help_button_strip_png, ZdkSharedImages::help_button_strip_pngSize), 11, 22,
          16, 14, 11, 11, [] { return std::make_unique<zdk::ButtonHelpLook>(); },
          { { false, false, false, 0 }, { true, false, false, 0 },
            { false, true, false, 11 }, { true, true, false, 11 }, { true, true, true, 11 } } },
        { "the meter type button shows its toggle state",
          decodeImage (ZdkSharedImages::type_button_strip_png, ZdkSharedImages::type_button_strip_pngSize), 65, 82,
          65, 41, 65, 41, [] { return std::make_unique<zdk::ButtonLook>(); },
          { { false, false, false, 0 }, { false, true, false, 0 }, { false, true, true, 0 },
            { true, false, false, 41 }, { true, true, false, 41 } } },
        { "the LR/MS button shows its toggle state",
          decodeImage (ZdkSharedImages::lrms_button_strip_png, ZdkSharedImages::lrms_button_strip_pngSize), 87, 48,
          87, 24, 87, 24, [] { return std::make_unique<zdk::ButtonLook1>(); },
          { { false, false, false, 0 }, { false, true, true, 0 },
            { true, false, false, 24 }, { true, true, true, 24 } } },
    };

    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.rule);
        ASSERT_EQ (b.strip.getWidth(), b.stripWidth);
        ASSERT_EQ (b.strip.getHeight(), b.stripHeight);
        expectFramesDistinct (b.strip, b.frameHeight, { 0, 1 });

        const auto look = b.makeLook();
        checkButton (*look, b.strip, b.width, b.height, b.frameWidth, b.frameHeight, b.cases);
    }
}

//==============================================================================
// Fine-adjust knobs.

/** Shift held, then let go (with whatever else is held then): the value on the
    fine grid snaps to a whole step. */
struct Release
{
    double fineValue, snapped;
    juce::ModifierKeys heldAfter = {};
};

struct FineKnob
{
    const char* name;
    std::function<std::unique_ptr<zdk::FineAdjustSlider>()> make;
    double maximum, fineStep;
    /** How far a value set on the fine grid may lie from the value asked for:
        0 where the grid's steps are exact in binary. */
    double gridTolerance;
    std::vector<Release> releases;
};

struct CountingListener : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    int calls = 0;
};

TEST (FineAdjustSliders, ShiftSwitchesToTheFineStepAndFourTimesTheDistance)
{
    const juce::ModifierKeys ctrlOnly (juce::ModifierKeys::ctrlModifier);
    const auto quarterReleases = [ctrlOnly] (double maximum)
    {
        return std::vector<Release> { { 10.25, 10.0 }, { 10.5, 11.0 }, { 10.75, 11.0, ctrlOnly },
                                      { 0.25, 0.0 }, { maximum - 0.5, maximum } };
    };

    // The knobs of both faces in quarter steps, and the stereo PPM's reference
    // knob in tenths of a dB.
    const FineKnob knobs[] = {
        { "mySlider", [] { return std::make_unique<zdk::mySlider>(); }, 20.0, 0.25, 0.0, quarterReleases (20.0) },
        { "myholdSlider", [] { return std::make_unique<zdk::myholdSlider>(); }, 20.0, 0.25, 0.0, quarterReleases (20.0) },
        { "mySlider1", [] { return std::make_unique<zdk::mySlider1>(); }, 24.0, 0.25, 0.0, quarterReleases (24.0) },
        { "mySlider2", [] { return std::make_unique<zdk::mySlider2>(); }, 20.0, 0.25, 0.0, quarterReleases (20.0) },
        { "ketta::mySlider1", [] { return std::make_unique<ketta::mySlider1>(); }, 24.0, 0.1, 1.0e-9,
          { { 12.3, 12.0 }, { 12.5, 13.0 }, { 23.9, 24.0 }, { 0.4, 0.0 } } },
    };

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.name);

        auto knob = k.make();
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setRange (0.0, k.maximum, 1.0);
        knob->setValue (10.0, juce::dontSendNotification);
        knob->defaultDragDistance = knob->getMouseDragSensitivity();
        const auto base = knob->defaultDragDistance;
        EXPECT_EQ (base, 250);

        CountingListener listener;
        knob->addListener (&listener);
        int onChange = 0;
        knob->onValueChange = [&onChange] { ++onChange; };

        knob->modifierKeysChanged (shift);
        EXPECT_EQ (knob->getInterval(), k.fineStep);
        EXPECT_EQ (knob->getMinimum(), 0.0);
        EXPECT_EQ (knob->getMaximum(), k.maximum);
        EXPECT_EQ (knob->getMouseDragSensitivity(), 4 * base);
        EXPECT_EQ (knob->getValue(), 10.0);

        // a second Shift event, with a button or without, applies the same
        // configuration, not 16 x
        for (const auto& again : { juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier),
                                   shift })
        {
            knob->modifierKeysChanged (again);
            EXPECT_EQ (knob->getMouseDragSensitivity(), 4 * base);
            EXPECT_EQ (knob->getInterval(), k.fineStep);
        }

        for (const auto& r : k.releases)
        {
            knob->modifierKeysChanged (shift);
            knob->setValue (r.fineValue, juce::dontSendNotification);
            ASSERT_NEAR (knob->getValue(), r.fineValue, k.gridTolerance);

            // Shift up, whatever else is held
            knob->modifierKeysChanged (r.heldAfter);
            EXPECT_EQ (knob->getValue(), r.snapped) << r.fineValue;
            EXPECT_EQ (knob->getInterval(), 1.0);
            EXPECT_EQ (knob->getMaximum(), k.maximum);
            EXPECT_EQ (knob->getMouseDragSensitivity(), base);
        }

        EXPECT_EQ (listener.calls, 0);
        EXPECT_EQ (onChange, 0);
        knob->removeListener (&listener);
    }
}

TEST (FineAdjustSliders, DragDistanceFollowsTheFacesDefault)
{
    zdk::mySlider1 knob;
    knob.setRange (0.0, 24.0, 1.0);
    knob.setMouseDragSensitivity (300);
    knob.defaultDragDistance = knob.getMouseDragSensitivity();

    knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (knob.getMouseDragSensitivity(), 1200);

    knob.modifierKeysChanged (juce::ModifierKeys());
    EXPECT_EQ (knob.getMouseDragSensitivity(), 300);
}
} // namespace
