#include "SingleMeterEditor.h"

namespace zdk
{
SingleMeterEditor::SingleMeterEditor (juce::AudioProcessor& p, MeterDisplay& d, const Configuration& c, Clock clockToUse,
                                      RegistryPollRole& role)
    : MeterEditor (p, d, c, std::move (clockToUse)),
      pollRole (role)
{
}

SingleMeterEditor::~SingleMeterEditor()
{
    if (pollsRegistry)
        pollRole.claimed = false;
}

void SingleMeterEditor::openFaces (const MeterFaceLayout& meterLayout, const SettingsFaceLayout& versionLayout)
{
    open (std::make_unique<MeterFace> (meterLayout), std::make_unique<SettingsFace> (versionLayout));
}

void SingleMeterEditor::takePollingRoleIfFree() noexcept
{
    if (pollRole.claimed)
        return;

    pollRole.claimed = true;
    pollTicks = 0;
    pollsRegistry = true;
}

void SingleMeterEditor::opening()
{
    // Opening the window picks up what the stereo edition stored since.
    loadSharedSettings();
    takePollingRoleIfFree();
}

void SingleMeterEditor::tickFinished()
{
    // Nothing in the tick changes the role: this is still what it was when the
    // tick began, so an editor that takes the role now starts counting with its
    // next tick.
    const auto wasPolling = pollsRegistry;
    takePollingRoleIfFree();

    if (! wasPolling)
        return;

    if (pollTicks < ticksBetweenLoads)
    {
        ++pollTicks;
        return;
    }

    loadSharedSettings();
    pollTicks = 0;
}

void SingleMeterEditor::settingsFaceLeft()
{
    // A click on the version face is the user's way to pick up new settings.
    loadSharedSettings();
}
} // namespace zdk
