#pragma once

#include "MeterEditor.h"

namespace zdk
{
/** Which editor of an edition's library reloads the shared settings on its ticks:
    one per process, so the reads do not multiply with the windows open. Each
    single-meter edition keeps one in its library's static storage; it is used on
    the message thread only. */
struct RegistryPollRole
{
    bool claimed = false;
};

/** The window of a single-meter edition: the meter editor core with a meter face
    of one needle, a version face and no settings controls.

    The settings come from the store that the stereo sibling writes. They are
    loaded when the window opens, when the user leaves the version face, and on
    every 1,501st tick of the one editor of the process that holds the polling
    role; the role passes to the next editor that finds it free once its holder
    has closed. A load reads the store with the callback lock free, so the audio
    thread never waits on storage; what it changes in the ballistics reaches
    every instance of the edition at its next block. Each edition adds its faces
    and its load. */
class SingleMeterEditor : public MeterEditor
{
public:
    /** The ticks the role holder counts between two loads; the next one loads. */
    static constexpr int ticksBetweenLoads = 1500;

    ~SingleMeterEditor() override;

    bool holdsPollingRole() const noexcept { return pollsRegistry; }
    /** Ticks counted since the role was taken or the settings last loaded by it. */
    int getPollTicks() const noexcept { return pollTicks; }

protected:
    SingleMeterEditor (juce::AudioProcessor&, MeterDisplay&, const Configuration&, Clock, RegistryPollRole&);

    /** Completes construction with the edition's meter face and version face (the
        edition's constructor calls it once its own members exist). */
    void openFaces (const MeterFaceLayout&, const SettingsFaceLayout&);

    /** Reads the edition's settings from the store, then applies them. Never
        called while this editor holds the callback lock. */
    virtual void loadSharedSettings() = 0;

    void opening() override;
    void tickFinished() override;
    void settingsFaceLeft() override;

    // Only a backlight setting is ever read, on an edition with a backlight; no
    // control writes a setting, and the edition never writes the store.
    float storedSetting (int) const override { return 0.0f; }
    void storeSetting (float, int) override {}
    juce::String settingText (int) const override { return {}; }
    void saveSettings() override {}

private:
    void takePollingRoleIfFree() noexcept;

    RegistryPollRole& pollRole;
    bool pollsRegistry = false;
    int pollTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleMeterEditor)
};
} // namespace zdk
