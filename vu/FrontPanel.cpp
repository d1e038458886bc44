#include "FrontPanel.h"

#include "EditorTick.h"
#include "OrloImages.h"
#include "SettingsRegistry.h"

namespace orlo
{
namespace
{
    juce::Image decode (const void* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    constexpr int dialWidth = 250, dialHeight = 122;
    constexpr juce::Point<int> dialOrigins[] = { { 12, 16 }, { 277, 16 } };

    std::unique_ptr<zdk::COldVuMeter2> makeMeter (juce::Component& face, juce::Point<int> origin)
    {
        auto meter = std::make_unique<zdk::COldVuMeter2> (juce::Point<float> (128.0f, 155.0f), 3.0f, 134.0f, 121.0f, 134.0f);
        face.addAndMakeVisible (*meter);
        meter->setBounds (origin.x, origin.y, 250, 116);
        return meter;
    }
} // namespace

FrontPanel::FrontPanel()
{
    setSize (width, height);

    backgroundLR = decode (OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize);
    backgroundMS = decode (OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize);
    background = backgroundLR;
    backlightStrip = decode (OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize);

    meterA = makeMeter (*this, dialOrigins[0]);
    meterB = makeMeter (*this, dialOrigins[1]);

    lrmsButton = std::make_unique<juce::ToggleButton>();
    lrmsButton->setClickingTogglesState (true);
    lrmsButton->setBounds (8, 142, 87, 24);
    lrmsButton->setLookAndFeel (&lrmsLook);
    addAndMakeVisible (*lrmsButton);
    lrmsButton->addListener (this);

    holdSwitch = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    holdSwitch->setBounds (433, 142, 87, 24);
    holdSwitch->setRange (0.0, 2.0, 1.0);
    holdSwitch->setLookAndFeel (&holdLook);
    addAndMakeVisible (*holdSwitch);
    holdSwitch->addListener (this);
    holdSwitch->setDoubleClickReturnValue (true, 0.0);

    helpButton = std::make_unique<juce::ToggleButton>();
    helpButton->setBounds (528, 0, 16, 14);
    helpButton->addListener (this);
    helpButton->setLookAndFeel (&helpLook);
    addAndMakeVisible (*helpButton);

    // Read each time the window opens, so a path set meanwhile is found.
    const auto path = zdk::getManualPath();
    manualPath = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

FrontPanel::~FrontPanel()
{
    // The controls hold plain pointers to the looks: they go first.
    meterA.reset();
    meterB.reset();
    lrmsButton.reset();
    holdSwitch.reset();
    helpButton.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, background.getWidth(), background.getHeight());
}

bool FrontPanel::isInFlipArea (juce::Point<int> position) noexcept
{
    return position.y >= 142 && position.x >= 216 && position.x <= 329;
}

void FrontPanel::mouseDown (const juce::MouseEvent& e)
{
    if (isInFlipArea (e.getPosition()))
    {
        flipRequested = true;
        sendChangeMessage();
    }
}

void FrontPanel::sliderValueChanged (juce::Slider*)
{
    controlsChanged = true;
    sendChangeMessage();
}

void FrontPanel::buttonClicked (juce::Button* button)
{
    controlsChanged = true;
    sendChangeMessage();

    if (button == helpButton.get())
        zdk::openManual (manualPath);
}

void FrontPanel::showBacklightFace()
{
    background = lrmsButton->getToggleState() ? backgroundMS : backgroundLR;

    const auto face = juce::jlimit (0, numBacklightFaces - 1, backlightFace);

    if (background.isValid() && backlightStrip.isValid())
    {
        juce::Graphics g (background);

        for (auto origin : dialOrigins)
            g.drawImage (backlightStrip, origin.x, origin.y, dialWidth, dialHeight,
                         0, dialHeight * face, dialWidth, dialHeight);
    }

    repaint();
}
} // namespace orlo
