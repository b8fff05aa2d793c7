#include "EditorFixture.h"

// The editor in a few states, saved to <build>/pictures for people to look at. Fonts
// differ between machines, so the checks read only pixels away from text.
namespace
{
const juce::Colour accent { 0xff43c6b1 };
const juce::Colour levelFill { 0xff138f80 };
const juce::Colour surface { 0xff202d34 };
const juce::Colour filledSurface { 0xff1c282e };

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

    // A key whose file would not load, selected, with filling off.
    processor.parameters.getParameter ("fillKeys")->setValueNotifyingHost (0.0f);
    ASSERT_NE (assignBroken (2, "damaged.wav"), "Ready");
    waitForFill (2, std::nullopt);
    click ("pad_d");
    image = testsupport::render (*editor);
    testsupport::savePicture (image, "velloran-load-error");
    const auto d = child<PadButton> ("pad_d").getBoundsInParent();
    EXPECT_THAT (image.getPixelAt (d.getX() + 6, d.getCentreY()), LooksLike (surface.getARGB()));   // lit although silent

    // Filling on: D plays E's file, C# C's; neither is selected. A filled key's face is
    // dimmer than an assigned one's and its outline dashed.
    processor.parameters.getParameter ("fillKeys")->setValueNotifyingHost (1.0f);
    waitForFill (1, keyfill::Source { 0, 1 });
    waitForFill (2, keyfill::Source { 4, -2 });
    click ("pad_a");
    image = testsupport::render (*editor);
    testsupport::savePicture (image, "velloran-filled");
    const auto cs = child<PadButton> ("pad_cs").getBoundsInParent();
    const auto e = child<PadButton> ("pad_e").getBoundsInParent();
    EXPECT_THAT (image.getPixelAt (cs.getX() + 6, cs.getCentreY()), LooksLike (filledSurface.getARGB()));
    EXPECT_THAT (image.getPixelAt (e.getX() + 6, e.getCentreY()), LooksLike (surface.getARGB()));

    // Along the top edge of its outline a dashed key shows its face in the gaps; an
    // assigned key's outline has none.
    const auto outlineGaps = [&image] (juce::Rectangle<int> pad)
    {
        const auto face = image.getPixelAt (pad.getCentreX(), pad.getY() + 8);
        int gaps = 0;
        for (int x = pad.getX() + 10; x < pad.getRight() - 10; ++x)
            gaps += testsupport::coloursClose (image.getPixelAt (x, pad.getY() + 1), face, 3) ? 1 : 0;
        return gaps;
    };
    EXPECT_GT (outlineGaps (cs), 6);
    EXPECT_EQ (outlineGaps (e), 0);
}
} // namespace

namespace
{
TEST_F (EditorTest, PicturesAtEachZoomShowTheWholeWindowScaled)
{
    click ("pad_e");
    processor.padLevel[4] = 0.5f;
    editor->timerCallback();
    const auto atFullSize = testsupport::render (*editor);

    // As a host scales it, so that no zoom is kept for the tests after this one.
    for (const auto zoom : { 1.0f, 1.5f, 2.0f })
    {
        editor->setScaleFactor (zoom);
        EXPECT_TRUE (testsupport::showsTheLayoutZoomed (*editor, editor->zoom.content, atFullSize, zoom, "velloran"));
    }
}
} // namespace
