/*
 * Checks GlobalPanel through its effects. A plain component added to it takes the panel's colours
 * and PluginTabLook from its parent. A rendered 800 by 200 panel shows two heading rules with
 * light text above them, and otherwise stays transparent.
 */
#include "shared/GlobalPanel.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
TEST (GlobalPanel, ControlsPlacedOnItTakeThePanelColours)
{
    const std::pair<int, juce::uint32> expected[] {
        { juce::ComboBox::backgroundColourId,   0xff192329 },
        { juce::ComboBox::outlineColourId,      0xff445761 },
        { juce::TextButton::buttonColourId,     0xff2b3b43 },
        { juce::Slider::textBoxOutlineColourId, 0xff445761 },
        { juce::Slider::thumbColourId,          0xff43c6b1 },
        { juce::ToggleButton::tickColourId,     0xff43c6b1 },
    };

    GlobalPanel panel;
    juce::Component control;
    // findColour and getLookAndFeel on a child fall back to its parent when nothing is set on the
    // child, so adding it to the panel is all that is needed.
    panel.addAndMakeVisible (control);

    // Streaming the id in hex tells which colour failed.
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (control.findColour (id).getARGB(), argb) << std::hex << id;

    EXPECT_NE (dynamic_cast<PluginTabLook*> (&control.getLookAndFeel()), nullptr);
}

TEST (GlobalPanel, HeadingsHaveTheirRulesAndNoBackground)
{
    GlobalPanel panel;
    panel.setBounds (0, 0, 800, 200);
    const auto image = testsupport::render (panel);
    const juce::Colour rule { 0xff445761 };

    // For each heading, starting at x 24 and at x 400, the rule must be exactly 320 pixels wide on
    // row 54, with no rule pixel just outside either end. Above the rule, more than ten pixels
    // must be near-white within a tolerance of 10.
    for (const int x : { 24, 400 })
    {
        EXPECT_EQ (testsupport::countPixels (image, { x, 54, 320, 1 }, rule, 0), 320);
        EXPECT_EQ (testsupport::countPixels (image, { x - 1, 54, 1, 1 }, rule, 0), 0);
        EXPECT_EQ (testsupport::countPixels (image, { x + 320, 54, 1, 1 }, rule, 0), 0);
        EXPECT_GT (testsupport::countPixels (image, { x, 28, 320, 24 }, juce::Colour (0xffedf5f6), 10), 10);
    }

    // A point below both headings stays fully transparent, since the panel paints no background.
    EXPECT_THAT (image.getPixelAt (600, 150), LooksLike (0u));
}
} // namespace
