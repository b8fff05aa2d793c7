#include "EditorFixture.h"
#include "tests/pads/StatusTexts.h"
#include "tests/support/PadCorpus.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/SavedState.h"

#include <sys/stat.h>

namespace
{
using testsupport::TestAudio;

// Files dragged from a file manager onto the window, as the framework hands them over:
// full paths and a position in the editor.
class FileDropTest : public EditorTest
{
protected:
    // Keys without a file stay unfilled, so the file button shows where each drop went.
    FileDropTest() { testsupport::setPlain (processor.parameters, "fillKeys", 0.0f); }

    static constexpr juce::Point<int> background { 12, 300 };   // left of the slider labels: no control

    juce::Point<int> centreOf (const juce::String& componentID) const
    {
        return child<juce::Component> (componentID).getBounds().getCentre();
    }

    void drop (const juce::Array<juce::File>& files, juce::Point<int> at)
    {
        const auto paths = pathsOf (files);
        ASSERT_TRUE (editor->isInterestedInFileDrag (paths));
        editor->fileDragEnter (paths, at.x, at.y);
        editor->filesDropped (paths, at.x, at.y);
        waitWhileListening();
    }

    static juce::StringArray pathsOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        return paths;
    }

    /** Short files, so that twelve load quickly. */
    juce::File write (const juce::String& fileName, testsupport::AudioFileType type = testsupport::AudioFileType::wav)
    {
        TestAudio audio;
        audio.type = type;
        audio.frames = 4800;
        return audioFolder.write (fileName, audio);
    }

    /** The name on each key once its load settles, with its status when not "Ready". */
    juce::StringArray keys() const
    {
        juce::StringArray result;
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        {
            const auto status = probe.settledStatus (key);
            result.add (processor.getFileName (key) + (status == statustext::ready || status.isEmpty() ? "" : " " + status));
        }
        return result;
    }

    juce::String fileButtonText() const { return child<juce::Button> ("assignAudio").getButtonText(); }
    juce::String fileButtonTooltip() const { return child<juce::Button> ("assignAudio").getTooltip(); }

    // Twelve names in the spellings pad packs use.
    const juce::StringArray twelveNames { "Warm C.wav", "Warm Cs.wav", "Warm D.wav", "Warm Eb.wav", "Warm E.wav", "Warm F.wav",
                                          "Warm F sharp.wav", "Warm G.wav", "Warm Ab.wav", "Warm A.wav", "Warm B flat.wav", "Warm B.wav" };
};

TEST_F (FileDropTest, OneFileOnAKeyButtonTakesThatKeyWhateverItsName)
{
    drop ({ write ("Pad C.wav") }, centreOf ("pad_e"));

    EXPECT_EQ (keys()[4], "Pad C.wav");
    EXPECT_EQ (keys()[0], "");
    EXPECT_TRUE (child<PadButton> ("pad_e").assigned) << "shown at once";
    EXPECT_EQ (fileButtonText(), "Placed Pad C.wav on E");
    EXPECT_EQ (fileButtonTooltip(), "E: Pad C.wav");

    // On the file button it is the selected key's, as the button's own dialog.
    click ("pad_g");
    EXPECT_EQ (fileButtonText(), "Assign audio") << "a click ends the report";
    drop ({ write ("Loop.wav") }, centreOf ("assignAudio"));
    EXPECT_EQ (keys()[7], "Loop.wav");
    EXPECT_EQ (fileButtonText(), "Placed Loop.wav on G");

    processor.requestKey (9);   // as a MIDI note or the host would
    editor->timerCallback();
    EXPECT_EQ (fileButtonText(), "Assign audio") << "another key shows its own file";

    // Anywhere else it goes by its name.
    drop ({ write ("Bb.wav") }, background);
    EXPECT_EQ (keys()[10], "Bb.wav");
}

TEST_F (FileDropTest, TwelveNamedFilesFillEveryKeyWhereverTheyAreDropped)
{
    juce::Array<juce::File> files;
    for (int i = twelveNames.size(); --i >= 0;)   // in no key order
        files.add (write (twelveNames[i]));

    drop (files, centreOf ("pad_e"));

    EXPECT_EQ (keys(), twelveNames);
    EXPECT_EQ (fileButtonText(), "Placed 12 files on C, C#, D, Eb, E, F, F#, G, Ab, A, Bb, B");
}

TEST_F (FileDropTest, AFolderIsPlacedByTheNamesOfItsPadFiles)
{
    const auto pack = audioFolder.path ("Warm pack");
    pack.getChildFile ("mp3").createDirectory();

    juce::StringArray expected;
    for (const auto& name : twelveNames)
    {
        const auto ogg = name == "Warm A.wav";
        const auto fileName = "Warm pack/" + (ogg ? name.replace (".wav", ".ogg") : name);
        write (fileName, ogg ? testsupport::AudioFileType::ogg : testsupport::AudioFileType::wav);
        expected.add (fileName.fromFirstOccurrenceOf ("/", false, false));
    }

    // Neither other files nor subfolders count: "C.wav" in a subfolder would share C.
    pack.getChildFile ("Notes.txt").replaceWithText ("C minor");
    write ("Warm pack/mp3/C.wav");

    drop ({ pack }, background);

    EXPECT_EQ (keys(), expected);
    EXPECT_EQ (fileButtonText(), "Placed 12 files on C, C#, D, Eb, E, F, F#, G, Ab, A, Bb, B");
}

TEST_F (FileDropTest, FilesWithoutOneKeyOfTheirOwnAreNotPlacedAndTheTooltipSaysWhy)
{
    // Too short to be heard, so listening places none of them either.
    const auto m4a = audioFolder.path ("G.m4a");
    m4a.replaceWithText ("not a format Velloran reads");
    drop ({ write ("Pad.wav"), write ("Pad A b.wav"), m4a, write ("Dark E.wav"), write ("Bright E.wav"), write ("A.wav") }, background);

    EXPECT_EQ (keys().joinIntoString ("|"), "|||||||||A.wav||");
    EXPECT_EQ (fileButtonText(), "Placed A.wav on A; 5 files not placed");
    EXPECT_EQ (fileButtonTooltip(), "A: A.wav\n"
                                    "Not placed: Pad.wav, no key in its name, nor by listening: too short to hear a key in\n"
                                    "Not placed: Pad A b.wav, more than one key in its name (A, Ab, B), nor by listening: too short to hear a key in\n"
                                    "Not placed: Dark E.wav, another file names the same key (E)\n"
                                    "Not placed: Bright E.wav, another file names the same key (E)\n"
                                    "Not placed: G.m4a, not a format Velloran reads");

    const auto notes = audioFolder.path ("Notes");
    notes.createDirectory();
    notes.getChildFile ("Read me.txt").replaceWithText ("C major");
    drop ({ notes }, background);
    EXPECT_EQ (fileButtonText(), "Nothing placed: no audio files");
}

TEST_F (FileDropTest, PadsWhoseNamesGiveNoKeyArePlacedByListeningWhileTheWindowCarriesOn)
{
    const testsupport::TemporaryAudioFolder pack;
    const auto files = testsupport::writeUnnamedPads (pack);

    editor->filesDropped ({ pack.folder().getFullPathName() }, background.x, background.y);
    EXPECT_TRUE (fileButtonText().startsWith ("Listening to ")) << "the drop returns at once";
    waitWhileListening();

    juce::StringArray expected;
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        expected.add (files[(int) std::distance (testsupport::unnamedPadKeys.begin(),
                                                 std::find (testsupport::unnamedPadKeys.begin(), testsupport::unnamedPadKeys.end(), key))]
                          .getFileName());
    EXPECT_EQ (keys(), expected);
    EXPECT_EQ (fileButtonText(), "Placed 12 files on C, C#, D, Eb, E, F, F#, G, Ab, A, Bb, B (12 by listening)");
    EXPECT_TRUE (fileButtonTooltip().startsWith (juce::String::fromUTF8 ("Pad 6.wav \u2192 C, by listening\nPad 11.wav \u2192 C#, by listening"))) << fileButtonTooltip();

    // A name's key wins over the sound, which the report mentions.
    drop ({ testsupport::writePad (pack, "Warm C.wav", { 1, 9, 10.0f, false, 8.0 }) }, background);
    EXPECT_EQ (keys()[0], "Warm C.wav");
    EXPECT_EQ (fileButtonText(), "Placed Warm C.wav on C; Warm C.wav: named C, sounds like A");
}

TEST_F (FileDropTest, ADropWhileTheWindowListensReplacesTheOneBefore)
{
    const testsupport::TemporaryAudioFolder pack;
    testsupport::writeUnnamedPads (pack);
    const auto solo = testsupport::writePad (audioFolder, "Solo.wav", { 2, 2, 0.0f, false, 8.0 });

    editor->filesDropped ({ pack.folder().getFullPathName() }, background.x, background.y);
    drop ({ solo }, background);

    EXPECT_EQ (keys().joinIntoString ("|"), "||Solo.wav|||||||||");
    EXPECT_EQ (fileButtonText(), "Placed Solo.wav on D, by listening");
}

TEST_F (FileDropTest, ClosingTheWindowWhileItListensPlacesNothing)
{
    const testsupport::TemporaryAudioFolder pack;
    testsupport::writeUnnamedPads (pack);

    editor->filesDropped ({ pack.folder().getFullPathName() }, background.x, background.y);
    closeEditor();

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        EXPECT_EQ (processor.getFileName (key), "");
}

// A pack as it often arrives: sharp and flat signs in the names, the "._" copies macOS
// leaves beside each file when it is unzipped elsewhere, and a format Velloran cannot read.
TEST_F (FileDropTest, AFolderFromAMacIsPlacedByItsSignedNamesAndTheReportNamesTheSkippedFormat)
{
    const auto pack = audioFolder.path ("Mac pack");
    ASSERT_TRUE (pack.createDirectory());
    const juce::String names[] { juce::CharPointer_UTF8 ("C\u266F Pad.wav"), juce::CharPointer_UTF8 ("B\u266D Pad.wav"), "ES_Warm Pad E.wav" };
    for (const auto& name : names)
    {
        write ("Mac pack/" + name);
        pack.getChildFile ("._" + name).replaceWithText ("Mac file attributes");
    }
    pack.getChildFile ("G.m4a").replaceWithText ("not a format Velloran reads");

    drop ({ pack }, background);

    EXPECT_EQ (keys()[1], names[0]);
    EXPECT_EQ (keys()[10], names[1]);
    EXPECT_EQ (keys()[4], names[2]);
    EXPECT_EQ (fileButtonText(), "Placed 3 files on C#, E, Bb; G.m4a not placed: not a format Velloran reads");
    EXPECT_TRUE (fileButtonTooltip().endsWith ("\nNot placed: G.m4a, not a format Velloran reads")) << fileButtonTooltip();
}

// A FIFO in a dropped folder, named for a key or not: nothing writes to it, so opening it
// to listen would wait for ever. It is never opened, and the report says why.
TEST_F (FileDropTest, AFifoInADroppedFolderIsNotPlacedAndListeningEnds)
{
    const auto pack = audioFolder.path ("Piped");
    ASSERT_TRUE (pack.createDirectory());
    write ("Piped/C.wav");
    ASSERT_EQ (mkfifo (pack.getChildFile ("Pad.wav").getFullPathName().toRawUTF8(), 0600), 0);

    drop ({ pack }, background);

    EXPECT_EQ (keys()[0], "C.wav");
    EXPECT_EQ (fileButtonText(), "Placed C.wav on C; Pad.wav not placed: not a regular file");
}

// A project whose pad folder was renamed: one file given again brings back the others.
TEST_F (FileDropTest, TheReportCountsMissingFilesFoundBesideTheDroppedOne)
{
    const auto before = audioFolder.path ("Before");
    before.createDirectory();
    for (const auto& name : twelveNames)
        ASSERT_EQ (probe.load (twelveNames.indexOf (name), write ("Before/" + name)), statustext::ready);

    const auto state = testsupport::save (processor);
    ASSERT_TRUE (before.moveFileTo (audioFolder.path ("After")));
    testsupport::load (processor, state);
    ASSERT_EQ (probe.settledStatus (3), statustext::missing);

    drop ({ audioFolder.path ("After/Warm C.wav") }, centreOf ("pad_c"));

    EXPECT_EQ (keys(), twelveNames);
    EXPECT_EQ (fileButtonText(), "Placed Warm C.wav on C; found 11 files that had gone missing");
    EXPECT_TRUE (fileButtonTooltip().contains ("Eb: Warm Eb.wav (found in the same folder)")) << fileButtonTooltip();
}

TEST_F (FileDropTest, KeysThatWouldTakeTheDropShowItWhileTheDragHovers)
{
    const juce::Colour accent { 0xff43c6b1 };
    const auto outlined = [this, accent] (const juce::String& id)
    {
        const auto image = testsupport::render (*editor);
        const auto bounds = child<PadButton> (id).getBoundsInParent();
        return testsupport::coloursClose (image.getPixelAt (bounds.getX() + 1, bounds.getCentreY()), accent, 8);
    };
    const auto targets = [this]
    {
        juce::StringArray ids;
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            if (const auto id = DrovaneProcessor::getPadParameterID (key); child<PadButton> (id).dropTarget)
                ids.add (id);
        return ids.joinIntoString (" ");
    };

    const auto one = pathsOf ({ write ("Pad C.wav") });
    editor->fileDragEnter (one, centreOf ("pad_e").x, centreOf ("pad_e").y);
    EXPECT_EQ (targets(), "pad_e");
    EXPECT_TRUE (outlined ("pad_e"));
    EXPECT_FALSE (outlined ("pad_g"));

    editor->fileDragMove (one, centreOf ("pad_g").x, centreOf ("pad_g").y);
    EXPECT_EQ (targets(), "pad_g");
    EXPECT_TRUE (outlined ("pad_g"));
    EXPECT_FALSE (outlined ("pad_e"));

    editor->fileDragMove (one, background.x, background.y);
    EXPECT_EQ (targets(), "pad_c") << "by its name";

    editor->fileDragExit (one);
    EXPECT_EQ (targets(), "");
    EXPECT_FALSE (outlined ("pad_c"));

    // Several files show every key they would take, wherever they hover.
    const auto several = pathsOf ({ write ("D.wav"), write ("A.wav"), write ("Pad.wav") });
    editor->fileDragEnter (several, centreOf ("pad_e").x, centreOf ("pad_e").y);
    EXPECT_EQ (targets(), "pad_d pad_a");
    editor->fileDragExit (several);

    // Files that cannot be pads are not taken at all.
    const auto notes = audioFolder.path ("Notes.txt");
    notes.replaceWithText ("D minor");
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ notes.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ notes.getFullPathName(), audioFolder.folder().getFullPathName() }));
}
} // namespace
