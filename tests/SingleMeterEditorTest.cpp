// The single-meter windows (the single VU and the single PPM) driven headlessly:
// real processors and editors, the editors' clock injected, their timers stopped
// so that only the test's ticks run, and the change broadcasts delivered by
// pumping the message queue, as the host's message thread would. Every case runs
// for both editions; where they differ, the edition's row says how. What these
// windows do as every edition's window does is in MeterWindowTest.cpp.

#include "ZdkKettaMAudioProcessorEditor.h"
#include "ZdkOrloMAudioProcessorEditor.h"

#include "EditorTestSupport.h"
#include "KettaMSharedSettings.h"
#include "OrloMImages.h"
#include "OrloMSharedSettings.h"
#include "Registry.h"
#include "StereoWriterSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

namespace
{
using namespace zdktest::editor;

constexpr int holdIndex = 0;

/** The tick on which the polling role's holder loads: it counts 1,500 ticks and
    loads on the next. */
constexpr int pollingTick = 1501;

/** What the two editions' windows are, and where they differ. */
struct SingleVu
{
    using Processor = ZdkOrloMAudioProcessor;
    using Editor = ZdkOrloMAudioProcessorEditor;
    static constexpr const char* label = "SingleVu";
    static constexpr int blockSize = 480;
    /** These editions read their settings from the store when a window opens;
        each test has a store of its own. */
    static void resetSettings (Processor&) {}
    static constexpr const char* stereoEdition = "vu";
    static constexpr const char* key = zdk::registryKeys::vuSettings;
    static constexpr const char* overCountValue = "\\vuOver";
    static constexpr int overCountSetting = 5;       // this edition's index
    static constexpr int stereoOverCountSetting = 6; // the stereo VU's
    static constexpr int tickMilliseconds = 20;
    static constexpr int meterHeight = 116;
    static constexpr bool versionFaceWantsFocus = false;
    /** A click on the meter restarts the hold only in hold mode Infinity. */
    static constexpr bool clickRestartsHoldInEveryMode = false;
    static juce::Rectangle<int> versionBox() { return { 84, 84, 110, 14 }; }
    static float stored (int setting) { return orlom::getSharedSetting (setting); }
};

struct SinglePpm
{
    using Processor = ZdkKettaMAudioProcessor;
    using Editor = ZdkKettaMAudioProcessorEditor;
    static constexpr const char* label = "SinglePpm";
    static constexpr int blockSize = 480;
    static void resetSettings (Processor&) {}
    static constexpr const char* stereoEdition = "ppm";
    static constexpr const char* key = zdk::registryKeys::ppmSettings;
    static constexpr const char* overCountValue = "\\kettaOver";
    static constexpr int overCountSetting = 4;
    static constexpr int stereoOverCountSetting = 4;
    static constexpr int tickMilliseconds = 30;
    static constexpr int meterHeight = 115;
    static constexpr bool versionFaceWantsFocus = true;
    static constexpr bool clickRestartsHoldInEveryMode = true;
    static juce::Rectangle<int> versionBox() { return { 82, 84, 110, 14 }; }
    static float stored (int setting) { return ketta::storedSetting (kettam::sharedSettings(), kettam::layout.wholeSetIndex (setting)); }
};

/** An edition's editor that notes, each time it loads the settings after its
    construction, whether another thread could take the callback lock then. */
template <typename Editor>
class LockProbingEditor : public Editor
{
public:
    using Editor::Editor;

    std::vector<bool> lockFreeAtLoad;

protected:
    void loadSharedSettings() override
    {
        const auto& lock = this->processor.getCallbackLock();
        lockFreeAtLoad.push_back (std::async (std::launch::async, [&lock]
                                              {
                                                  const auto taken = lock.tryEnter();

                                                  if (taken)
                                                      lock.exit();

                                                  return taken;
                                              }).get());
        Editor::loadSharedSettings();
    }
};

//==============================================================================
template <typename Edition>
class SingleMeterWindow : public WindowFixture<Edition>
{
protected:
    zdk::MeterFace& front() { return this->meterFace(); }
    zdk::SettingsFace& back() { return this->settingsFace(); }
    zdk::COldVuMeter2& meter() { return *front().meterA; }
    typename Edition::Processor::Meter& readings() { return this->processor->meters[0]; }

    /** The last block left these readings; the clock stands at its end (c = 1). */
    void setReadings (double previous, double level, double hold)
    {
        readings().prevLevel = (float) previous;
        readings().level = (decltype (readings().level)) level;
        readings().prevHold = (float) hold;
        readings().holdLevel = (decltype (readings().holdLevel)) hold;
        this->processor->display.blockStartTime = this->now - 0.01;
        this->processor->display.blockDuration = 0.01;
    }

    /** Stores the over count setting as the stereo edition would, in the key. */
    static void storeOverCount (const char* text)
    {
        ASSERT_TRUE (zdk::registry::setValue (juce::String (Edition::key) + Edition::overCountValue, text));
    }

    static float storedOverCount() { return Edition::stored (Edition::overCountSetting); }
};

struct EditionNames
{
    template <typename Edition>
    static std::string GetName (int) { return Edition::label; }
};

using Editions = ::testing::Types<SingleVu, SinglePpm>;
TYPED_TEST_SUITE (SingleMeterWindow, Editions, EditionNames);

//==============================================================================
TYPED_TEST (SingleMeterWindow, OpeningLoadsTheSettingsAndAppliesTheHoldSwitchOnce)
{
    struct Case
    {
        const char* what;
        float hold;
        std::vector<ParameterChange> heard;
        double holdSwitch;
        const char* overCount; // stored before the window opens
    };

    const Case cases[] = {
        { "0.3 lies between positions: the switch shows Infinity, the host hears 0.5", 0.3f, { { holdIndex, 0.5f } }, 1.0, "0.125" },
        { "0.8 is On", 0.8f, { { holdIndex, 1.0f } }, 2.0, "0.25" },
        { "0.2 is Off", 0.2f, { { holdIndex, 0.0f } }, 0.0, "0.375" },
        { "0.5 is what the switch shows: nothing is sent", 0.5f, {}, 1.0, "0.5" },
        { "0 neither", 0.0f, {}, 0.0, "0.625" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        this->editor.reset();
        this->processor->setParameter (holdIndex, c.hold);

        // Stored since the processor was made: the window's opening reads it.
        this->storeOverCount (c.overCount);

        const HostRecorder host (*this->processor);
        this->editor = std::make_unique<typename TypeParam::Editor> (*this->processor, [this] { return this->now; });
        this->editor->stopTimer();
        // The construction's change message is still waiting: this hears it.
        const BroadcastCounter counter (this->front());
        deliverPendingMessages();

        EXPECT_EQ (counter.count, 1) << "one change message at construction";
        EXPECT_EQ (host.changes, c.heard);
        EXPECT_EQ (this->front().holdSwitch->getValue(), c.holdSwitch);
        EXPECT_FALSE (this->front().controlsChanged);
        EXPECT_EQ (this->storedOverCount(), juce::String (c.overCount).getFloatValue());

        // The window: both faces cover it, the meter face shown.
        EXPECT_EQ (this->editor->getWidth(), 274);
        EXPECT_EQ (this->editor->getHeight(), 167);
        EXPECT_EQ (this->front().getBounds(), juce::Rectangle<int> (0, 0, 274, 167));
        EXPECT_EQ (this->back().getBounds(), juce::Rectangle<int> (0, 0, 274, 167));
        EXPECT_TRUE (this->front().isVisible());
        EXPECT_FALSE (this->back().isVisible());
        EXPECT_TRUE (this->front().isOpaque());
        EXPECT_TRUE (this->back().isOpaque());
        EXPECT_EQ (this->editor->getTimerInterval(), 0) << "stopped by the test";
    }

    // The timer runs at the edition's period from the end of construction.
    const typename TypeParam::Editor running (*this->processor);
    EXPECT_EQ (running.getTimerInterval(), TypeParam::tickMilliseconds);
}

TYPED_TEST (SingleMeterWindow, TheMeterFaceCarriesOneMeterTheHoldSwitchAndTheHelpButton)
{
    this->openEditor();
    auto& face = this->front();

    EXPECT_EQ (face.getNumMeters(), 1);
    EXPECT_EQ (face.meterB, nullptr);
    EXPECT_EQ (face.lrmsButton, nullptr);
    EXPECT_EQ (this->meter().getBounds(), juce::Rectangle<int> (12, 16, 250, TypeParam::meterHeight));
    EXPECT_EQ (face.holdSwitch->getBounds(), juce::Rectangle<int> (167, 142, 87, 24));
    EXPECT_EQ (face.holdSwitch->getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (face.holdSwitch->getMaximum(), 2.0);
    EXPECT_EQ (face.holdSwitch->getInterval(), 1.0);
    EXPECT_EQ (face.holdSwitch->getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (face.holdSwitch->isDoubleClickReturnEnabled());
    EXPECT_EQ (face.helpButton->getBounds(), juce::Rectangle<int> (262, 0, 16, 14));
    EXPECT_EQ (this->back().getNumControls(), 0);
    EXPECT_EQ (this->back().getWantsKeyboardFocus(), TypeParam::versionFaceWantsFocus);
}

//==============================================================================
TYPED_TEST (SingleMeterWindow, OnlyTheRoleHolderReloadsAndOnItsTick1501)
{
    auto second = this->makeProcessor();
    this->openEditor();
    auto other = this->openWindow (*second);

    ASSERT_TRUE (this->editor->holdsPollingRole()) << "the first window of the process polls";
    EXPECT_FALSE (other->holdsPollingRole());

    this->storeOverCount ("0.777");

    // However long the other window ticks, it never reads the store.
    this->ticks (*other, 2 * pollingTick);
    EXPECT_NE (this->storedOverCount(), 0.777f);
    EXPECT_FALSE (other->holdsPollingRole());

    this->ticks (*this->editor, pollingTick - 1);
    EXPECT_NE (this->storedOverCount(), 0.777f);
    EXPECT_EQ (this->editor->getPollTicks(), zdk::SingleMeterEditor::ticksBetweenLoads);

    this->tick();
    EXPECT_EQ (this->storedOverCount(), 0.777f) << "tick 1,501 loads";
    EXPECT_EQ (this->editor->getPollTicks(), 0);

    // And so on every 1,501 ticks.
    this->storeOverCount ("0.111");
    this->ticks (*this->editor, pollingTick - 1);
    EXPECT_NE (this->storedOverCount(), 0.111f);
    this->tick();
    EXPECT_EQ (this->storedOverCount(), 0.111f);
}

TYPED_TEST (SingleMeterWindow, TheRolePassesToTheNextWindowThatFindsItFreeAfterItsHolderCloses)
{
    auto second = this->makeProcessor();
    this->openEditor();
    auto other = this->openWindow (*second);
    this->ticks (*other, 10);
    ASSERT_FALSE (other->holdsPollingRole());

    this->editor.reset();
    EXPECT_FALSE (other->holdsPollingRole()) << "taken on the next tick, not before";

    this->storeOverCount ("0.888");
    other->timerCallback();
    EXPECT_TRUE (other->holdsPollingRole());
    EXPECT_EQ (other->getPollTicks(), 0) << "counting starts with the tick after the one that took it";

    this->ticks (*other, pollingTick - 1);
    EXPECT_NE (this->storedOverCount(), 0.888f);
    other->timerCallback();
    EXPECT_EQ (this->storedOverCount(), 0.888f);

    // A window opened while the role is held does not take it; closing the only
    // window and opening a new one hands it over in the constructor.
    this->editor = this->openWindow (*this->processor);
    EXPECT_FALSE (this->editor->holdsPollingRole());
    other.reset();
    this->editor.reset();
    this->openEditor();
    EXPECT_TRUE (this->editor->holdsPollingRole());
}

TYPED_TEST (SingleMeterWindow, ATickThatFindsTheCallbackLockBusyStillCountsTowardsThePoll)
{
    this->openEditor();
    this->setReadings (0.5, 0.5, 0.5);
    this->tick();
    const auto shown = this->meter().getNeedleValue();

    this->storeOverCount ("0.999");
    this->setReadings (0.5, 0.9, 0.9);

    {
        // The audio thread is inside a block for all of these ticks.
        const CallbackLockHolder audioThread (this->processor->getCallbackLock());
        this->ticks (*this->editor, pollingTick);
        EXPECT_EQ (this->storedOverCount(), 0.999f);
        EXPECT_EQ (this->meter().getNeedleValue(), shown) << "the needle waits for the lock";
    }

    this->tick();
    EXPECT_FLOAT_EQ (this->meter().getNeedleValue(), 0.9f);
}

TYPED_TEST (SingleMeterWindow, ThePollReadsTheStoreWithTheCallbackLockFree)
{
    auto probing = this->template openWindow<LockProbingEditor<typename TypeParam::Editor>> (*this->processor);
    ASSERT_TRUE (probing->holdsPollingRole());
    this->setReadings (0.5, 0.5, 0.5);

    this->ticks (*probing, 2 * pollingTick);
    EXPECT_EQ (probing->lockFreeAtLoad, (std::vector<bool> { true, true }));

    // Leaving the version face loads too, as free.
    press (probing->getMeterFace(), 50.0f, 150.0f);
    deliverPendingMessages();
    press (probing->getSettingsFace(), 50.0f, 50.0f);
    deliverPendingMessages();
    EXPECT_EQ (probing->lockFreeAtLoad, (std::vector<bool> { true, true, true }));
}

TYPED_TEST (SingleMeterWindow, WhatTheStereoEditionSavesInAnotherProcessArrivesByThePollAndByTheVersionFace)
{
    this->openEditor();
    ASSERT_TRUE (this->editor->holdsPollingRole());
    const auto before = this->storedOverCount();

    ASSERT_EQ (zdktest::runStereoWriter (TypeParam::stereoEdition, { { TypeParam::stereoOverCountSetting, 0.444f } }), 0);
    this->ticks (*this->editor, pollingTick - 1);
    EXPECT_EQ (this->storedOverCount(), before);
    this->tick();
    EXPECT_EQ (this->storedOverCount(), 0.444f);
    EXPECT_EQ (this->processor->meters[0].overCounter, 0.0);

    // From a window that does not poll: a click on the version face loads at once.
    auto second = this->makeProcessor();
    auto other = this->openWindow (*second);
    ASSERT_FALSE (other->holdsPollingRole());
    ASSERT_EQ (zdktest::runStereoWriter (TypeParam::stereoEdition, { { TypeParam::stereoOverCountSetting, 0.333f } }), 0);

    press (other->getMeterFace(), 100.0f, 160.0f);
    deliverPendingMessages();
    ASSERT_TRUE (other->getSettingsFace().isVisible());
    EXPECT_EQ (this->storedOverCount(), 0.444f) << "showing the version face reads nothing";

    press (other->getSettingsFace(), 200.0f, 20.0f);
    deliverPendingMessages();
    EXPECT_TRUE (other->getMeterFace().isVisible());
    EXPECT_EQ (this->storedOverCount(), 0.333f);

    // The over count the window uses is the new one: a run of four now completes.
    this->processor->meters[0].overCounter = 4.0;
    this->tick();
    EXPECT_EQ (this->meter().overState, 1.0f);
}

//==============================================================================
TYPED_TEST (SingleMeterWindow, TheOverLedShowsNewThenLatchedUntilAClickClearsIt)
{
    this->openEditor();
    // The default over count, 0.222, is two on the knob: a run of three completes.
    const auto threshold = (double) (int) (9.0 * (double) 0.222f + 0.5) + 1.0;
    ASSERT_EQ (threshold, 3.0);

    struct Step
    {
        const char* what;
        double counter;
        bool click;
        float state;
    };

    const Step steps[] = {
        { "nothing yet: dark",               0, false, -1 },
        { "completed run: new over",          3, false,  1 },
        { "later tick: latched",             0, false,  0 },
        { "a short run changes nothing",     2, false,  0 },
        { "a click darkens it",              0, true,  -1 },
        { "and it stays dark",               0, false, -1 },
        { "a new run lights it again",       5, false,  1 },
        { "a click on that tick leaves it",  3, true,   1 },
        { "latched again",                   0, false,  0 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        this->processor->meters[0].overCounter = s.counter;

        if (s.click)
            press (this->meter(), 100.0f, 50.0f);

        this->tick();

        EXPECT_EQ (this->meter().overState, s.state);
        EXPECT_EQ (this->processor->meters[0].overCounter, s.counter >= threshold ? 0.0 : s.counter);
        EXPECT_FALSE (this->meter().overClearRequested);
        EXPECT_FALSE (this->meter().holdResetRequested);
    }
}

TYPED_TEST (SingleMeterWindow, AClickOnTheMeterRestartsTheHoldByTheEditionsRule)
{
    this->openEditor();

    struct Case
    {
        const char* what;
        float hold;
        bool restarts;
    };

    const Case cases[] = {
        { "Infinity", 0.5f, true },
        { "On", 1.0f, TypeParam::clickRestartsHoldInEveryMode },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        this->processor->setParameter (holdIndex, c.hold);
        this->setReadings (0.5, 0.5, 0.9);
        this->tick();
        ASSERT_FLOAT_EQ (this->meter().getHoldValue(), 0.9f);

        press (this->meter(), 10.0f, 10.0f);
        this->tick();

        EXPECT_FLOAT_EQ (this->meter().getHoldValue(), c.restarts ? 0.5f : 0.9f);
        EXPECT_FLOAT_EQ ((float) this->processor->meters[0].holdLevel, c.restarts ? 0.5f : 0.9f);
        EXPECT_FALSE (this->meter().holdResetRequested);
    }
}

TYPED_TEST (SingleMeterWindow, TheHelpButtonOpensAnExistingManualAndAppliesTheSwitchOnlyWhenItDiffers)
{
    std::vector<juce::File> opened;
    zdk::setManualOpener ([&opened] (const juce::File& f) { opened.push_back (f); return true; });
    const auto manual = this->store.getFolder().getChildFile ("ZDK Suite Manual.pdf");
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4\n"));
    const auto manualPathValue = juce::String (zdk::registryKeys::suite) + "\\manualpath";

    for (const auto& path : { manual.getFullPathName(), juce::String ("ZDK Suite Manual.pdf"), juce::String() })
    {
        SCOPED_TRACE (path);
        opened.clear();
        ASSERT_TRUE (zdk::registry::setValue (manualPathValue, path));
        this->openEditor();

        // The host moved Hold between positions since the window opened.
        this->processor->setParameter (holdIndex, 0.3f);
        this->tick();
        const HostRecorder host (*this->processor);

        this->front().helpButton->triggerClick();
        deliverPendingMessages();
        this->front().helpButton->triggerClick();
        deliverPendingMessages();

        const auto expected = path == manual.getFullPathName() ? std::vector<juce::File> { manual, manual }
                                                                : std::vector<juce::File> {};
        EXPECT_EQ (opened, expected);
        EXPECT_EQ (host.changes, (std::vector<ParameterChange> { { holdIndex, 0.5f } })) << "once: then it is equal";
        EXPECT_FALSE (this->front().controlsChanged);
    }
}

TYPED_TEST (SingleMeterWindow, BothFacesRenderAndTheVersionTextStaysInItsBox)
{
    this->openEditor();
    this->processor->setParameter (holdIndex, 1.0f);
    this->setReadings (1.0, 1.0, 1.2);
    this->processor->meters[0].overCounter = 100.0;
    this->tick();

    const auto meterFace = this->editor->createComponentSnapshot (this->editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (meterFace.getWidth(), 274);
    ASSERT_EQ (meterFace.getHeight(), 167);

    // Away from the needles and the LED the window shows the face's background.
    for (const auto& p : { juce::Point<int> (20, 25), juce::Point<int> (140, 150), juce::Point<int> (250, 130) })
        EXPECT_EQ (meterFace.getPixelAt (p.x, p.y).getARGB(), this->front().background.getPixelAt (p.x, p.y).getARGB());

    press (this->front(), 60.0f, 155.0f);
    deliverPendingMessages();
    ASSERT_TRUE (this->back().isVisible());
    const auto versionFace = this->editor->createComponentSnapshot (this->editor->getLocalBounds(), true, 1.0f);

    // The version text, and nothing else, is drawn over the background.
    int inside = 0, outside = 0;
    const auto& background = this->back().backgroundImage;
    const auto box = TypeParam::versionBox();

    for (int y = 0; y < 167; ++y)
        for (int x = 0; x < 274; ++x)
            if (versionFace.getPixelAt (x, y) != background.getPixelAt (x, y))
                ++(box.contains (x, y) ? inside : outside);

    EXPECT_GT (inside, 20);
    EXPECT_EQ (outside, 0);
    EXPECT_EQ (this->back().layout.versionBox, box);

    const juce::String prefix (std::is_same_v<TypeParam, SingleVu> ? "orlom" : "kettam");
    saveHeadlessPictures ({ { prefix + "_meter_face_headless.png", &meterFace },
                            { prefix + "_version_face_headless.png", &versionFace } });
}

TYPED_TEST (SingleMeterWindow, AMeterIsRepaintedOnlyWhereAndWhenItVisiblyChanged)
{
    this->openEditor();
    this->processor->setParameter (holdIndex, 1.0f);
    this->setReadings (1.0, 1.0, 1.2);
    this->tick();

    auto& repainted = RepaintRecorder::install (this->meter());
    const auto& law = this->meter().getLaw();

    struct Step
    {
        const char* what;
        double level, hold, overCounter;
        std::vector<juce::Rectangle<int>> expected;
    };

    const Step steps[] = {
        { "the same values: nothing", 1.0, 1.2, 0.0, {} },
        { "needles turned by far less than a hundredth of a degree: nothing", 1.00001, 1.20001, 0.0, {} },
        { "a new over: the LED, and with it the zones of both needles", 1.00001, 1.20001, 10.0,
          law.ledOnTop ? std::vector<juce::Rectangle<int>> { law.needleZones.mid, law.ledArea, law.holdZones.high }
                       : std::vector<juce::Rectangle<int>> { law.needleZones.mid, law.holdZones.high, law.ledArea } },
        { "latched: the LED changes again", 1.00001, 1.20001, 0.0,
          law.ledOnTop ? std::vector<juce::Rectangle<int>> { law.needleZones.mid, law.ledArea, law.holdZones.high }
                       : std::vector<juce::Rectangle<int>> { law.needleZones.mid, law.holdZones.high, law.ledArea } },
        { "latched still: nothing", 1.00001, 1.20001, 0.0, {} },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        repainted.clear();
        this->setReadings (s.level, s.level, s.hold);
        this->processor->meters[0].overCounter = s.overCounter;
        this->tick();
        EXPECT_EQ (repainted, s.expected);
    }

    // A visible turn repaints the zone the needle moved in, from where it was
    // last drawn.
    repainted.clear();
    this->setReadings (0.3, 0.3, 1.20001);
    this->tick();
    ASSERT_FALSE (repainted.empty());
    EXPECT_EQ (repainted.front(), law.needleZones.wide);
}

//==============================================================================
/** The single VU's lit dials: the backlight setting the stereo VU stores chooses one
    of the five faces of the strip, drawn behind the needle. */
class SingleVuBacklight : public SingleMeterWindow<SingleVu>
{
protected:
    static constexpr int backlightSetting = 3;

    /** The pixels of the dial of a meter-face background that differ from frame
        `face` of the backlight strip: (12, 16)-(261, 137). */
    static int dialPixelsDifferingFromFace (const juce::Image& background, int face)
    {
        const auto strip = zdktest::decodeImage (OrloMImages::backlight_strip_png, OrloMImages::backlight_strip_pngSize);
        int differing = 0;

        for (int y = 0; y < 122; ++y)
            for (int x = 0; x < 250; ++x)
                if (background.getPixelAt (12 + x, 16 + y).getARGB() != strip.getPixelAt (x, 122 * face + y).getARGB())
                    ++differing;

        return differing;
    }
};

TEST_F (SingleVuBacklight, TheStoredSettingChoosesTheLitDialAndValuesOutsideTheRangeTheNearestFace)
{
    openEditor();
    EXPECT_EQ (front().backlightFace, 2) << "the default, 0.5";
    EXPECT_EQ (dialPixelsDifferingFromFace (front().background, 2), 0);

    struct Case
    {
        float setting;
        int face;
    };

    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.25f, 1 }, Case { 0.6f, 2 }, Case { 0.75f, 3 }, Case { 1.0f, 4 },
                           Case { 2.0f, 4 }, Case { -1.0f, 0 }, Case { 1.0e30f, 4 } })
    {
        SCOPED_TRACE (c.setting);
        processor->setSharedSetting (c.setting, backlightSetting);
        tick();

        EXPECT_EQ (front().backlightFace, c.face);
        EXPECT_EQ (dialPixelsDifferingFromFace (front().background, c.face), 0);
    }

    // A face index from anywhere draws one of the strip's faces.
    for (const auto& [index, drawn] : { std::pair { -7, 0 }, std::pair { 99, 4 } })
    {
        front().setBacklightFace (index);
        front().showBacklightFace();
        EXPECT_EQ (dialPixelsDifferingFromFace (front().background, drawn), 0);
    }
}

TEST_F (SingleVuBacklight, ANewBacklightFromTheStereoEditionIsDrawnByTheTickAfterTheLoad)
{
    openEditor();
    tick();
    ASSERT_EQ (front().backlightFace, 2);

    // The stereo VU's backlight is its setting 4; the tick above was the first
    // of the 1,501.
    ASSERT_EQ (zdktest::runStereoWriter ("vu", { { 4, 0.75f } }), 0);
    ticks (*editor, pollingTick - 1);
    EXPECT_EQ (front().backlightFace, 2) << "loaded by the last tick, drawn by the next";
    tick();
    EXPECT_EQ (front().backlightFace, 3);
    EXPECT_EQ (dialPixelsDifferingFromFace (front().background, 3), 0);

    ASSERT_EQ (zdktest::runStereoWriter ("vu", { { 4, 0.0f } }), 0);
    press (front(), 100.0f, 150.0f);
    deliverPendingMessages();
    press (back(), 10.0f, 150.0f);
    deliverPendingMessages();
    tick();
    EXPECT_EQ (front().backlightFace, 0);
    EXPECT_EQ (dialPixelsDifferingFromFace (front().background, 0), 0);
}
} // namespace
