// Draws every image of the meters and writes them as PNG files:
//
//     zdk_artwork <output folder> [--fonts <folder with DejaVuSans.ttf>] [--preview <folder>]
//
// The build runs it to make the images it embeds; --preview also writes the faces with
// their controls placed on them, to look at the result as a user would see it.

#include "ArtworkCanvas.h"
#include "ControlArtwork.h"
#include "DialArtwork.h"
#include "PanelArtwork.h"

#include "NeedleLaw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace zdk::art;

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

struct NamedImage
{
    juce::String name;
    juce::Image image;
};

juce::Array<NamedImage> drawAll()
{
    juce::Array<NamedImage> images;
    const auto settings = makeStereoSettingsBackground();

    // Strips of the shared controls and the needle meter.
    images.add ({ "led_strip.png", makeLedStrip() });
    images.add ({ "help_button_strip.png", makeHelpButtonStrip() });
    images.add ({ "knob_strip.png", makeKnobStrip() });
    images.add ({ "type_button_strip.png", makeTypeButtonStrip() });
    images.add ({ "lrms_button_strip.png", makeLrmsButtonStrip() });
    images.add ({ "hold_switch_strip.png", makeHoldSwitchStrip() });
    images.add ({ "m_switch_strip.png", makeMSwitchStrip (settings, { mSwitchX, mSwitchY }) });

    // The stereo VU faces.
    images.add ({ "meter_background_lr.png", makeStereoMeterBackground (MeterCaptions::leftRight) });
    images.add ({ "meter_background_ms.png", makeStereoMeterBackground (MeterCaptions::midSide) });
    images.add ({ "backlight_strip.png", makeBacklightStrip() });
    images.add ({ "settings_background.png", settings });

    // The single VU faces.
    images.add ({ "single_meter_background.png", makeSingleMeterBackground() });
    images.add ({ "single_version_background.png", makeSingleVersionBackground() });
    return images;
}

/** Copies a frame unscaled at full opacity, as the looks do. */
void blit (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h, int sx, int sy)
{
    g.setOpacity (1.0f);
    g.drawImage (image, x, y, w, h, sx, sy, w, h);
}

const juce::Image& find (const juce::Array<NamedImage>& images, const juce::String& name)
{
    for (auto& named : images)
        if (named.name == name)
            return named.image;

    static juce::Image none;
    return none;
}

/** The faces as the editors show them, controls in place, for looking at the set. */
juce::Array<NamedImage> drawPreviews (const juce::Array<NamedImage>& images)
{
    juce::Array<NamedImage> previews;
    const auto& knobs = find (images, "knob_strip.png");
    const auto& hold = find (images, "hold_switch_strip.png");
    const auto& help = find (images, "help_button_strip.png");
    const auto& led = find (images, "led_strip.png");
    const auto& backlight = find (images, "backlight_strip.png");

    auto needle = [] (juce::Graphics& g, int ox, int oy, double value, float thickness, juce::Colour colour, double r0)
    {
        const auto a = zdk::needlePoint (128.0, 155.0, r0, zdk::vuNeedleAngle (value));
        const auto b = zdk::needlePoint (128.0, 155.0, 134.0, zdk::vuNeedleAngle (value));
        juce::Path path;
        path.startNewSubPath ((float) ox + a.x, (float) oy + a.y);
        path.lineTo ((float) ox + b.x, (float) oy + b.y);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness));
    };

    auto meter = [&] (juce::Graphics& g, int ox, int oy, double value, double holdValue, int ledFrame)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (ox, oy, 250, 116);
        blit (g, led, ox + 181, oy + 90, 20, 20, 0, 20 * ledFrame);
        needle (g, ox, oy, value, 2.4f, juce::Colours::black, 3.0);
        needle (g, ox, oy, holdValue, 2.8f, juce::Colour (220, 0, 0), 121.0);
    };

    for (int face : { 0, 2, 4 })
    {
        auto front = find (images, "meter_background_lr.png").createCopy();
        juce::Graphics g (front);
        blit (g, backlight, 12, 16, 250, 122, 0, 122 * face);
        blit (g, backlight, 277, 16, 250, 122, 0, 122 * face);
        meter (g, 12, 16, 1.0, 1.2, 1);
        meter (g, 277, 16, 0.5, 1.4, 2);
        blit (g, find (images, "lrms_button_strip.png"), 8, 142, 87, 24, 0, 0);
        blit (g, hold, 442, 142, 78, 24, 0, 24);
        blit (g, help, 528, 0, 11, 11, 0, 0);
        previews.add ({ "preview_meter_face_" + juce::String (face) + ".png", front });
    }

    {
        auto back = find (images, "settings_background.png").createCopy();
        juce::Graphics g (back);
        auto knob = [&] (int x, int y, int frame) { blit (g, knobs, x, y, 43, 41, 0, 41 * frame); };
        knob (195, 33, 25);
        knob (105, 33, 25);
        knob (24, 34, 25);
        knob (64, 108, 25);
        knob (434, 33, 44);
        knob (475, 109, 12);
        blit (g, find (images, "type_button_strip.png"), 140, 125, 65, 41, 0, 41);
        blit (g, find (images, "m_switch_strip.png"), 215, 125, 70, 41, 0, 41);
        g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
        g.setFont (sansFont (10.0f));
        g.drawFittedText ("v." ZDK_VERSION, 290, 84, 110, 14, juce::Justification::centredBottom, 1, 0.7f);
        g.drawFittedText ("-12.0dBFS", 14, 73, 62, 14, juce::Justification::centredBottom, 1, 0.7f);
        g.drawFittedText ("300ms", 100, 72, 52, 14, juce::Justification::centredBottom, 1, 0.7f);
        g.drawFittedText ("1.00s", 59, 147, 52, 14, juce::Justification::centredBottom, 1, 0.7f);
        previews.add ({ "preview_settings_face.png", back });
    }

    {
        auto single = find (images, "single_meter_background.png").createCopy();
        juce::Graphics g (single);
        blit (g, backlight, 12, 16, 250, 122, 0, 122 * 3);
        meter (g, 12, 16, 0.8, 1.05, 0);
        blit (g, hold, 176, 142, 78, 24, 0, 48);
        blit (g, help, 262, 0, 11, 11, 0, 11);
        previews.add ({ "preview_single_meter_face.png", single });

        auto version = find (images, "single_version_background.png").createCopy();
        juce::Graphics gv (version);
        gv.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
        gv.setFont (sansFont (10.0f));
        gv.drawFittedText ("v." ZDK_VERSION, 84, 84, 110, 14, juce::Justification::centredBottom, 1, 0.7f);
        previews.add ({ "preview_single_version_face.png", version });
    }

    return previews;
}

int fail (const juce::String& message)
{
    std::cerr << "zdk_artwork: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File output, previewFolder;
    juce::File fonts ("/usr/share/fonts/truetype/dejavu");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--fonts" && i + 1 < argc)
            fonts = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--preview" && i + 1 < argc)
            previewFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (! arg.startsWith ("--") && output == juce::File())
            output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            return fail ("usage: zdk_artwork <output folder> [--fonts <folder>] [--preview <folder>]");
    }

    if (output == juce::File())
        return fail ("usage: zdk_artwork <output folder> [--fonts <folder>] [--preview <folder>]");

    juce::String error;

    if (! loadFonts (fonts, error))
        return fail (error + "the DejaVu fonts are needed (Debian package fonts-dejavu-core)");

    if (! output.createDirectory())
        return fail ("cannot create " + output.getFullPathName());

    const auto images = drawAll();

    for (const auto& named : images)
        if (! writePng (named.image, output.getChildFile (named.name)))
            return fail ("cannot write " + output.getChildFile (named.name).getFullPathName());

    if (previewFolder != juce::File())
    {
        if (! previewFolder.createDirectory())
            return fail ("cannot create " + previewFolder.getFullPathName());

        for (const auto& named : drawPreviews (images))
            if (! writePng (named.image, previewFolder.getChildFile (named.name)))
                return fail ("cannot write " + previewFolder.getChildFile (named.name).getFullPathName());
    }

    return 0;
}
