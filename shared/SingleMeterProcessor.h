#pragma once

#include "HoldMode.h"
#include "MeterDisplay.h"
#include "MeterProcessor.h"
#include "ProcessorSupport.h"
#include "RelaxedAtomic.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zdk
{
/** What both single-meter editions share beyond MeterProcessor: one needle of the
    edition's meter type with its display, and the one host parameter, Hold, with
    the plug-in state that carries it. Each edition adds its settings, its
    metering and its window (createEditor). */
template <typename Kernel>
class SingleMeterProcessor : public MeterProcessor
{
public:
    enum ParameterIndex
    {
        holdParameter = 0,
        numParameters = 1
    };

    /** Who an edition is, and how its display works. */
    struct Identity
    {
        const char* name;               // the plug-in's name
        const char* stateTag;           // the root element of its state
        const char* textOfOtherIndices; // name and text of an index that is no parameter
        DisplayRules displayRules;
    };

    //==============================================================================
    const juce::String getName() const override { return identity.name; }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return numParameters; }

    const juce::String getParameterName (int index) override
    {
        return index == holdParameter ? "Hold" : identity.textOfOtherIndices;
    }

    float getParameter (int index) override { return index == holdParameter ? holdParam.get() : 0.0f; }

    const juce::String getParameterText (int index) override
    {
        return index == holdParameter ? holdModeText (display.getHoldMode()) : identity.textOfOtherIndices;
    }

    /** Values that are not finite are ignored, others limited to 0..1. The hold
        mode follows at once (the display's rules say what choosing it restarts). */
    void setParameter (int index, float newValue) override
    {
        float x;

        if (index != holdParameter || ! screenParameterValue (newValue, x))
            return;

        holdParam = x;
        display.setHoldMode (holdModeForParameter (x));
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    // Display operations: the editor's timer calls them while it holds the
    // callback lock. c is the elapsed fraction of the last block (>= 0).
    float getDisplayLevel (float c) noexcept        { return display.getDisplayLevel (0, c); }
    float getDisplayHold (float c) noexcept         { return display.getDisplayHold (0, c); }
    void resetHoldDisplays (float c = 0.0f) noexcept { display.resetHoldDisplays (c); }
    MeterDisplay& getMeterDisplay() noexcept        { return display; }

    float getHoldMode() const noexcept  { return display.getHoldMode(); }
    float getHoldParam() const noexcept { return holdParam; }

    //==============================================================================
    /** The one needle. */
    using Meter = zdk::Meter<Kernel>;
    Meter meters[1];
    /** What the editor shows of it: its display fields and the last block's start
        time and length. */
    DisplayFollower<Kernel, 1> display;

protected:
    explicit SingleMeterProcessor (const Identity& editionIdentity)
        : MeterProcessor (editionIdentity.stateTag, { { "hold", holdParameter } }),
          display (meters, getCallbackLock(), editionIdentity.displayRules),
          identity (editionIdentity)
    {
    }

private:
    const Identity identity;
    RelaxedAtomic<float> holdParam { 0.0f };
};
} // namespace zdk
