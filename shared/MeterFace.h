#pragma once

#include "COldVuMeter2.h"
#include "ControlLooks.h"
#include "DialGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zdk
{
/** A PNG compiled into the library. */
struct EmbeddedImage
{
    const void* data = nullptr;
    int size = 0;

    /** Decoded afresh; an empty image when there is nothing to decode. */
    juce::Image decode() const;
};

/** Where one needle meter lies on a face, and its dial. */
struct NeedleMeterPlacement
{
    juce::Point<int> origin;
    DialGeometry dial;
};

/** Everything in which the meter faces of the editions differ: their size and
    pictures, the law and geometry of their needle meters, and where the controls
    and the flip area lie. */
struct MeterFaceLayout
{
    int width = 540, height = 167;
    const NeedleMeterLaw* law = nullptr;
    /** Meter A (left or mid), then meter B (right or side) on the stereo faces. */
    std::vector<NeedleMeterPlacement> meters;

    EmbeddedImage backgroundLR;
    /** The background for mid/side metering; none on a face without the LR/MS button. */
    EmbeddedImage backgroundMS;

    bool hasLrmsButton = true;
    juce::Rectangle<int> lrmsBounds { 8, 142, 87, 24 };
    juce::Rectangle<int> holdBounds { 433, 142, 87, 24 };
    juce::Rectangle<int> helpBounds { 528, 0, 16, 14 };

    /** Presses in here ask for the other face (edges included). */
    juce::Rectangle<int> flipArea { 216, 142, 114, 25 };

    /** The lit dials of a face with a backlight: numBacklightFaces equal faces
        stacked in one strip, face 0 at the top, each drawn behind every meter at
        the meter's origin. None on a face without a backlight. */
    EmbeddedImage backlightStrip;
    int numBacklightFaces = 5;
};

/** The half-width face of the single-meter editions: one needle meter at the
    single dial's origin, the hold switch and the help button at the right of the
    face, no LR/MS button, and the flip area at the bottom left. */
MeterFaceLayout singleMeterFaceLayout (const NeedleMeterLaw&, const DialGeometry&, EmbeddedImage background,
                                       EmbeddedImage backlightStrip = {});

//==============================================================================
/** The meter face of every window: needle meters over the dial artwork, the
    three-way hold switch, the help button and, on the stereo faces, the LR/MS
    button, all laid out by the edition's MeterFaceLayout.

    It tells the editor about a changed control (controlsChanged) or a press on
    its flip area (flipRequested) through a change broadcast; the editor reads and
    clears the flags. The help button opens the user manual named in the
    registry, read once when the face is built. On a face with a backlight the
    chosen lit dial is drawn into the background itself, so painting stays one
    image copy. */
class MeterFace : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    explicit MeterFace (const MeterFaceLayout&);
    ~MeterFace() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Shows the background that lrmsButton chooses (left/right on a face without
        it), with backlight face backlightFace drawn into it behind the meters on a
        face with a backlight, and repaints the whole face. */
    void showBackground();

    /** The backlight face the next showBackground draws (limited to the strip's
        faces when drawn). */
    void setBacklightFace (int face) noexcept { backlightFace = face; }
    void showBacklightFace() { showBackground(); }

    bool isInFlipArea (juce::Point<int> position) const noexcept { return layout.flipArea.contains (position); }

    int getNumMeters() const noexcept { return meterB != nullptr ? 2 : 1; }
    COldVuMeter2& meter (int index) noexcept { return index == 1 && meterB != nullptr ? *meterB : *meterA; }

    const MeterFaceLayout layout;

    std::unique_ptr<COldVuMeter2> meterA, meterB;
    juce::Image background, backgroundLR, backgroundMS;
    SliderHoldLook holdLook;
    juce::File manualPath;
    std::unique_ptr<juce::ToggleButton> helpButton;
    ButtonHelpLook helpLook;
    std::unique_ptr<juce::Slider> holdSwitch;
    ButtonLook1 lrmsLook;
    /** Null on a face without LR/MS choice. */
    std::unique_ptr<juce::ToggleButton> lrmsButton;
    /** Invalid on a face without a backlight. */
    juce::Image backlightStrip;
    /** The backlight face last asked for; the background keeps the last one drawn. */
    int backlightFace = 2;

    bool flipRequested = false;
    bool controlsChanged = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterFace)
};
} // namespace zdk
