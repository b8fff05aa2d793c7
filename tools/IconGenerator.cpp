// Draws an app icon from the plug-ins' chrome: the window background with the header's
// halftone corner, the display name's initial in the title's colour and font and the round
// start button. The package's menu entries show these.
//
//   icon_generator <display name> <size in pixels> <output.png>

#include "shared/PlaybackButton.h"
#include "shared/JuceCompat.h"
#include "shared/PluginHeader.h"

#include "BinaryData.h"

#include <iostream>

namespace
{
// The icon is laid out on a 64-unit square and scaled to the size asked for.
constexpr float designSize = 64.0f;

juce::Image drawIcon (const juce::String& name, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) size / designSize));

    juce::Path tile;
    tile.addRoundedRectangle (2.0f, 2.0f, designSize - 4.0f, designSize - 4.0f, 11.0f);
    g.reduceClipRegion (tile);
    g.fillAll (pluginBackground);

    {
        // The header's dots, mirrored into the top right corner as the editors draw them.
        const auto overlay = juce::ImageCache::getFromMemory (BinaryData::overlay_png, BinaryData::overlay_pngSize);
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (0.9f);
        g.drawImageTransformed (overlay, juce::AffineTransform::scale (-0.14f, 0.14f).translated (designSize, 0.0f));
    }

    g.setColour (juce::Colours::white);
    g.setFont (drovane::makeFont ("Avenir Next", "Demi Bold", 34.0f));
    g.drawText (name.substring (0, 1), 8, 6, 34, 34, juce::Justification::centredLeft, false);

    PlaybackButton button;
    button.setBounds (0, 0, 40, 40);
    button.update (true, false, false);
    g.addTransform (juce::AffineTransform::scale (0.75f).translated (29.0f, 29.0f));
    button.paintButton (g, false, false);
    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: icon_generator <display name> <size> <output.png>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    output.deleteFile();

    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawIcon (argv[1], std::atoi (argv[2])), stream))
    {
        std::cerr << "icon_generator: could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
