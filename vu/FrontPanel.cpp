#include "FrontPanel.h"

#include "OrloImages.h"

namespace orlo
{
namespace
{
    constexpr int dialWidth = 250, dialHeight = 122;

    zdk::MeterFaceLayout vuMeterFaceLayout()
    {
        zdk::MeterFaceLayout l;
        l.law = &zdk::vuMeterLaw();

        for (const auto x : zdk::stereoDialOriginX)
            l.meters.push_back ({ { x, zdk::stereoDialOriginY }, zdk::vuDial });

        l.backgroundLR = { OrloImages::meter_background_lr_png, OrloImages::meter_background_lr_pngSize };
        l.backgroundMS = { OrloImages::meter_background_ms_png, OrloImages::meter_background_ms_pngSize };
        return l;
    }
} // namespace

FrontPanel::FrontPanel()
    : zdk::MeterFace (vuMeterFaceLayout())
{
    backlightStrip = zdk::EmbeddedImage { OrloImages::backlight_strip_png, OrloImages::backlight_strip_pngSize }.decode();
}

void FrontPanel::showBacklightFace()
{
    background = lrmsButton->getToggleState() ? backgroundMS : backgroundLR;

    const auto face = juce::jlimit (0, numBacklightFaces - 1, backlightFace);

    if (background.isValid() && backlightStrip.isValid())
    {
        juce::Graphics g (background);

        for (const auto x : zdk::stereoDialOriginX)
            g.drawImage (backlightStrip, x, zdk::stereoDialOriginY, dialWidth, dialHeight,
                         0, dialHeight * face, dialWidth, dialHeight);
    }

    repaint();
}
} // namespace orlo
