/*
 * Builds a meter face from an edition's MeterFaceLayout. It decodes the layout's pictures, creates
 * up to two needle meters at their placements, and adds the hold switch, the help button and, when
 * the layout asks for it, the LR/MS button. A changed control or a press in the flip area sets a
 * flag and sends a change message, and the listener reads the flag. showBackground picks the
 * background and draws the chosen lit dial into it. singleMeterFaceLayout fills in the layout for
 * a one-meter face.
 */
#include "MeterFace.h"

#include "EditorTick.h"
#include "SettingsRegistry.h"

namespace zdk
{
juce::Image EmbeddedImage::decode() const
{
    // A missing or empty image gives an invalid juce::Image; paint and showBackground both check
    // validity before drawing.
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

//==============================================================================
MeterFace::MeterFace (const MeterFaceLayout& layoutToUse)
    : layout (layoutToUse)
{
    jassert (layout.law != nullptr && ! layout.meters.empty());
    setSize (layout.width, layout.height);

    backgroundLR = layout.backgroundLR.decode();
    backgroundMS = layout.backgroundMS.decode();
    // The face opens on the left/right picture until showBackground chooses again.
    background = backgroundLR;
    backlightStrip = layout.backlightStrip.decode();

    std::unique_ptr<COldVuMeter2>* meters[] = { &meterA, &meterB };

    // Only the first two placements get meters. A layout with one placement leaves meterB null,
    // which getNumMeters and meter() test for.
    for (size_t i = 0; i < 2 && i < layout.meters.size(); ++i)
    {
        const auto& p = layout.meters[i];
        auto& m = *meters[i];
        const auto& d = p.dial;
        m = std::make_unique<COldVuMeter2> (juce::Point<float> ((float) d.pivotX, (float) d.pivotY),
                                            (float) d.needleInner, (float) d.needleOuter,
                                            (float) d.holdInner, (float) d.holdOuter, *layout.law);
        addAndMakeVisible (*m);
        m->setBounds (p.origin.x, p.origin.y, d.width, d.height);
    }

    if (layout.hasLrmsButton)
    {
        lrmsButton = std::make_unique<juce::ToggleButton>();
        lrmsButton->setClickingTogglesState (true);
        lrmsButton->setBounds (layout.lrmsBounds);
        lrmsButton->setLookAndFeel (&lrmsLook);
        addAndMakeVisible (*lrmsButton);
        lrmsButton->addListener (this);
    }

    holdSwitch = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    holdSwitch->setBounds (layout.holdBounds);
    // A step of 1 over 0..2 gives exactly three hold positions, and a double-click puts the switch
    // back at 0.
    holdSwitch->setRange (0.0, 2.0, 1.0);
    holdSwitch->setLookAndFeel (&holdLook);
    addAndMakeVisible (*holdSwitch);
    holdSwitch->addListener (this);
    holdSwitch->setDoubleClickReturnValue (true, 0.0);

    helpButton = std::make_unique<juce::ToggleButton>();
    helpButton->setBounds (layout.helpBounds);
    helpButton->addListener (this);
    helpButton->setLookAndFeel (&helpLook);
    addAndMakeVisible (*helpButton);

    // Read each time the window opens, so a path set meanwhile is found.
    const auto path = getManualPath();
    // A relative or empty path leaves manualPath as a default File instead of building a File from
    // it.
    manualPath = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

MeterFace::~MeterFace()
{
    // The controls hold plain pointers to the looks: they go first.
    meterA.reset();
    meterB.reset();
    lrmsButton.reset();
    holdSwitch.reset();
    helpButton.reset();
}

void MeterFace::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight());
}

void MeterFace::mouseDown (const juce::MouseEvent& e)
{
    if (isInFlipArea (e.getPosition()))
    {
        flipRequested = true;
        sendChangeMessage();
    }
}

void MeterFace::sliderValueChanged (juce::Slider*)
{
    controlsChanged = true;
    sendChangeMessage();
}

void MeterFace::buttonClicked (juce::Button* button)
{
    controlsChanged = true;
    sendChangeMessage();

    // A help click also counts as a control change before the manual is opened.
    if (button == helpButton.get())
        openManual (manualPath);
}

void MeterFace::showBackground()
{
    const auto midSide = lrmsButton != nullptr && lrmsButton->getToggleState();
    // Mid/side shows its own picture only when the button is on and that picture decoded;
    // otherwise left/right is used.
    background = midSide && backgroundMS.isValid() ? backgroundMS : backgroundLR;

    if (background.isValid() && backlightStrip.isValid() && layout.numBacklightFaces > 0)
    {
        // For example, a 200x500 strip with 5 faces gives h = 100. A face of 7 is limited to 4, so
        // the source rectangle starts at y = 400.
        const auto face = juce::jlimit (0, layout.numBacklightFaces - 1, backlightFace);
        const auto w = backlightStrip.getWidth(), h = backlightStrip.getHeight() / layout.numBacklightFaces;
        juce::Graphics g (background);

        // The strip is opaque: each face covers the last one drawn whole.
        for (const auto& p : layout.meters)
            g.drawImage (backlightStrip, p.origin.x, p.origin.y, w, h, 0, h * face, w, h);
    }

    // The whole face repaints, because the background under every meter may have changed.
    repaint();
}

//==============================================================================
MeterFaceLayout singleMeterFaceLayout (const NeedleMeterLaw& law, const DialGeometry& dial, EmbeddedImage background,
                                       EmbeddedImage backlightStrip)
{
    MeterFaceLayout l;
    l.width = 274;
    l.height = 167;
    l.law = &law;
    // One placement, so the face built from this layout has meterA only.
    l.meters = { { { singleDialOriginX, singleDialOriginY }, dial } };
    l.backgroundLR = background;
    l.hasLrmsButton = false;
    l.holdBounds = { 167, 142, 87, 24 };
    // Reaches 4 pixels beyond the face's right edge, where it is clipped.
    l.helpBounds = { 262, 0, 16, 14 };
    l.flipArea = { 5, 142, 119, 25 };
    l.backlightStrip = backlightStrip;
    return l;
}
} // namespace zdk
