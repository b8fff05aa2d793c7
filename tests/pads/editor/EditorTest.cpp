/*
 * Exercises the editor through the EditorTest fixture, whose helpers find children by component
 * ID, click them, assign files to keys and wait for key fills. The tests check the full-size
 * layout pixel by pixel, how selecting, assigning and filling a key change the key buttons and the
 * file button, how the playback mode hands the play button to the host, and how a PadButton maps
 * its level to a fill height. State that the processor changes reaches the editor only through its
 * timer or its own reactions, so some tests call timerCallback directly.
 */
#include "EditorFixture.h"

namespace
{
using juce::Rectangle;

TEST_F (EditorTest, ControlsSitWhereTheLayoutPutsThem)
{
    // At full zoom the editor sits at the origin and is 800 by 410.
    EXPECT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 800, 410));

    // Twelve columns of 62 or 63 pixels across 752, each button 3 in from both sides.
    const int columns[] { 24, 86, 149, 212, 274, 337, 400, 462, 525, 588, 650, 713, 776 };

    // Thirteen column edges give twelve keys. Key 0 starts at 24 + 3 = 27 and is 86 - 24 - 6 = 56
    // wide; key 1 is 149 - 86 - 6 = 57 wide. Every key is 60 high at y 74.
    for (int key = 0; key < 12; ++key)
        EXPECT_EQ (child<PadButton> (DrovaneProcessor::getPadParameterID (key)).getBounds(),
                   Rectangle<int> (columns[key] + 3, 74, columns[key + 1] - columns[key] - 6, 60)) << key;

    // Each entry pairs a component ID with the bounds it must have inside the zoomed content.
    const std::pair<const char*, Rectangle<int>> controls[] {
        { "playStop",     { 736, 17, 40, 40 } },
        { "assignAudio",  { 24, 152, 752, 60 } },
        { "playbackMode", { 118, 242, 140, 28 } },
        { "midiTrigger",  { 282, 238, 230, 36 } },
        { "fillKeys",     { 512, 238, 264, 36 } },
        { "crossfade",    { 118, 274, 658, 36 } },
        { "fade",         { 118, 310, 658, 36 } },
        { "volume",       { 118, 346, 658, 36 } },
    };

    for (const auto& [id, bounds] : controls)
        EXPECT_EQ (child<juce::Component> (id).getBounds(), bounds) << id;

    // Labels are looked up by their text, not by an ID.
    const std::pair<const char*, Rectangle<int>> labels[] {
        { "Playback",  { 24, 238, 94, 36 } },
        { "Crossfade", { 24, 274, 94, 36 } },
        { "Fade",      { 24, 310, 94, 36 } },
        { "Volume",    { 24, 346, 94, 36 } },
    };

    for (const auto& [text, bounds] : labels)
    {
        // This lambda is called at once. It searches the zoomed content's children for the Label
        // with this text and yields nullptr if none matches, so the ASSERT below stops the test
        // before a dereference.
        auto* label = [this, text = juce::String (text)]() -> juce::Component*
        {
            // Controls are children of zoom.content, not of the editor itself.
            for (auto* c : editor->zoom.content.getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (c); l != nullptr && l->getText() == text)
                    return l;
            return nullptr;
        }();

        ASSERT_NE (label, nullptr) << text;
        EXPECT_EQ (label->getBounds(), bounds) << text;
    }

    // The separator: one pixel line at y 230, from x 24 to 776.
    const auto image = testsupport::render (*editor);
    // A pixel counts as drawn when its colour is not within tolerance 1 of the plugin background.
    const auto drawn = [&image] (int x, int y) { return ! testsupport::coloursClose (image.getPixelAt (x, y), pluginBackground, 1); };
    // At x 400, rows 229 and 230 must both show the line. Rows 228 and 231 bound it vertically,
    // and x 20 and x 780 lie 4 pixels outside the 24 to 776 span.
    EXPECT_TRUE (drawn (400, 229) && drawn (400, 230));
    EXPECT_FALSE (drawn (400, 228) || drawn (400, 231) || drawn (20, 230) || drawn (780, 230));
}

// Keys count up from C = 0, so pad_e is key 4.
TEST_F (EditorTest, ClickingAKeySelectsItAndShowsItsFile)
{
    click ("pad_e");

    EXPECT_EQ (processor.selectedKey.load(), 4);
    EXPECT_TRUE (child<PadButton> ("pad_e").selected);
    EXPECT_FALSE (child<PadButton> ("pad_c").selected);

    auto& fileButton = child<juce::Button> ("assignAudio");
    EXPECT_EQ (fileButton.getButtonText(), "Assign audio");
    EXPECT_EQ (fileButton.getTooltip(), "Choose audio for E");

    // Assigning must settle at "Ready" before the editor is asked to show it.
    ASSERT_EQ (assign (4, "e-pad.wav"), "Ready");
    // The timer is called directly, so the editor picks up the new file without a message loop
    // running; the button text only changes after this call.
    editor->timerCallback();
    EXPECT_EQ (fileButton.getButtonText(), "e-pad.wav");
    EXPECT_EQ (fileButton.getTooltip(), juce::String::fromUTF8 ("e-pad.wav \xe2\x80\x94 click to replace audio"));
    EXPECT_TRUE (child<PadButton> ("pad_e").assigned);
    EXPECT_FALSE (child<PadButton> ("pad_c").assigned);
}

// A status that is neither "Ready" nor "Loading..." means the load has settled on an error. That
// error text is appended as a second tooltip line, and the key still counts as assigned.
TEST_F (EditorTest, LoadErrorIsTheTooltipsSecondLineAndTheKeyStaysLit)
{
    const auto status = assignBroken (4, "broken.wav");
    ASSERT_NE (status, "Ready");
    ASSERT_NE (status, "Loading...");

    click ("pad_e");

    EXPECT_EQ (child<juce::Button> ("assignAudio").getTooltip(),
               juce::String::fromUTF8 ("broken.wav \xe2\x80\x94 click to replace audio\n") + status);
    EXPECT_TRUE (child<PadButton> ("pad_e").assigned);
}

// C (0) and G (7) get files. D (2) is filled from C shifted up 2, and F# (6) from G shifted down
// 1, which the tooltip writes in the singular "semitone".
TEST_F (EditorTest, AFilledKeySaysWhatItPlaysOnItsButtonAndTheFileButton)
{
    ASSERT_EQ (assign (0, "Warm Pad C.wav"), "Ready");
    ASSERT_EQ (assign (7, "Warm Pad G.wav"), "Ready");
    waitForFill (2, keyfill::Source { 0, 2 });
    waitForFill (6, keyfill::Source { 7, -1 });
    click ("pad_d");

    EXPECT_EQ (child<PadButton> ("pad_d").getTooltip(), "plays C +2 semitones: Warm Pad C.wav");
    EXPECT_EQ (child<PadButton> ("pad_fs").getTooltip(), "plays G -1 semitone: Warm Pad G.wav");
    EXPECT_EQ (child<PadButton> ("pad_c").getTooltip(), "C pad. Background fill shows the current audio level.");
    // A filled key is not assigned. A key with its own file, like C, is not filled.
    EXPECT_TRUE (child<PadButton> ("pad_d").isFilled());
    EXPECT_FALSE (child<PadButton> ("pad_d").assigned);
    EXPECT_FALSE (child<PadButton> ("pad_c").isFilled());

    auto& fileButton = child<juce::Button> ("assignAudio");
    EXPECT_EQ (fileButton.getButtonText(), "Filled: plays C +2 semitones: Warm Pad C.wav");
    EXPECT_EQ (fileButton.getTooltip(), "Choose audio for D");

    // Switched off, the key is a key without a file again.
    click ("fillKeys");
    // Clicking fillKeys switches filling off. The test then waits until key 2 has no fill source
    // before checking that D reads as an empty key again.
    waitForFill (2, std::nullopt);
    EXPECT_EQ (fileButton.getButtonText(), "Assign audio");
    EXPECT_EQ (child<PadButton> ("pad_d").getTooltip(), "D pad. Background fill shows the current audio level.");
    EXPECT_FALSE (child<PadButton> ("pad_d").isFilled());
}

// Playback mode 2 disables the play button and gives it the host tooltip. Mode 1 gives back manual
// control.
TEST_F (EditorTest, TransportModeHandsThePlayButtonToTheHost)
{
    auto& modeBox = child<juce::ComboBox> ("playbackMode");
    auto& playButton = child<juce::Button> ("playStop");
    EXPECT_TRUE (playButton.isEnabled());
    EXPECT_EQ (playButton.getTooltip(), "Fade in and play");

    // No message loop runs here, so only the editor's own reaction can change the button.
    modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (playButton.isEnabled());
    EXPECT_EQ (playButton.getTooltip(), "Controlled by host transport");

    modeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (playButton.isEnabled());
    EXPECT_EQ (playButton.getTooltip(), "Fade in and play");
}

// Each click toggles processor.playing, and the button's text and tooltip follow the new state.
TEST_F (EditorTest, PlayButtonStartsAndStopsByHand)
{
    click ("playStop");
    EXPECT_TRUE (processor.playing.load());
    EXPECT_EQ (child<juce::Button> ("playStop").getButtonText(), "Stop playback");
    EXPECT_EQ (child<juce::Button> ("playStop").getTooltip(), "Fade out and stop");

    click ("playStop");
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (child<juce::Button> ("playStop").getButtonText(), "Start playback");
}

// The fill rises linearly in decibels from -60 dB (empty) to 0 dB (full). A level of 4.0 is about
// +12 dB and is clamped to the top row. At -40 dB the first filled row is 40, so rows 40 to 58 (19
// of 58) are filled.
TEST (PadButton, FillRisesOverSixtyDecibels)
{
    const juce::Colour fill { 0xff138f80 };

    // level, then the first row (of 60) that is filled at the button's centre column;
    // the fill spans rows 1 to 58.
    const std::pair<float, int> cases[] {
        { 0.0f, 60 },
        { 0.001f, 60 },    // -60 dB: nothing
        { 0.01f, 40 },     // -40 dB: a third
        { 0.1f, 21 },      // -20 dB: two thirds
        { 1.0f, 1 },
        { 4.0f, 1 },
    };

    PadButton pad ("E");
    // 56 by 60 matches key 0's size in the layout.
    pad.setBounds (0, 0, 56, 60);

    for (const auto& [level, firstFilledRow] : cases)
    {
        pad.level = level;
        const auto image = testsupport::render (pad);
        int firstFilled = 60;

        // The scan starts at row 55 of column 6 and moves up while the pixel matches the fill
        // within tolerance 2, so it ends on the topmost row of the contiguous fill. If row 55 is
        // not fill, firstFilled stays at 60.
        for (int y = 55; y >= 0 && testsupport::coloursClose (image.getPixelAt (6, y), fill, 2); --y)
            firstFilled = y;

        // A tolerance of one row allows for rounding of the fill height.
        EXPECT_NEAR (firstFilled, firstFilledRow, 1) << "level " << level;
    }
}
} // namespace
