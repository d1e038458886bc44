/*
 * Runs an edition's editor: a meter face and a settings face stacked at the same origin, needles
 * moved on a timer from a MeterDisplay, and controls kept in step with the processor's stored
 * settings and parameters. Both faces are null until open installs them, and every other method
 * dereferences them. Each tick try-locks the callback lock to move needles and over lamps, then
 * pushes stored values into the controls unless a user change is still waiting to be applied. User
 * changes arrive as coalesced change broadcasts that either apply controls or flip faces.
 * Configuration flags choose each edition's variants of these steps.
 */
#include "MeterEditor.h"

namespace zdk
{
namespace
{
    // Rounds half up for x >= -0.5; for example, 4.5 gives 5 and 4.49 gives 4.
    int nearestStep (double x) noexcept { return (int) (x + 0.5); }

    /** The setting a control's position stands for: position x the row's
        single-precision step, rounded to single precision. */
    float settingFor (double position, float step) noexcept { return (float) (position * (double) step); }
} // namespace

MeterEditor::MeterEditor (juce::AudioProcessor& p, MeterDisplay& d, const Configuration& c, Clock clockToUse)
    : juce::AudioProcessorEditor (p),
      configuration (c),
      processor (p),
      display (d),
      clock (std::move (clockToUse))
{
}

MeterEditor::~MeterEditor()
{
    // Stopped first so that no tick reaches a face while it is being destroyed.
    stopTimer();

    // Chooses which face goes first; resetting an already empty pointer below does nothing.
    if (configuration.settingsFaceDestroyedFirst)
        settingsFace.reset();

    meterFace.reset();
    settingsFace.reset();
}

void MeterEditor::open (std::unique_ptr<MeterFace> meterFaceToUse, std::unique_ptr<SettingsFace> settingsFaceToUse)
{
    meterFace = std::move (meterFaceToUse);
    settingsFace = std::move (settingsFaceToUse);

    // The editor takes the meter face's size; the settings face sits hidden at the same origin
    // until a flip.
    setSize (meterFace->getWidth(), meterFace->getHeight());

    addAndMakeVisible (*settingsFace);
    settingsFace->setOpaque (true);
    settingsFace->setTopLeftPosition (0, 0);
    settingsFace->setVisible (false);
    // Both faces report to changeListenerCallback.
    settingsFace->addChangeListener (this);

    addAndMakeVisible (*meterFace);
    meterFace->setOpaque (true);
    meterFace->setTopLeftPosition (0, 0);
    meterFace->addChangeListener (this);

    for (int m = 0; m < meterFace->getNumMeters(); ++m)
    {
        auto& meter = meterFace->meter (m);
        // Drops any over-clear request left from before the window opened.
        meter.overClearRequested = false;

        if (configuration.zeroMetersOnOpening)
            meter.setMeterValues (0.0f, 0.0f, 0.0f, 0.0f);
    }

    opening();
    // Forced, so the controls show the stored settings before the first tick.
    updateControls (true);

    // The broadcast is asynchronous and reaches changeListenerCallback later.
    if (configuration.applyControlsOnOpening)
        meterFace->sendChangeMessage();

    meterFace->repaint();
    // Started last, so the first tick finds both faces fully set up.
    startTimer (configuration.tickMilliseconds);
}

void MeterEditor::paint (juce::Graphics&) {}

float MeterEditor::parameter (int index) const
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return processor.getParameter (index);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

//==============================================================================
void MeterEditor::timerCallback()
{
    {
        // A try-lock: while the audio thread holds the lock, this tick skips the needles rather
        // than block the message thread.
        const juce::ScopedTryLock lock (processor.getCallbackLock());

        if (lock.isLocked())
            tickMeters();

        // Skipped while either face has a change not yet applied, so a control the user just moved
        // is not overwritten by the old stored value. changeListenerCallback clears these flags.
        updateControls (! meterFace->controlsChanged && ! settingsFace->controlsChanged);
    }

    tickFinished();
}

int MeterEditor::holdModeShown()
{
    if (configuration.holdNeedleFollowsParameter)
        return holdModeOfParameter (parameter (configuration.holdParameter));

    return wholeStep (display.getHoldMode(), 2);
}

void MeterEditor::tickMeters()
{
    const auto numMeters = meterFace->getNumMeters();
    // One fraction for all needles, so every needle is drawn at the same instant of the block.
    const auto c = blockFraction (clock(), display.blockStartTime, display.blockDuration);

    bool holdResetRequested = false, overClearRequested = false;

    // A request from any meter restarts the holds of all of them. It is handled before the levels
    // are read, so this tick already shows the restart.
    for (int m = 0; m < numMeters; ++m)
        holdResetRequested = holdResetRequested || meterFace->meter (m).holdResetRequested;

    if (holdResetRequested)
    {
        for (int m = 0; m < numMeters; ++m)
            meterFace->meter (m).holdResetRequested = false;

        display.resetHoldDisplays (c);
    }

    // Sized for two, so numMeters must not exceed 2.
    float needles[2], holds[2], states[2];

    for (int m = 0; m < numMeters; ++m)
        needles[m] = display.getDisplayLevel (m, c);

    for (int m = 0; m < numMeters; ++m)
        holds[m] = display.getDisplayHold (m, c);

    const auto holdMode = holdModeShown();
    const auto threshold = overCountThreshold();

    for (int m = 0; m < numMeters; ++m)
    {
        // The needle's over counter is passed by reference along with the face's current lamp
        // state.
        states[m] = overLatch[m].next (display.overCounter (m), threshold, meterFace->meter (m).overState);
        overClearRequested = overClearRequested || meterFace->meter (m).overClearRequested;
    }

    // A clear requested on any meter clears every meter's lamp.
    if (overClearRequested)
    {
        for (int m = 0; m < numMeters; ++m)
        {
            meterFace->meter (m).overClearRequested = false;
            states[m] = clearedOverState (states[m]);
        }
    }

    for (int m = 0; m < numMeters; ++m)
        meterFace->meter (m).show (needles[m], holds[m], holdMode, states[m]);

    // A meter whose pixels would come out the same is left alone: with the audio
    // steady or silent, an open window then draws nothing at all.
    for (int i = 0; i < numMeters; ++i)
    {
        auto& meter = meterFace->meter (configuration.lastMeterRepaintedFirst ? numMeters - 1 - i : i);

        if (meter.hasVisibleChange())
            meter.repaintMeterZones();
    }
}

//==============================================================================
void MeterEditor::pushControl (int index)
{
    auto& face = *settingsFace;
    const auto& r = face.row (index);
    const auto stored = storedSetting (r.setting);

    switch (r.binding)
    {
        case SettingBinding::scaled:
            // The stored fraction is scaled to the knob's range; for example, stored 0.25 with
            // maximum 40 puts the knob at 10.
            face.slider (index)->setValue (r.maximum * stored, juce::dontSendNotification);
            break;

        case SettingBinding::rounded:
            // Rounded to a whole step; for example, 0.26 × 40 = 10.4 gives 10.
            face.slider (index)->setValue (nearestStep (r.maximum * stored), juce::dontSendNotification);
            break;

        case SettingBinding::roundedNotifying:
            face.slider (index)->setValue (nearestStep (r.maximum * stored), juce::sendNotificationAsync);
            break;

        case SettingBinding::toggle:
            // Any stored value above 0.5 shows as on.
            face.button (index)->setToggleState (stored > 0.5f, juce::dontSendNotification);
            break;

        case SettingBinding::fineWithText:
        {
            // Moved only when its text changed, so a knob the user is turning is
            // left alone while a change made in another instance still arrives.
            auto text = settingText (r.textIndex);

            if (text == face.text (index))
                break;

            auto* knob = dynamic_cast<FineAdjustSlider*> (face.slider (index));
            jassert (knob != nullptr);

            // On the fine grid first, so the stored value lands between whole
            // steps before the whole-number step rounds it.
            knob->setRange (0.0, r.maximum, knob->getFineStep());
            // Setting the range again with step 1.0 snaps the fine value to a whole step.
            knob->setValue (r.maximum * stored, juce::dontSendNotification);
            knob->setRange (0.0, r.maximum, 1.0);
            face.text (index) = std::move (text);
            face.repaint (r.textBox);
            break;
        }
    }
}

void MeterEditor::updateControls (bool shouldUpdate)
{
    if (! shouldUpdate)
        return;

    for (int i = 0; i < settingsFace->getNumControls(); ++i)
        pushControl (i);

    meterFace->holdSwitch->setValue (holdSwitchPosition (parameter (configuration.holdParameter)), juce::dontSendNotification);

    // A negative lrmsParameter means the edition has no L/R–M/S control. Otherwise the parameter
    // rounds to 0 or 1, and any value from 0.5 up selects mid/side.
    const auto midSide = configuration.lrmsParameter >= 0 && nearestStep (parameter (configuration.lrmsParameter)) != 0;

    // The background is redrawn only when the button or the backlight face is out of date.
    if (! meterFaceIsCurrent (midSide))
        showModelOnMeterFace (midSide);
}

int MeterEditor::backlightFaceOfModel() const
{
    return backlightFaceFor (storedSetting (configuration.backlightSetting), meterFace->layout.numBacklightFaces);
}

bool MeterEditor::meterFaceIsCurrent (bool midSide)
{
    if (meterFace->lrmsButton != nullptr && meterFace->lrmsButton->getToggleState() != midSide)
        return false;

    // A negative backlightSetting means the edition has no backlight choice, so the backlight
    // never makes the face stale.
    return configuration.backlightSetting < 0 || meterFace->backlightFace == backlightFaceOfModel();
}

void MeterEditor::showModelOnMeterFace (bool midSide)
{
    if (meterFace->lrmsButton != nullptr)
        meterFace->lrmsButton->setToggleState (midSide, juce::dontSendNotification);

    if (configuration.backlightSetting >= 0)
        meterFace->setBacklightFace (backlightFaceOfModel());

    meterFace->showBackground();
}

//==============================================================================
void MeterEditor::setParameterFromControl (int index, float value)
{
    // Only a real change reaches the host: an unrelated knob, the help button or
    // opening the window must neither restart the held maximum nor mark the
    // project as changed.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (processor.getParameter (index) != value)
        processor.setParameterNotifyingHost (index, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void MeterEditor::applyControls()
{
    auto& face = *settingsFace;

    // The knobs with a command stored their settings when they moved.
    for (int i = 0; i < face.getNumControls(); ++i)
    {
        const auto& r = face.row (i);

        if (r.binding == SettingBinding::fineWithText)
            continue;

        if (r.binding == SettingBinding::toggle)
            storeSetting (face.button (i)->getToggleState() ? 1.0f : 0.0f, r.setting);
        else
            storeSetting (settingFor (face.slider (i)->getValue(), r.step), r.setting);
    }

    // Passed through setParameterFromControl, so an unchanged hold switch reaches no host.
    setParameterFromControl (configuration.holdParameter, holdParameterForSwitch (meterFace->holdSwitch->getValue()));

    if (configuration.lrmsParameter >= 0 && meterFace->lrmsButton != nullptr)
        setParameterFromControl (configuration.lrmsParameter, meterFace->lrmsButton->getToggleState() ? 1.0f : 0.0f);

    // Texts are rebuilt after the settings are stored, so they show the new values.
    for (int i = 0; i < face.getNumControls(); ++i)
        if (face.row (i).textIndex >= 0)
            face.text (i) = settingText (face.row (i).textIndex);

    face.repaint();
    showModelOnMeterFace (meterFace->lrmsButton != nullptr && meterFace->lrmsButton->getToggleState());
}

void MeterEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Broadcasts coalesce: one callback may stand for several changes and flips.
    // A flip request applies no control values.
    if (! meterFace->flipRequested && ! settingsFace->flipRequested)
        applyControls();

    // Checked separately from the one above, because a coalesced callback may carry flips from
    // both faces.
    if (meterFace->flipRequested)
    {
        meterFace->flipRequested = false;
        showSettingsFace (*this, *meterFace, *settingsFace);
    }

    if (settingsFace->flipRequested)
    {
        // Runs before the flip back to the meter face.
        settingsFaceLeft();
        settingsFace->flipRequested = false;
        zdk::showMeterFace (*this, *meterFace, *settingsFace);
    }

    // Cleared whatever happened, so the next tick resumes pushing stored values into the controls.
    meterFace->controlsChanged = false;
    settingsFace->controlsChanged = false;
}

void MeterEditor::handleCommandMessage (int commandId)
{
    auto& face = *settingsFace;

    for (int i = 0; i < face.getNumControls(); ++i)
    {
        const auto& r = face.row (i);

        // A commandId of 0 marks a row without a command. Only the first matching row is stored.
        if (r.commandId != 0 && r.commandId == commandId)
        {
            storeSetting (settingFor (face.slider (i)->getValue(), r.step), r.setting);
            break;
        }
    }

    if (configuration.repaintSettingsAfterCommand)
        face.repaint();
}
} // namespace zdk
