#include "BinaryData.h"
#include "shared/PluginHeader.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour brand { 0xff59d1bf };

/** The header as an editor draws it: background first, then the title, at a zoom. */
juce::Image drawHeader (int width, int height = 240, float zoom = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * zoom), juce::roundToInt ((float) height * zoom), true);
    juce::Graphics g (image);
    g.fillAll (pluginBackground);
    g.addTransform (juce::AffineTransform::scale (zoom));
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

// The overlay image has twice the size it is drawn at, so a window at 200 % shows it
// pixel for pixel, mirrored: nothing blurred by scaling up.
TEST (Header, AtTwoHundredPercentTheOverlayIsDrawnPixelForPixel)
{
    const auto overlay = juce::ImageCache::getFromMemory (BinaryData::overlay_png, BinaryData::overlay_pngSize);
    ASSERT_EQ (overlay.getBounds(), juce::Rectangle<int> (1592, 449));

    const auto image = drawHeader (800, 240, 2.0f);
    int compared = 0, differing = 0;

    // Below the texts, where only the overlay lies over the background.
    for (int y = 130; y < 440; y += 3)
        for (int x = 20; x < 1600; x += 3)
        {
            const auto dot = overlay.getPixelAt (1599 - x, y);
            const auto expected = pluginBackground.overlaidWith (dot.withMultipliedAlpha (0.5f));
            ++compared;
            differing += testsupport::coloursClose (image.getPixelAt (x, y), expected, 2) ? 0 : 1;
        }

    EXPECT_LT (differing, compared / 100) << differing << " of " << compared << " pixels";
}

TEST (Header, BrandLabelAndTitleAreDrawnInTheirColours)
{
    const auto image = drawHeader (800);
    EXPECT_GT (testsupport::countPixels (image, { 24, 10, 300, 18 }, brand, 40), 5);
    EXPECT_GT (testsupport::countPixels (image, { 24, 27, 400, 33 }, juce::Colours::white, 10), 20);
}
} // namespace
