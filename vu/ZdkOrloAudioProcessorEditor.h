#pragma once

#include "BackPanel.h"
#include "EditorTick.h"
#include "FrontPanel.h"
#include "ZdkOrloAudioProcessor.h"

#include <functional>

/** The stereo VU window: a meter face and a settings face, one of them visible.

    Every 20 ms it reads the processor's meter fields (only when a non-blocking try
    of the callback lock succeeds), moves the needles and LEDs and repaints only
    their zones; on every tick it also brings the controls up to date with the
    model unless a control change is still waiting to be applied. Control changes
    reach it as change broadcasts and command messages and are written back into
    the shared settings and the two host parameters. */
class ZdkOrloAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::ChangeListener
{
public:
    using Clock = std::function<double()>;

    /** clock: seconds on the processor's block time base (tests inject their own). */
    explicit ZdkOrloAudioProcessorEditor (ZdkOrloAudioProcessor&, Clock clock = zdk::millisecondClockSeconds);
    ~ZdkOrloAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void handleCommandMessage (int commandId) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Pushes the model into the controls; does nothing when shouldUpdate is false. */
    void updateControls (bool shouldUpdate);

    static constexpr int tickMilliseconds = 20;

    std::unique_ptr<orlo::FrontPanel> frontPanel;
    std::unique_ptr<orlo::BackPanel> backPanel;
    zdk::OverLedLatch overLatch[2];

private:
    void tickMeters();
    void applyControls();
    void setParameterFromControl (int index, float value);
    void pushFineKnob (zdk::FineAdjustSlider&, double maximum, int panelIndex,
                       juce::String& shownText, juce::Rectangle<int> textArea);

    ZdkOrloAudioProcessor& processor;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZdkOrloAudioProcessorEditor)
};
