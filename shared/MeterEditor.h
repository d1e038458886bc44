#pragma once

#include "EditorTick.h"
#include "MeterDisplay.h"
#include "MeterFace.h"
#include "SettingsFace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zdk
{
/** The window of a meter edition: a meter face and a settings face (on the
    single-meter windows a version face without controls) stacked on the whole
    window, one of them visible; every edition's editor is this core with its
    faces, its table of settings controls, its configuration and a few hooks.

    Every tick it reads the needles through the processor's MeterDisplay (only when
    a non-blocking try of the callback lock succeeds), moves the needles and LEDs,
    and repaints a meter's zones only when that changes a pixel. On every tick it
    also brings the controls up to date with the model unless a control change is
    still waiting to be applied. Control changes reach it as change broadcasts and
    command messages and are written back into the shared settings and the host
    parameters, which the host hears of only when their value really changes. */
class MeterEditor : public juce::AudioProcessorEditor,
                    public juce::Timer,
                    public juce::ChangeListener
{
public:
    using Clock = std::function<double()>;

    /** Where the editions' windows differ beyond their faces and settings. */
    struct Configuration
    {
        int tickMilliseconds = 20;
        int holdParameter = 0;
        /** -1: no LR/MS choice. */
        int lrmsParameter = 1;
        /** Repaint meter B's zones before meter A's. */
        bool lastMeterRepaintedFirst = false;
        /** Repaint the settings face after every knob command. */
        bool repaintSettingsAfterCommand = false;
        /** Opening applies the controls once (through a change message of the meter
            face), so the host parameters take the positions the controls show. */
        bool applyControlsOnOpening = false;
        /** Opening puts the needles at 0 (and the LEDs at latched) before the
            first tick; otherwise they stand where the meter starts them. */
        bool zeroMetersOnOpening = true;
        /** The setting whose value (0..1) chooses the meter face's lit dial; -1
            for a face without a backlight. */
        int backlightSetting = -1;
        /** The hold needle is shown from the Hold parameter itself (hold mode 1 or
            2 by the parameter's rounding); otherwise from the hold mode the
            processor's display works in. */
        bool holdNeedleFollowsParameter = false;
        /** Closing deletes the settings face before the meter face. */
        bool settingsFaceDestroyedFirst = false;
    };

    ~MeterEditor() override;

    void paint (juce::Graphics&) override;
    void handleCommandMessage (int commandId) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Pushes the model into the controls; does nothing when shouldUpdate is false. */
    void updateControls (bool shouldUpdate);

    MeterFace& getMeterFace() noexcept       { return *meterFace; }
    SettingsFace& getSettingsFace() noexcept { return *settingsFace; }

    const Configuration configuration;
    /** The over LED of meter A and of meter B across ticks. */
    OverLedLatch overLatch[2];

protected:
    MeterEditor (juce::AudioProcessor&, MeterDisplay&, const Configuration&, Clock);

    /** Completes construction with the edition's faces (the edition's constructor
        calls it once its own members exist): places them, fills the controls from
        the model and starts the timer. */
    void open (std::unique_ptr<MeterFace>, std::unique_ptr<SettingsFace>);

    //==============================================================================
    // The edition's model.
    virtual float storedSetting (int setting) const = 0;
    virtual void storeSetting (float value, int setting) = 0;
    virtual juce::String settingText (int textIndex) const = 0;
    virtual double overCountThreshold() const = 0;
    virtual void saveSettings() = 0;

    // What an edition adds.
    /** While opening, after the faces were placed and before the controls are
        filled from the model. */
    virtual void opening() {}
    /** At the end of every tick, once the callback lock is left: what runs here
        never keeps the audio thread waiting. */
    virtual void tickFinished() {}
    /** The user left the settings face (before the meter face is shown again). */
    virtual void settingsFaceLeft() { saveSettings(); }

    juce::AudioProcessor& processor;
    MeterDisplay& display;

private:
    void tickMeters();
    int holdModeShown();
    int backlightFaceOfModel() const;
    /** Whether the meter face already shows what the model asks for, given the
        LR/MS choice the model holds: the LR/MS button and the lit dial. */
    bool meterFaceIsCurrent (bool midSide);
    /** Brings the meter face to the model: the LR/MS button, the background it
        chooses and the lit dial. */
    void showModelOnMeterFace (bool midSide);
    void applyControls();
    void pushControl (int index);
    void setParameterFromControl (int index, float value);
    float parameter (int index) const;

    Clock clock;
    std::unique_ptr<MeterFace> meterFace;
    std::unique_ptr<SettingsFace> settingsFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterEditor)
};
} // namespace zdk
