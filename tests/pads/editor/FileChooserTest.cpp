/*
 * Replaces the editor's showFileDialog hook so that no system dialog opens. The test keeps the
 * flags and the completion callback the editor passes, then calls that callback itself as a
 * closing dialog would. The tests show that the key selected when the dialog opened receives a
 * single file, that several files are placed by their names, that cancelling, a missing file or a
 * folder assigns nothing, and that an answer arriving after the editor closed is ignored.
 */
#include "EditorFixture.h"

#include "pads/engine/PadFormats.h"

namespace
{
// The dialog stands in for the system's: the test keeps the callback the editor
// hands it and later answers as the closing dialog would.
class FileChooserTest : public EditorTest
{
protected:
    FileChooserTest()
    {
        // This runs after EditorTest's constructor, so the editor already exists when the hook is
        // set.
        editor->showFileDialog = [this] (juce::FileChooser&, int flags, std::function<void (const juce::Array<juce::File>&)> done)
        {
            dialogFlags = flags;
            answer = std::move (done);
        };
    }

    juce::File chosen = audioFolder.write ("chosen.wav", {});
    int dialogFlags = 0;
    std::function<void (const juce::Array<juce::File>&)> answer;
};

TEST_F (FileChooserTest, OneFileGoesToTheKeySelectedWhenTheDialogOpened)
{
    click ("pad_e");
    click ("assignAudio");
    ASSERT_TRUE (answer != nullptr);
    // The file button stays disabled while a dialog is pending and is enabled again once the
    // answer arrives.
    EXPECT_FALSE (child<juce::Button> ("assignAudio").isEnabled());
    EXPECT_EQ (dialogFlags & juce::FileBrowserComponent::canSelectMultipleItems, juce::FileBrowserComponent::canSelectMultipleItems);
    EXPECT_EQ (drovane::padFilePatterns(), "*.mp3;*.wav;*.aiff;*.aif;*.flac;*.ogg");

    click ("pad_g");
    // The target key is fixed when the dialog opens. Clicking pad_g afterwards does not change it,
    // and a file named for C still lands on E (4).
    answer ({ audioFolder.write ("Pad C.wav", {}) });   // the key it names does not count

    EXPECT_EQ (processor.getFileName (4), "Pad C.wav");
    EXPECT_EQ (processor.getFileName (0), "");
    EXPECT_EQ (processor.getFileName (7), "");
    EXPECT_TRUE (child<juce::Button> ("assignAudio").isEnabled());
    EXPECT_TRUE (child<PadButton> ("pad_e").assigned);
}

TEST_F (FileChooserTest, SeveralFilesArePlacedByTheirNames)
{
    click ("pad_e");
    click ("assignAudio");
    ASSERT_TRUE (answer != nullptr);

    // With several files, the names decide: "Warm C" goes to 0 and "Warm F#" to 6. The unnamed
    // "Warm.wav" is sent to listening, hence the wait, and the selected key E gets nothing.
    answer ({ audioFolder.write ("Warm C.wav", {}), audioFolder.write ("Warm F#.wav", {}), audioFolder.write ("Warm.wav", {}) });
    waitWhileListening();

    EXPECT_EQ (processor.getFileName (0), "Warm C.wav");
    EXPECT_EQ (processor.getFileName (6), "Warm F#.wav");
    EXPECT_EQ (processor.getFileName (4), "");
    EXPECT_EQ (child<juce::Button> ("assignAudio").getButtonText(), "Placed 2 files on C, F#; Warm.wav not placed: no key in its name, nor by listening: no steady notes to hear a key in");
}

TEST_F (FileChooserTest, CancelOrAMissingFileAssignsNothing)
{
    // The three answers are an empty selection (cancel), a path that does not exist, and a folder.
    const juce::Array<juce::File> answers[] { {}, { audioFolder.path ("missing.wav") }, { audioFolder.folder() } };

    for (const auto& result : answers)
    {
        click ("assignAudio");
        ASSERT_TRUE (answer != nullptr);
        answer (result);

        EXPECT_EQ (processor.getFileName (0), "") << result[0].getFullPathName();
        EXPECT_EQ (child<juce::Button> ("assignAudio").getButtonText(), "Assign audio");
        EXPECT_TRUE (child<juce::Button> ("assignAudio").isEnabled());
    }
}

TEST_F (FileChooserTest, AnswerAfterTheEditorClosedDoesNothing)
{
    click ("assignAudio");
    ASSERT_TRUE (answer != nullptr);

    // The callback is invoked only after the editor is gone, and it must assign nothing.
    closeEditor();
    answer ({ chosen });

    EXPECT_EQ (processor.getFileName (0), "");
}
} // namespace
