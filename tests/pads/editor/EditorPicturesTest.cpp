#include "EditorFixture.h"

// The editor in a few states, saved to <build>/pictures for people to look at. Fonts
// differ between machines, so the checks read only pixels away from text.
namespace
{
const juce::Colour accent { 0xff43c6b1 };
const juce::Colour levelFill { 0xff138f80 };

TEST_F (EditorTest, PicturesOfTheEditor)
{
    auto image = testsupport::render (*editor);
    testsupport::savePicture (image, "velloran-fresh");
    EXPECT_THAT (image.getPixelAt (5, 405), LooksLike (pluginBackground.getARGB()));
    EXPECT_EQ (testsupport::countPixels (image, { 24, 74, 752, 60 }, levelFill), 0);

    // Playing on A with C fading out; four keys assigned.
    for (const auto& [key, name] : { std::pair { 0, "warm-c.wav" }, { 4, "glass-e.wav" }, { 7, "choir-g.wav" }, { 9, "strings-a.wav" } })
        ASSERT_EQ (assign (key, name), "Ready");

    click ("pad_a");
    processor.playing = true;
    processor.padLevel[9] = 0.9f;
    processor.padLevel[0] = 0.02f;
    editor->timerCallback();

    image = testsupport::render (*editor);
    testsupport::savePicture (image, "velloran-playing");
    const auto a = child<PadButton> ("pad_a").getBoundsInParent();
    const auto c = child<PadButton> ("pad_c").getBoundsInParent();
    EXPECT_THAT (image.getPixelAt (a.getX() + 6, a.getBottom() - 8), LooksLike (levelFill.getARGB()));
    EXPECT_THAT (image.getPixelAt (a.getX() + 6, a.getY() + 12), LooksLike (levelFill.getARGB()));
    EXPECT_THAT (image.getPixelAt (c.getX() + 6, c.getBottom() - 8), LooksLike (levelFill.getARGB()));
    EXPECT_FALSE (testsupport::coloursClose (image.getPixelAt (c.getX() + 6, c.getY() + 12), levelFill));
    EXPECT_GT (testsupport::countPixels (image, { 118, 346, 658, 36 }, accent), 20);   // volume thumb
    EXPECT_GT (testsupport::countPixels (image, { 736, 17, 40, 40 }, juce::Colour (0xff59d1bf)), 50);   // stop square

    // A key whose file would not load, selected.
    ASSERT_NE (assignBroken (2, "damaged.wav"), "Ready");
    click ("pad_d");
    image = testsupport::render (*editor);
    testsupport::savePicture (image, "velloran-load-error");
    const auto d = child<PadButton> ("pad_d").getBoundsInParent();
    EXPECT_THAT (image.getPixelAt (d.getX() + 6, d.getCentreY()), LooksLike (0xff202d34));   // lit although silent
}
} // namespace
