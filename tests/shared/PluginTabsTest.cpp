/*
 * Tests PluginTabs and PluginTabLook by painting into images and sampling pixels. The tabs' own
 * paint fills a panel in tabContentColour below the tab bar, square at the top left where it meets
 * the first tab and rounded at the other corners. It paints nothing when the component is shorter
 * than the bar. The look draws the front tab in the panel colour with a rounded top and an accent
 * underline at least two pixels deep, and leaves back tabs clear. It also draws flat, square
 * button backgrounds whose colour follows the enabled, highlighted and down states.
 */
#include "shared/PluginHeader.h"
#include "shared/PluginTabs.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour accent { 0xff43c6b1 };

TEST (PluginTabs, PanelJoinsTheFirstTabAndRoundsTheOtherCorners)
{
    PluginTabs tabs;
    // At this size the panel starts by row 36 at the left edge, while row 35 is still clear in the
    // middle, under the bar.
    tabs.setBounds (0, 0, 300, 120);

    juce::Image image (juce::Image::ARGB, 300, 120, true);
    juce::Graphics g (image);
    tabs.paint (g);

    // The top-right and bottom-left corners come out transparent because the panel is rounded
    // there.
    EXPECT_THAT (image.getPixelAt (0, 36), LooksLike (tabContentColour.getARGB()));       // square
    EXPECT_THAT (image.getPixelAt (299, 36), LooksLike (0u));                              // rounded
    EXPECT_THAT (image.getPixelAt (0, 119), LooksLike (0u));
    EXPECT_THAT (image.getPixelAt (150, 80), LooksLike (tabContentColour.getARGB()));
    EXPECT_THAT (image.getPixelAt (150, 35), LooksLike (0u));                              // tab bar left clear
}

TEST (PluginTabs, ShorterThanItsTabBarPaintsNothing)
{
    PluginTabs tabs;
    // At 20 pixels high the component is shorter than its tab bar.
    tabs.setBounds (0, 0, 300, 20);

    // Painted straight into a larger image, so nothing outside the bounds is hidden.
    juce::Image image (juce::Image::ARGB, 300, 80, true);
    juce::Graphics g (image);
    tabs.paint (g);

    // All 300 * 80 = 24000 pixels must still match fully transparent with a tolerance of 0.
    EXPECT_EQ (testsupport::countPixels (image, image.getBounds(), juce::Colour (0u), 0), 300 * 80);
}

TEST (PluginTabLook, FrontTabHasThePanelColourAndTheUnderline)
{
    PluginTabLook look;
    PluginTabs tabs;
    tabs.setLookAndFeel (&look);
    tabs.addTab ("Performance", tabContentColour, new juce::Component(), true);
    tabs.addTab ("Global", tabContentColour, new juce::Component(), true);
    tabs.setBounds (0, 0, 400, 120);

    const auto image = testsupport::render (tabs);
    auto& bar = tabs.getTabbedButtonBar();
    // Positions within the bar are read straight as image positions.
    const auto front = bar.getTabButton (0)->getBoundsInParent();
    const auto back = bar.getTabButton (1)->getBoundsInParent();

    // Sampled 3 pixels in and 10 down, clear of the rounded corner.
    EXPECT_THAT (image.getPixelAt (front.getX() + 3, front.getY() + 10), LooksLike (tabContentColour.getARGB()));
    // The underline fills at least the bottom two rows of the front tab; the next check finds the
    // top-left pixel transparent because the top is rounded.
    EXPECT_THAT (image.getPixelAt (front.getCentreX(), front.getBottom() - 1), LooksLike (accent.getARGB()));
    EXPECT_THAT (image.getPixelAt (front.getCentreX(), front.getBottom() - 2), LooksLike (accent.getARGB()));
    EXPECT_THAT (image.getPixelAt (front.getX(), front.getY()), LooksLike (0u));   // rounded top corner

    // The back tab gets neither a fill nor an underline.
    EXPECT_THAT (image.getPixelAt (back.getX() + 3, back.getY() + 10), LooksLike (0u));
    EXPECT_THAT (image.getPixelAt (back.getCentreX(), back.getBottom() - 1), LooksLike (0u));

    tabs.setLookAndFeel (nullptr);
}

struct BackgroundCase
{
    bool enabled, highlighted, down;
    juce::uint32 expected;
};

TEST (PluginTabLook, ButtonBackgroundsAreFlatAndSquare)
{
    // Passed to drawButtonBackground as the button's own colour.
    const juce::Colour base { 0xff2b3b43 };

    // Highlight brightens the base by 0.15. Down shows the accent instead, whatever the highlight.
    // Disabled multiplies the alpha of whichever colour would show by 0.55, as the pressed but
    // disabled case proves.
    const BackgroundCase cases[] {
        { true,  false, false, base.getARGB() },
        { true,  true,  false, base.brighter (0.15f).getARGB() },
        { true,  true,  true,  accent.getARGB() },
        { false, false, false, base.withMultipliedAlpha (0.55f).getARGB() },
        { false, false, true,  accent.withMultipliedAlpha (0.55f).getARGB() },   // pressed yet disabled
    };

    PluginTabLook look;
    juce::TextButton button;
    button.setBounds (0, 0, 20, 10);

    for (const auto& c : cases)
    {
        button.setEnabled (c.enabled);
        juce::Image image (juce::Image::ARGB, 20, 10, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, base, c.highlighted, c.down);

        SCOPED_TRACE (testing::Message() << "enabled " << c.enabled << ", highlighted " << c.highlighted << ", down " << c.down);
        // Checking both opposite corners shows the fill reaches them unrounded.
        EXPECT_THAT (image.getPixelAt (0, 0), LooksLike (c.expected));   // square corner
        EXPECT_THAT (image.getPixelAt (19, 9), LooksLike (c.expected));
    }
}
} // namespace
