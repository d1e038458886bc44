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
#include "PpmArtwork.h"

#include "NeedleLaw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace zdk::art;

// The file is deleted first because a JUCE FileOutputStream opened on an existing file writes from
// its end and would append to the old bytes. The function returns false if the stream cannot open
// or the encoder fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

// One output image with its file name; the name is also the key that find looks it up by.
struct NamedImage
{
    juce::String name;
    juce::Image image;
};

// Draws every image into memory without writing anything; main writes them afterwards, and
// drawPreviews looks them up by name.
juce::Array<NamedImage> drawAll()
{
    juce::Array<NamedImage> images;
    // The stereo settings face is drawn once, handed to makeMSwitchStrip along with the switch
    // position, and stored itself, so the strip and the face come from the same image.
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
    images.add ({ "single_version_background.png", makeSingleVersionBackground ("ZDK ORLOM", "VU METER") });

    // The stereo PPM faces and the PPM's own strips.
    const auto ppmSettings = makePpmSettingsBackground();
    images.add ({ "ppm_led_strip.png", makePpmLedStrip() });
    images.add ({ "ppm_mid_switch_strip.png", makePpmMidSwitchStrip (ppmSettings) });
    images.add ({ "ppm_meter_background_lr.png", makePpmStereoMeterBackground (MeterCaptions::leftRight) });
    images.add ({ "ppm_meter_background_ms.png", makePpmStereoMeterBackground (MeterCaptions::midSide) });
    images.add ({ "ppm_settings_background.png", ppmSettings });

    // The single PPM faces.
    images.add ({ "ppm_single_meter_background.png", makePpmSingleMeterBackground() });
    images.add ({ "ppm_single_version_background.png", makeSingleVersionBackground ("ZDK KETTAM", "PEAK PROGRAMME METER") });
    return images;
}

/** Copies a frame unscaled at full opacity, as the looks do. */
void blit (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h, int sx, int sy)
{
    // Source and destination rectangles have the same size, so the frame is copied unscaled;
    // setting opacity to 1 keeps earlier context state from fading it.
    g.setOpacity (1.0f);
    g.drawImage (image, x, y, w, h, sx, sy, w, h);
}

const juce::Image& find (const juce::Array<NamedImage>& images, const juce::String& name)
{
    // A linear search where the first match wins; an unknown name returns one shared empty image.
    for (auto& named : images)
        if (named.name == name)
            return named.image;

    static juce::Image none;
    return none;
}

/** How one edition's needle meter draws itself, for placing meters on previews. */
struct PreviewMeter
{
    // Turns a meter value into the needle angle that the dial's law gives.
    double (*angle) (double value);
    PlacedDial placed;
    juce::Colour needleColour, holdColour;
    juce::Image led;
    juce::Point<int> ledAt;
    // Decides whether the LED frame is drawn over the needles (PPM) or under them (VU).
    bool ledOnTop;

    /** The meter at its place on a face: needle, hold needle and LED frame. */
    void draw (juce::Graphics& g, double value, double holdValue, int ledFrame) const
    {
        const auto& d = placed.dial;
        // The saved state restores the clip and origin when draw returns, so later blits on the
        // face use face coordinates again.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (placed.x, placed.y, d.width, d.height);
        g.setOrigin (placed.x, placed.y);

        auto needle = [&] (double v, double r0, double r1, float thickness, juce::Colour colour)
        {
            // Both ends lie on one angle, at radii r0 and r1 from the pivot, so each stroke is a
            // radial segment.
            const auto a = zdk::needlePoint (d.pivotX, d.pivotY, r0, angle (v));
            const auto b = zdk::needlePoint (d.pivotX, d.pivotY, r1, angle (v));
            juce::Path path;
            path.startNewSubPath (a.x, a.y);
            path.lineTo (b.x, b.y);
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (thickness));
        };

        // LED frames are 20 by 20 pixels stacked vertically, so frame n starts at row 20 n.
        if (! ledOnTop)
            blit (g, led, ledAt.x, ledAt.y, 20, 20, 0, 20 * ledFrame);

        needle (value, d.needleInner, d.needleOuter, 2.4f, needleColour);
        // The hold needle is drawn after the live needle and slightly thicker, so it lies on top
        // where the two cross.
        needle (holdValue, d.holdInner, d.holdOuter, 2.8f, holdColour);

        if (ledOnTop)
            blit (g, led, ledAt.x, ledAt.y, 20, 20, 0, 20 * ledFrame);
    }
};

PreviewMeter vuPreviewMeter (const juce::Array<NamedImage>& images, int x, int y)
{
    // The VU LED sits at 181, 90 inside the dial and goes under the needles.
    return { zdk::vuNeedleAngle, { zdk::vuDial, x, y }, juce::Colours::black, juce::Colour (220, 0, 0),
             find (images, "led_strip.png"), { 181, 90 }, false };
}

PreviewMeter ppmPreviewMeter (const juce::Array<NamedImage>& images, const PlacedDial& placed)
{
    // The PPM LED sits at ppmLedX, ppmLedY and is drawn over the needles.
    return { zdk::ppmNeedleAngle, placed, juce::Colour (229, 218, 202), juce::Colour (255, 0, 0),
             find (images, "ppm_led_strip.png"), { ppmLedX, ppmLedY }, true };
}

/** The version text and the settings' value texts, as the faces print them. */
void printFaceText (juce::Graphics& g, const juce::String& text, int x, int y, int w)
{
    // Grey text in a 10 px sans font, which may squeeze horizontally to 0.7 of its width to fit on
    // one line.
    g.setColour (juce::Colour (178, 177, 177).withBrightness (0.8f));
    g.setFont (sansFont (10.0f));
    g.drawFittedText (text, x, y, w, 14, juce::Justification::centredBottom, 1, 0.7f);
}

/** A reading of one meter on a preview: needle, hold needle and LED frame. */
struct Reading
{
    // value and hold go to the dial's angle function as they stand; ledFrame picks the LED row.
    double value, hold;
    int ledFrame;
};

double gainOfDb (double dB)
{
    // Converts decibels to linear gain: 4 dB gives about 1.585 and −6 dB about 0.501.
    return std::pow (10.0, dB / 20.0);
}

/** The faces as the editors show them, controls in place, for looking at the set. */
juce::Array<NamedImage> drawPreviews (const juce::Array<NamedImage>& images)
{
    juce::Array<NamedImage> previews;
    const auto& knobs = find (images, "knob_strip.png");
    const auto& backlight = find (images, "backlight_strip.png");

    // A meter face with its meters reading and the controls of its bottom row and
    // corner, frames chosen by state: LR/MS button (stereo faces only), hold switch,
    // help button.
    auto meterFace = [&] (const juce::String& background, const std::vector<std::pair<PreviewMeter, Reading>>& meters,
                          int lrmsFrame, int holdFrame, int helpFrame, int backlightFace)
    {
        // Each face is drawn on a copy, so the stored background stays untouched for the next
        // preview.
        auto face = find (images, background).createCopy();
        // Only the stereo background is 540 px wide. That test adds the LR/MS button and moves the
        // hold switch from 176 to 442 and the help button from 262 to 528.
        const bool stereo = face.getWidth() == 540;
        juce::Graphics g (face);

        for (const auto& [meter, reading] : meters)
        {
            // A negative backlightFace skips the backlight; otherwise frame n of the 250 by 122
            // strip is drawn under each meter before the meter draws.
            if (backlightFace >= 0)
                blit (g, backlight, meter.placed.x, meter.placed.y, 250, 122, 0, 122 * backlightFace);

            meter.draw (g, reading.value, reading.hold, reading.ledFrame);
        }

        if (stereo)
            blit (g, find (images, "lrms_button_strip.png"), 8, 142, 87, 24, 0, 24 * lrmsFrame);

        blit (g, find (images, "hold_switch_strip.png"), stereo ? 442 : 176, 142, 78, 24, 0, 24 * holdFrame);
        blit (g, find (images, "help_button_strip.png"), stereo ? 528 : 262, 0, 11, 11, 0, 11 * helpFrame);
        return face;
    };

    // A version or settings face with its texts printed and its knobs at the given frames.
    auto backFace = [&] (const juce::String& background, const std::vector<std::pair<juce::Point<int>, int>>& knobFrames,
                         const std::vector<std::pair<juce::String, juce::Rectangle<int>>>& texts)
    {
        auto face = find (images, background).createCopy();
        juce::Graphics g (face);

        // Each knob frame is 43 by 41 pixels, and frame n starts at row 41 n of the strip.
        for (const auto& [at, frame] : knobFrames)
            blit (g, knobs, at.x, at.y, 43, 41, 0, 41 * frame);

        for (const auto& [text, box] : texts)
            printFaceText (g, text, box.getX(), box.getY(), box.getWidth());

        return face;
    };

    // Three stereo VU previews, one for each of backlight frames 0, 2 and 4, each named after its
    // frame.
    for (int face : { 0, 2, 4 })
        previews.add ({ "preview_meter_face_" + juce::String (face) + ".png",
                        meterFace ("meter_background_lr.png",
                                   { { vuPreviewMeter (images, 12, 16), { 1.0, 1.2, 1 } },
                                     { vuPreviewMeter (images, 277, 16), { 0.5, 1.4, 2 } } },
                                   0, 1, 0, face) });

    {
        // Six knobs at fixed frames, the printed values and the version text.
        auto settings = backFace ("settings_background.png",
                                  { { { 195, 33 }, 25 }, { { 105, 33 }, 25 }, { { 24, 34 }, 25 }, { { 64, 108 }, 25 },
                                    { { 434, 33 }, 44 }, { { 475, 109 }, 12 } },
                                  { { "v." ZDK_VERSION, { 290, 84, 110, 14 } }, { "-12.0dBFS", { 14, 73, 62, 14 } },
                                    { "300ms", { 100, 72, 52, 14 } }, { "1.00s", { 59, 147, 52, 14 } } });
        juce::Graphics g (settings);
        // Frame 1 of the type button and of the M switch, each frame 41 px tall.
        blit (g, find (images, "type_button_strip.png"), 140, 125, 65, 41, 0, 41);
        blit (g, find (images, "m_switch_strip.png"), 215, 125, 70, 41, 0, 41);
        previews.add ({ "preview_settings_face.png", settings });
    }

    previews.add ({ "preview_single_meter_face.png",
                    meterFace ("single_meter_background.png",
                               { { vuPreviewMeter (images, zdk::singleDialOriginX, zdk::singleDialOriginY), { 0.8, 1.05, 0 } } },
                               0, 2, 1, 3) });
    previews.add ({ "preview_single_version_face.png",
                    backFace ("single_version_background.png", {}, { { "v." ZDK_VERSION, { 84, 84, 110, 14 } } }) });

    // The stereo PPM meter face: left/right with the meters near the reference and
    // an over on the right, mid/side at the needles' rest and stop.
    previews.add ({ "preview_ppm_meter_face_lr.png",
                    meterFace ("ppm_meter_background_lr.png",
                               { { ppmPreviewMeter (images, ppmStereoDialA), { 1.0, gainOfDb (4.0), 1 } },
                                 { ppmPreviewMeter (images, ppmStereoDialB), { gainOfDb (-6.0), gainOfDb (10.0), 2 } } },
                               0, 1, 0, -1) });
    previews.add ({ "preview_ppm_meter_face_ms.png",
                    meterFace ("ppm_meter_background_ms.png",
                               { { ppmPreviewMeter (images, ppmStereoDialA), { 0.19, 0.19, 0 } },
                                 { ppmPreviewMeter (images, ppmStereoDialB), { 32.0, 32.0, 0 } } },
                               1, 2, 1, -1) });

    // The stereo PPM settings face with every control at its default.
    {
        // uniformKnobFrame (10, 20) gives frame 25, the upright middle of the sweep; the two over
        // knobs take their frames from the overReferenceFrames and overCountFrames tables.
        auto settings = backFace ("ppm_settings_background.png",
                                  { { { 24, 34 }, referenceKnobFrame (12) }, { { 136, 33 }, uniformKnobFrame (10, 20) },
                                    { { 80, 109 }, uniformKnobFrame (10, 20) }, { { 192, 109 }, uniformKnobFrame (10, 20) },
                                    { { 418, 33 }, overReferenceFrames[0] }, { { 475, 109 }, overCountFrames[2] } },
                                  { { "v." ZDK_VERSION, { 280, 84, 110, 14 } }, { "-12.0dBFS", { 14, 73, 62, 14 } },
                                    { "10.1ms", { 132, 72, 52, 14 } }, { "1.00s", { 75, 147, 52, 14 } },
                                    { "1.00s", { 187, 147, 52, 14 } } });
        juce::Graphics g (settings);
        // Frame 1 of the mid switch strip.
        blit (g, find (images, "ppm_mid_switch_strip.png"), ppmMidSwitchX, ppmMidSwitchY, ppmMidSwitchWidth,
              ppmMidSwitchHeight, 0, ppmMidSwitchHeight * 1);
        previews.add ({ "preview_ppm_settings_face.png", settings });
    }

    // The single PPM faces.
    previews.add ({ "preview_single_ppm_meter_face.png",
                    meterFace ("ppm_single_meter_background.png",
                               { { ppmPreviewMeter (images, ppmSingleDial), { gainOfDb (-2.0), gainOfDb (8.0), 1 } } },
                               0, 2, 0, -1) });
    previews.add ({ "preview_single_ppm_version_face.png",
                    backFace ("ppm_single_version_background.png", {}, { { "v." ZDK_VERSION, { 82, 84, 110, 14 } } }) });
    return previews;
}

int fail (const juce::String& message)
{
    // Prints the tool's name and the message on standard error; the 1 it returns becomes main's
    // exit status.
    std::cerr << "zdk_artwork: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // The JUCE GUI subsystem stays initialised for the whole run, before any font or image is
    // made.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::File output, previewFolder;
    // The font folder used when --fonts is not given.
    juce::File fonts ("/usr/share/fonts/truetype/dejavu");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        // Each flag takes the next argument, and the first bare argument becomes the output
        // folder. A second bare argument, an unknown flag or a flag missing its value ends in the
        // usage message.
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

    // Fonts must load before drawing, since the artwork's text uses sansFont and boldFont.
    if (! loadFonts (fonts, error))
        return fail (error + "the DejaVu fonts are needed (Debian package fonts-dejavu-core)");

    // For juce::File::createDirectory, a folder that already exists is not an error.
    if (! output.createDirectory())
        return fail ("cannot create " + output.getFullPathName());

    const auto images = drawAll();

    // The first failed write stops the run with status 1; files already written stay in place.
    for (const auto& named : images)
        if (! writePng (named.image, output.getChildFile (named.name)))
            return fail ("cannot write " + output.getChildFile (named.name).getFullPathName());

    // Previews are drawn only when --preview is given, from the in-memory images just written.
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
