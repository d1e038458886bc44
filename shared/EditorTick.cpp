#include "EditorTick.h"

#include <cmath>

namespace zdk
{
float blockFraction (double nowSeconds, double blockStartTime, double blockDuration) noexcept
{
    const auto c = (nowSeconds - blockStartTime) / blockDuration;

    if (! std::isfinite (c))
        return 1.0f;

    return c < 0.0 ? 0.0f : (float) c;
}

double millisecondClockSeconds() noexcept
{
    return juce::Time::getMillisecondCounter() * 0.001;
}

float OverLedLatch::next (double& overCounter, double overCountThreshold, float shownState) noexcept
{
    if (overCounter >= overCountThreshold)
    {
        overCounter = 0.0;
        latched = true;
        return 1.0f;
    }

    if (shownState == -1.0f)
    {
        latched = false;
        return -1.0f;
    }

    return latched ? 0.0f : -1.0f;
}

void showSettingsFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace)
{
    meterFace.toBack();
    settingsFace.toFront (true);
    meterFace.setVisible (false);
    settingsFace.setVisible (true);
    editor.repaint();
}

void showMeterFace (juce::Component& editor, juce::Component& meterFace, juce::Component& settingsFace)
{
    meterFace.setVisible (true);
    meterFace.repaint();
    settingsFace.setVisible (false);
    meterFace.toFront (true);
    settingsFace.toBack();
    editor.repaint();
}

namespace
{
    bool openWithDesktop (const juce::File& file)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The path goes to xdg-open as one argument: no shell parses it, and an
        // executable file is opened like any document rather than run.
        juce::ChildProcess opener;
        return opener.start (juce::StringArray { "xdg-open", file.getFullPathName() }, 0);
       #else
        return juce::Process::openDocument (file.getFullPathName(), {});
       #endif
    }

    std::function<bool (const juce::File&)>& manualOpener()
    {
        static std::function<bool (const juce::File&)> opener;
        return opener;
    }
} // namespace

bool openManual (const juce::File& manual)
{
    try
    {
        const auto& path = manual.getFullPathName();

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! manual.existsAsFile())
            return false;

        if (auto& opener = manualOpener())
            return opener (manual);

        return openWithDesktop (manual);
    }
    catch (...)
    {
        return false;
    }
}

void setManualOpener (std::function<bool (const juce::File&)> opener)
{
    manualOpener() = std::move (opener);
}
} // namespace zdk
