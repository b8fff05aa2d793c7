#include "shared/PluginHeader.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour brand { 0xff59d1bf };

/** The header as an editor draws it: background first, then the title. */
juce::Image drawHeader (int width, int height = 240)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (pluginBackground);
    drawPluginTitle (g, "Velloran", width);
    return image;
}

/** Pixels of an area that differ from the window background. */
int changedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return area.getWidth() * area.getHeight() - testsupport::countPixels (image, area, pluginBackground, 0);
}

TEST (Header, OverlayHangsMirroredFromTheRightEdge)
{
    const auto image = drawHeader (1200);
    testsupport::savePicture (image, "header-1200");

    // Half size (796 x 224.5) against the right edge, dense corner at the top right.
    EXPECT_GT (changedPixels (image, { 1100, 0, 100, 60 }), 1000);
    EXPECT_GT (changedPixels (image, { 1100, 0, 100, 60 }), 3 * changedPixels (image, { 500, 0, 100, 60 }));
    EXPECT_EQ (changedPixels (image, { 0, 60, 1200 - 796, 166 }), 0);   // left of the overlay, below the texts
    EXPECT_EQ (changedPixels (image, { 0, 226, 1200, 14 }), 0);         // below it
}

TEST (Header, NarrowWindowClipsTheOverlayAtTheLeft)
{
    const auto image = drawHeader (500);
    EXPECT_GT (changedPixels (image, { 400, 0, 100, 60 }), 1000);
}

TEST (Header, BrandLabelAndTitleAreDrawnInTheirColours)
{
    const auto image = drawHeader (800);
    EXPECT_GT (testsupport::countPixels (image, { 24, 10, 300, 18 }, brand, 40), 5);
    EXPECT_GT (testsupport::countPixels (image, { 24, 27, 400, 33 }, juce::Colours::white, 10), 20);
}
} // namespace
