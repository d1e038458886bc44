#include "FineAdjustSliders.h"

namespace zdk
{
FineAdjustSlider::FineAdjustSlider (double maximum, double step)
    : defaultDragDistance (getMouseDragSensitivity()),
      rangeMaximum (maximum),
      fineStep (step)
{
}

void FineAdjustSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // The slider's own handling (velocity mode, popup) is deliberately not run:
    // Shift means fine adjustment on these knobs and nothing else.
    if (modifiers.isShiftDown())
    {
        setRange (0.0, rangeMaximum, fineStep);
        setMouseDragSensitivity (4 * defaultDragDistance);
    }
    else
    {
        setMouseDragSensitivity (defaultDragDistance);
        setRange (0.0, rangeMaximum, 1.0);
    }
}
} // namespace zdk
