#include "EditorFixture.h"

namespace
{
// The dialog stands in for the system's: the test keeps the callback the editor
// hands it and later answers as the closing dialog would.
class FileChooserTest : public EditorTest
{
protected:
    FileChooserTest()
    {
        editor->showFileDialog = [this] (juce::FileChooser&, std::function<void (const juce::File&)> done)
        {
            answer = std::move (done);
        };
    }

    juce::File chosen = audioFolder.write ("chosen.wav", {});
    std::function<void (const juce::File&)> answer;
};

TEST_F (FileChooserTest, FileGoesToTheKeySelectedWhenTheDialogOpened)
{
    click ("pad_e");
    click ("assignAudio");
    ASSERT_TRUE (answer != nullptr);
    EXPECT_FALSE (child<juce::Button> ("assignAudio").isEnabled());

    click ("pad_g");
    answer (chosen);

    EXPECT_EQ (processor.getFileName (4), "chosen.wav");
    EXPECT_EQ (processor.getFileName (7), "");
    EXPECT_TRUE (child<juce::Button> ("assignAudio").isEnabled());
    EXPECT_TRUE (child<PadButton> ("pad_e").assigned);
}

TEST_F (FileChooserTest, CancelOrAMissingFileAssignsNothing)
{
    for (const auto& result : { juce::File(), audioFolder.path ("missing.wav"), audioFolder.folder() })
    {
        click ("assignAudio");
        ASSERT_TRUE (answer != nullptr);
        answer (result);

        EXPECT_EQ (processor.getFileName (0), "") << result.getFullPathName();
        EXPECT_TRUE (child<juce::Button> ("assignAudio").isEnabled());
    }
}

TEST_F (FileChooserTest, AnswerAfterTheEditorClosedDoesNothing)
{
    click ("assignAudio");
    ASSERT_TRUE (answer != nullptr);

    closeEditor();
    answer (chosen);

    EXPECT_EQ (processor.getFileName (0), "");
}
} // namespace
