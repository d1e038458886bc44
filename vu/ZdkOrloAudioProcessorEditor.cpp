#include "ZdkOrloAudioProcessorEditor.h"

#include "OrloSharedSettings.h"

namespace
{
// The three-way and discrete knobs store their position times a single-precision
// step, so the top position is 0.999 and a push back rounds to the same position.
constexpr float overReferenceStep = 0.333f;
constexpr float overCountStep = 0.111f;
constexpr float fineKnobStep = 0.05f;    // integration and hold time, 0 .. 20
constexpr float referenceStep = 0.041666f; // reference, 0 .. 24

float product (double knobValue, float step) noexcept { return (float) (knobValue * (double) step); }

int nearestStep (double x) noexcept { return (int) (x + 0.5); }
} // namespace

ZdkOrloAudioProcessorEditor::ZdkOrloAudioProcessorEditor (ZdkOrloAudioProcessor& p, Clock clockToUse)
    : juce::AudioProcessorEditor (p), processor (p), clock (std::move (clockToUse))
{
    setSize (orlo::FrontPanel::width, orlo::FrontPanel::height);

    backPanel = std::make_unique<orlo::BackPanel>();
    addAndMakeVisible (*backPanel);
    backPanel->setOpaque (true);
    backPanel->setTopLeftPosition (0, 0);
    backPanel->setVisible (false);
    backPanel->addChangeListener (this);

    frontPanel = std::make_unique<orlo::FrontPanel>();
    addAndMakeVisible (*frontPanel);
    frontPanel->setOpaque (true);
    frontPanel->setTopLeftPosition (0, 0);
    frontPanel->addChangeListener (this);

    frontPanel->meterA->setMeterValues (0.0f, 0.0f, 0.0f, 0.0f);
    frontPanel->meterB->setMeterValues (0.0f, 0.0f, 0.0f, 0.0f);

    updateControls (true);
    frontPanel->repaint();
    startTimer (tickMilliseconds);
}

ZdkOrloAudioProcessorEditor::~ZdkOrloAudioProcessorEditor()
{
    stopTimer();
    frontPanel.reset();
    backPanel.reset();
}

void ZdkOrloAudioProcessorEditor::paint (juce::Graphics&) {}

//==============================================================================
void ZdkOrloAudioProcessorEditor::timerCallback()
{
    const juce::ScopedTryLock lock (processor.getCallbackLock());

    if (lock.isLocked())
        tickMeters();

    updateControls (! frontPanel->controlsChanged && ! backPanel->controlsChanged);
}

void ZdkOrloAudioProcessorEditor::tickMeters()
{
    auto& meterA = *frontPanel->meterA;
    auto& meterB = *frontPanel->meterB;
    zdk::COldVuMeter2* meterViews[2] = { &meterA, &meterB };

    const auto c = zdk::blockFraction (clock(), processor.display.blockStartTime, processor.display.blockDuration);

    if (meterA.holdResetRequested || meterB.holdResetRequested)
    {
        meterA.holdResetRequested = meterB.holdResetRequested = false;
        processor.resetHoldDisplays (c);
    }

    float needles[2], holds[2], states[2];

    for (int m = 0; m < 2; ++m)
        needles[m] = processor.getDisplayLevel (m, c);

    for (int m = 0; m < 2; ++m)
        holds[m] = processor.getDisplayHold (m, c);

    const auto holdMode = (float) zdk::holdSwitchPosition (processor.getHoldParam());
    const auto threshold = orlo::sharedSettings().overCountThreshold.get();

    for (int m = 0; m < 2; ++m)
        states[m] = overLatch[m].next (processor.meters[m].overCounter, threshold, meterViews[m]->overState);

    if (meterA.overClearRequested || meterB.overClearRequested)
    {
        meterA.overClearRequested = meterB.overClearRequested = false;

        for (auto& state : states)
            state = zdk::clearedOverState (state);
    }

    for (int m = 0; m < 2; ++m)
        meterViews[m]->setMeterValues (needles[m], holds[m], holdMode, states[m]);

    for (auto* meter : meterViews)
        meter->repaintMeterZones();
}

//==============================================================================
void ZdkOrloAudioProcessorEditor::pushFineKnob (zdk::FineAdjustSlider& knob, double maximum, int panelIndex,
                                                juce::String& shownText, juce::Rectangle<int> textArea)
{
    // A quarter-step range first, so the stored value lands on the knob's fine
    // grid before the whole-number step rounds it.
    knob.setRange (0.0, maximum, 0.25);
    knob.setValue (maximum * processor.getSharedSetting (panelIndex), juce::dontSendNotification);
    knob.setRange (0.0, maximum, 1.0);
    shownText = processor.getSettingText (panelIndex);
    backPanel->repaint (textArea);
}

void ZdkOrloAudioProcessorEditor::updateControls (bool shouldUpdate)
{
    if (! shouldUpdate)
        return;

    using namespace orlo;
    auto& back = *backPanel;
    auto& front = *frontPanel;

    back.overReferenceKnob->setValue (3.0 * processor.getSharedSetting (overReferenceSetting + panelIndexOffset), juce::dontSendNotification);
    back.overCountKnob->setValue (9.0 * processor.getSharedSetting (overCountSetting + panelIndexOffset), juce::dontSendNotification);
    // Pushed with notification: a different backlight comes back as a change,
    // whose application draws the new face.
    back.backlightKnob->setValue (nearestStep (4.0 * processor.getSharedSetting (backlightSetting + panelIndexOffset)), juce::sendNotificationAsync);

    // The fine knobs are set only when their text changed, so a knob the user is
    // turning is left alone while a change made in another instance still arrives.
    constexpr int integrationPanel = integrationSetting + panelIndexOffset;
    constexpr int referencePanel = referenceSetting + panelIndexOffset;
    constexpr int holdPanel = holdTimeSetting + panelIndexOffset;

    if (processor.getSettingText (integrationPanel) != back.integrationText)
    {
        pushFineKnob (*back.integrationKnob, 20.0, integrationPanel, back.integrationText, BackPanel::integrationTextArea());
        processor.updateBallistics();
    }

    if (processor.getSettingText (referencePanel) != back.referenceText)
        pushFineKnob (*back.referenceKnob, 24.0, referencePanel, back.referenceText, BackPanel::referenceTextArea());

    if (processor.getSettingText (holdPanel) != back.holdText)
        pushFineKnob (*back.holdTimeKnob, 20.0, holdPanel, back.holdText, BackPanel::holdTextArea());

    // The button shows type B above 0.5, while the meter runs type B from 0.5 on;
    // a retune follows the meter's own rule, so the filters always match the
    // calibration processBlock applies.
    const auto storedType = processor.getSharedSetting (meterTypeSetting + panelIndexOffset);
    const auto typeB = storedType > 0.5f;

    if ((storedType >= 0.5f ? 1.0f : 0.0f) != processor.lastMeterType.get())
        processor.updateBallistics();

    back.meterTypeButton->setToggleState (typeB, juce::dontSendNotification);
    back.midSwitch->setValue (nearestStep (2.0 * processor.getSharedSetting (midAttenuationSetting + panelIndexOffset)), juce::dontSendNotification);
    front.holdSwitch->setValue (zdk::holdSwitchPosition (processor.getHoldParam()), juce::dontSendNotification);

    const auto ms = nearestStep (processor.getLrmsParam()) != 0;
    const auto face = nearestStep (4.0 * processor.getSharedSetting (backlightSetting + panelIndexOffset));

    if (front.lrmsButton->getToggleState() == ms && front.backlightFace == face)
        return;

    front.setBacklightFace (face);
    front.lrmsButton->setToggleState (ms, juce::dontSendNotification);
    front.showBacklightFace();
}

//==============================================================================
void ZdkOrloAudioProcessorEditor::setParameterFromControl (int index, float value)
{
    // Only a real change reaches the host: an unrelated knob, the help button or
    // opening the window must neither restart the held maximum nor mark the
    // project as changed.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (processor.getParameter (index) != value)
        processor.setParameterNotifyingHost (index, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ZdkOrloAudioProcessorEditor::applyControls()
{
    using namespace orlo;
    auto& back = *backPanel;
    auto& front = *frontPanel;

    processor.setSharedSetting ((float) (back.backlightKnob->getValue() * 0.25), backlightSetting);
    processor.setSharedSetting (product (back.overReferenceKnob->getValue(), overReferenceStep), overReferenceSetting);
    processor.setSharedSetting (product (back.overCountKnob->getValue(), overCountStep), overCountSetting);
    processor.setSharedSetting (back.meterTypeButton->getToggleState() ? 1.0f : 0.0f, meterTypeSetting);
    setParameterFromControl (ZdkOrloAudioProcessor::holdParameter, zdk::holdParameterForSwitch (front.holdSwitch->getValue()));
    processor.setSharedSetting ((float) (back.midSwitch->getValue() * 0.5), midAttenuationSetting);
    setParameterFromControl (ZdkOrloAudioProcessor::lrmsParameter, front.lrmsButton->getToggleState() ? 1.0f : 0.0f);

    back.referenceText = processor.getSettingText (referenceSetting + panelIndexOffset);
    back.integrationText = processor.getSettingText (integrationSetting + panelIndexOffset);
    back.holdText = processor.getSettingText (holdTimeSetting + panelIndexOffset);
    back.repaint();

    front.setBacklightFace (nearestStep (4.0 * processor.getSharedSetting (backlightSetting + panelIndexOffset)));
    front.showBacklightFace();
}

void ZdkOrloAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Broadcasts coalesce: one callback may stand for several changes and flips.
    // A flip request applies no control values.
    if (! frontPanel->flipRequested && ! backPanel->flipRequested)
        applyControls();

    if (frontPanel->flipRequested)
    {
        frontPanel->flipRequested = false;
        zdk::showSettingsFace (*this, *frontPanel, *backPanel);
    }

    if (backPanel->flipRequested)
    {
        orlo::saveSharedSettings();
        backPanel->flipRequested = false;
        zdk::showMeterFace (*this, *frontPanel, *backPanel);
    }

    frontPanel->controlsChanged = false;
    backPanel->controlsChanged = false;
}

void ZdkOrloAudioProcessorEditor::handleCommandMessage (int commandId)
{
    using namespace orlo;
    auto& back = *backPanel;

    switch (commandId)
    {
        case BackPanel::integrationCommand:
            processor.setSharedSetting (product (back.integrationKnob->getValue(), fineKnobStep), integrationSetting);
            break;

        case BackPanel::referenceCommand:
            processor.setSharedSetting (product (back.referenceKnob->getValue(), referenceStep), referenceSetting);
            break;

        case BackPanel::holdTimeCommand:
            processor.setSharedSetting (product (back.holdTimeKnob->getValue(), fineKnobStep), holdTimeSetting);
            break;

        default:
            break;
    }
}
