/*
 * Tests how PlaybackButton shows the editor's three reports: enabled, toggle state and whether
 * playback is playing. Each of the table's eight combinations goes through update into a fresh 40
 * by 40 button, painted over black. Two pixels then tell whether the square icon was drawn and in
 * what colour. When playing is reported, the square shows in the playing colour at full alpha,
 * even when disabled. Otherwise a disabled button is drawn at half alpha.
 */
#include "shared/PlaybackButton.h"
#include "tests/support/HeadlessEditor.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour playingColour { 0xff59d1bf };

// One expected look: the three reports, then the text, whether the square shows, and the colour
// and alpha it is drawn with.
struct Row
{
    bool enabled, toggleOn, playing;
    const char* text;
    bool square;
    juce::Colour colour;
    float alpha;
};

// What each combination of the editor's reports shows.
const Row table[] {
    { true,  false, false, "Start playback", false, juce::Colours::white, 1.0f },
    { true,  true,  false, "Stop playback",  false, juce::Colours::white, 1.0f },
    { true,  true,  true,  "Stop playback",  true,  playingColour,        1.0f },
    { true,  false, true,  "Start playback", true,  playingColour,        1.0f },
    { false, false, false, "Start playback", false, juce::Colours::white, 0.5f },
    { false, true,  false, "Start playback", false, juce::Colours::white, 0.5f },
    { false, false, true,  "Stop playback",  true,  playingColour,        1.0f },
    { false, true,  true,  "Stop playback",  true,  playingColour,        1.0f },
};

TEST (PlaybackButton, StartsAsAToggleReadyToStart)
{
    PlaybackButton button;
    EXPECT_EQ (button.getComponentID(), "playStop");
    EXPECT_EQ (button.getButtonText(), "Start playback");
    EXPECT_TRUE (button.getClickingTogglesState());
}

TEST (PlaybackButton, TextIconColourAndAlphaFollowTheReports)
{
    for (const auto& row : table)
    {
        SCOPED_TRACE (testing::Message() << "enabled " << row.enabled << ", toggle " << row.toggleOn << ", playing " << row.playing);

        PlaybackButton button;
        button.setBounds (0, 0, 40, 40);
        // Enabled and toggle state must come back exactly as reported. When enabled the text
        // follows the toggle; when disabled it follows playing.
        button.update (row.enabled, row.toggleOn, row.playing);

        EXPECT_EQ (button.getButtonText(), row.text);
        EXPECT_EQ (button.isEnabled(), row.enabled);
        EXPECT_EQ (button.getToggleState(), row.toggleOn);

        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            // The Graphics is scoped so that drawing ends before the pixels are read.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            button.paintButton (g, false, false);
        }

        // The expected pixel is the row's colour blended over black by its alpha. White at 0.5,
        // for example, gives about half grey.
        const auto drawn = juce::Colours::black.interpolatedWith (row.colour, row.alpha).getARGB();
        EXPECT_THAT (image.getPixelAt (20, 20), LooksLike (drawn));                             // inside either icon
        // This point lies inside the square but outside the other icon, so it stays black unless
        // the square is drawn.
        EXPECT_THAT (image.getPixelAt (15, 15), LooksLike (row.square ? drawn : 0xff000000u));  // the square's corner
    }
}

// Only checks that painting a 3 by 3 button returns; no pixel is checked.
TEST (PlaybackButton, TinyButtonDrawsWithoutFailing)
{
    PlaybackButton button;
    button.setBounds (0, 0, 3, 3);
    button.update (true, false, true);

    juce::Image image (juce::Image::ARGB, 3, 3, true);
    juce::Graphics g (image);
    button.paintButton (g, true, true);
}
} // namespace
