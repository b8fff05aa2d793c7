// drawPluginTitle: the header every editor draws over its background; message thread.
#include "PluginHeader.h"

#include "BinaryData.h"
#include "shared/JuceCompat.h"

void drawPluginTitle (juce::Graphics& g, const juce::String& title, int width)
{
    // The image cache keeps the decoded overlay between repaints.
    const auto overlay = juce::ImageCache::getFromMemory (BinaryData::overlay_png, BinaryData::overlay_pngSize);

    {
        // Mirrored and at half size, so the dense corner of the dots sits at the top right.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (0.5f);
        g.drawImageTransformed (overlay,
                                juce::AffineTransform::scale (-0.5f, 0.5f).translated ((float) width, 0.0f),
                                false);
    }

    g.setColour (juce::Colour (0xff59d1bf));
    g.setFont (drovane::makeFont ("Helvetica Neue", "Light", 12.0f).withExtraKerningFactor (0.15f));
    g.drawText ("SOLMERA", 24, 10, 300, 18, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white);
    g.setFont (drovane::makeFont ("Avenir Next", "Demi Bold", 26.0f));
    g.drawText (title, 24, 27, 400, 33, juce::Justification::centredLeft, true);
}
