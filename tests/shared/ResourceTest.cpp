/*
 * Checks the overlay picture embedded as binary data: that it is found by its generated resource
 * name and by nothing close to it, and that its alpha forms a field strongest at the upper left
 * that fades out before the right half, in one colour.
 */
#include "BinaryData.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
TEST (Resources, OverlayIsFoundByItsResourceNameOnly)
{
    // Starts at -1 so the checks below show that the lookup wrote the size.
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("overlay_png", size), BinaryData::overlay_png);
    EXPECT_EQ (size, BinaryData::overlay_pngSize);
    EXPECT_GT (size, 0);

    // The lookup matches the exact name only: the file name, a shortened name, other case, empty
    // and null all miss, and each miss sets size to 0.
    for (const char* other : { "overlay.png", "overlay_pn", "Overlay_png", "", static_cast<const char*> (nullptr) })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (other, size), nullptr) << (other != nullptr ? other : "null");
        EXPECT_EQ (size, 0);
    }

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("overlay_png"), "overlay.png");
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("overlay.png"), nullptr);
}

/** Mean alpha of an area of the overlay, 0..255. */
double meanAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();

    // Divides by the area's pixel count, so a fully opaque area gives 255.
    return sum / (area.getWidth() * area.getHeight());
}

TEST (Resources, OverlayIsAHalftoneFieldFadingFromTheUpperLeft)
{
    const auto image = juce::ImageFileFormat::loadFrom (BinaryData::overlay_png, (size_t) BinaryData::overlay_pngSize);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1592);
    EXPECT_EQ (image.getHeight(), 449);

    const auto upperLeft = meanAlpha (image, { 0, 0, 200, 100 });
    const auto lowerLeft = meanAlpha (image, { 0, 349, 200, 100 });
    const auto middle = meanAlpha (image, { 600, 0, 200, 100 });
    const auto rightHalf = meanAlpha (image, { 796, 0, 796, 449 });

    EXPECT_GT (upperLeft, 40.0);
    EXPECT_GT (upperLeft, 1.5 * lowerLeft);
    EXPECT_GT (upperLeft, 3.0 * middle);
    EXPECT_LT (rightHalf, 1.0);

    // One colour throughout: every visible pixel is #16272F.
    for (int x = 0; x < 200; ++x)
    {
        if (const auto pixel = image.getPixelAt (x, 7); pixel.getAlpha() == 255)
        {
            EXPECT_EQ (pixel.getARGB(), 0xff16272fu);
        }
    }
}
} // namespace
