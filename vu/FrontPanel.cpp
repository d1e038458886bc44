#include "FrontPanel.h"

#include "OrloImages.h"

namespace orlo
{
namespace
{
    constexpr int dialWidth = 250, dialHeight = 122;

    // The VU dials of the stereo face: the needles turn about a point below each
    // dial's lower edge.
    constexpr zdk::NeedleMeterGeometry vuMeters[] = { { 12, 16, 250, 116, 128.0f, 155.0f, 3.0f, 134.0f, 121.0f, 134.0f },
                                                       { 277, 16, 250, 116, 128.0f, 155.0f, 3.0f, 134.0f, 121.0f, 134.0f } };

    zdk::MeterFaceLayout vuMeterFaceLayout()
    {
        zdk::MeterFaceLayout l;
        l.law = &zdk::vuMeterLaw();

        l.meters.assign (std::begin (vuMeters), std::end (vuMeters));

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

        for (const auto& m : vuMeters)
            g.drawImage (backlightStrip, m.x, m.y, dialWidth, dialHeight, 0, dialHeight * face, dialWidth, dialHeight);
    }

    repaint();
}
} // namespace orlo
