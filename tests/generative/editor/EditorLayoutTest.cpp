/*
 * Pins the pixel bounds, texts and titles of the performance page's root row, the keyboard's keys
 * and locks, and the keyboard viewport, as the editor lays them out at its opened size.
 */
#include "EditorFixture.h"

namespace
{
using EditorLayout = EditorFixture;

TEST_F (EditorLayout, RootButtonsShareTheRowBeforeTheCopyButton)
{
    // The x positions below hold only for this page width.
    ASSERT_EQ (ui.performancePage.getWidth(), 776);

    // Buttons are 55 or 56 wide with 3 pixels between them: 16 + 55 + 3 = 74, 74 + 56 + 3 = 133,
    // up to 659 + 56 = 715.
    const std::array<int, 12> expectedX { 16, 74, 133, 191, 250, 308, 367, 425, 484, 542, 601, 659 };
    for (size_t k = 0; k < expectedX.size(); ++k)
    {
        const auto bounds = ui.rootButtons[k].getBounds();
        EXPECT_EQ (bounds.getX(), expectedX[k]) << k;
        EXPECT_EQ (bounds.getY(), 48);
        EXPECT_TRUE (bounds.getWidth() == 55 || bounds.getWidth() == 56) << k;
        EXPECT_EQ (bounds.getHeight(), 34);
    }
    EXPECT_EQ (ui.rootButtons[11].getRight(), 715) << "9 pixels before the copy button";
    EXPECT_EQ (ui.copyButton.getBounds(), juce::Rectangle<int> (724, 48, 36, 34));
    EXPECT_EQ (ui.rootButtons[2].getButtonText(), "D");
    EXPECT_EQ (ui.rootButtons[2].getTitle(), "Root key D");
}

TEST_F (EditorLayout, KeyboardKeysAndLocks)
{
    EXPECT_EQ (ui.keyboard.getBounds().getWidth(), 1260);
    EXPECT_EQ (ui.pitchButtons[0].getBounds(), juce::Rectangle<int> (0, 35, 36, 102));
    EXPECT_EQ (ui.pitchButtons[0].getButtonText(), "C2");
    // White keys are 36 wide from x 0; key 59 is the 35th white key, at 34 × 36 = 1224.
    EXPECT_EQ (ui.pitchButtons[59].getX(), 1224);
    EXPECT_EQ (ui.pitchButtons[59].getTitle(), "B6");
    EXPECT_EQ (ui.pitchButtons[1].getBounds(), juce::Rectangle<int> (26, 35, 20, 65));
    EXPECT_TRUE (ui.pitchButtons[1].getButtonText().isEmpty());
    EXPECT_EQ (ui.pitchButtons[24].getButtonText(), "C4");

    const auto order = [this] (int gridIndex) { return ui.keyboard.getIndexOfChildComponent (&ui.pitchButtons[(size_t) gridIndex]); };
    EXPECT_GT (order (1), order (0)) << "C#2 lies over C2";
    EXPECT_GT (order (1), order (2)) << "C#2 lies over D2";
    // Point (30, 40) lies in both C2 (0 to 36) and C#2 (26 to 46); the black key on top takes it.
    EXPECT_EQ (ui.keyboard.getComponentAt (30, 40), &ui.pitchButtons[1]);

    EXPECT_EQ (ui.lockButtons[0].getBounds(), juce::Rectangle<int> (10, 14, 16, 19));
    EXPECT_EQ (ui.lockButtons[1].getPosition(), juce::Point<int> (28, 14));
    EXPECT_EQ (ui.lockButtons[1].getTitle(), "Lock C#2");
    EXPECT_EQ (ui.lockButtons[1].getTooltip(), "Hold C#2 as a drone");
}

TEST_F (EditorLayout, ViewportShowsThreeOctavesFromC3)
{
    EXPECT_EQ (ui.keyboardViewport.getBounds(), juce::Rectangle<int> (10, 216, 756, 156));
    // 252 is seven white keys, one octave, and 756 pixels show three octaves.
    EXPECT_EQ (ui.keyboardViewport.getViewPosition(), juce::Point<int> (252, 0));
    EXPECT_EQ (ui.pitchButtons[12].getX(), 252) << "C3 at the left edge of the view";
}
} // namespace
