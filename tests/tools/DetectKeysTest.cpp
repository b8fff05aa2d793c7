/*
 * Runs the render tool as a child process on pad files from the shared test corpus and checks what
 * it prints line by line, and calls parseOptions directly to check how a pad folder is sorted into
 * key slots. Each test writes into a temporary folder of its own, so no test sees another's files.
 * A detect-keys line holds six tab-separated columns: the path, the key from the name ("-" when it
 * gives none), the key heard, a confidence from 0 to 1, a value checked against the pad's tuning,
 * and a note. A file that cannot be read gets no line; its reason goes to stderr, and the exit
 * code becomes 1.
 */
#include "shared/KeyNames.h"
#include "tests/support/PadCorpus.h"
#include "tests/tools/ToolRun.h"
#include "tools/render/Options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// The tool listening to pad files: --detect-keys, run as a user runs it on a library (a
// line per file with the key in its name and the key in its sound, and the reason for each
// file it could not read), and --pads placing the files whose names give no key.
namespace
{
using testsupport::CorpusPad;

juce::StringArray linesOf (const juce::String& text)
{
    // trimEnd drops the final newline, so fromLines makes no empty last element that would leave
    // the line count one above the file count.
    return juce::StringArray::fromLines (text.trimEnd());
}

TEST (DetectKeys, PrintsTheKeyByNameAndByListeningForEachFile)
{
    const testsupport::TemporaryAudioFolder folder;
    auto files = testsupport::writeUnnamedPads (folder);
    // This named pad is added after the unnamed ones, so its line is at index 12 and the silent
    // file's at 13.
    files.add (testsupport::writePad (folder, "Warm C.wav", CorpusPad { 1, 9, 10.0f, false, 8.0 }));
    const auto silence = folder.write ("Silence.wav", testsupport::TestAudio { testsupport::AudioFileType::wav, 44100.0, 1, 44100 * 4, 16,
                                                                              [] (int, juce::int64) { return 0.0f; } });
    files.add (silence);

    juce::StringArray arguments { "--detect-keys" };
    for (const auto& file : files)
        arguments.add (file.getFullPathName());
    const auto run = toolrun::runTool (folder.folder(), arguments);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto lines = linesOf (run.out);
    ASSERT_EQ (lines.size(), files.size()) << run.out;

    // The first twelve lines are the unnamed pads, in the same order as unnamedPadKeys, which
    // gives the key each one should be heard as.
    for (int i = 0; i < 12; ++i)
    {
        const auto columns = juce::StringArray::fromTokens (lines[i], "\t", "");
        ASSERT_EQ (columns.size(), 6) << lines[i];
        EXPECT_EQ (columns[0], files[i].getFullPathName());
        EXPECT_EQ (columns[1], "-");
        EXPECT_EQ (columns[2], drovane::keyNames[(size_t) testsupport::unnamedPadKeys[(size_t) i]]) << lines[i];
        EXPECT_GT (columns[3].getFloatValue(), 0.5f) << lines[i];
        EXPECT_LE (columns[3].getFloatValue(), 1.0f) << lines[i];
        // Tunings repeat by index modulo the list's size: with four tunings, pad 5 is checked
        // against tuning 1. The tolerance is 3.
        EXPECT_NEAR (columns[4].getFloatValue(), testsupport::padTunings[(size_t) i % testsupport::padTunings.size()], 3.0f) << lines[i];
    }

    EXPECT_TRUE (lines[12].startsWith (files[12].getFullPathName() + "\tC\tA\t")) << lines[12];
    // "Warm C" is heard as A yet keeps C, and its note column is left empty.
    EXPECT_TRUE (lines[12].endsWith ("\t")) << "a strong name is not overruled: " << lines[12];
    // A silent file is still read and listed: its key is "unsure" and its confidence 0.00, with
    // the reason in the note.
    EXPECT_TRUE (lines[13].startsWith (silence.getFullPathName() + "\t-\tunsure\t0.00\t")) << lines[13];
    EXPECT_TRUE (lines[13].endsWith ("\tit is silent")) << lines[13];
}

// The note column: a title word's key overruled, the keys listening could not choose
// between, and the channels heard of a file wider than Velloran plays (the others are not
// heard, as they are not played).
TEST (DetectKeys, SaysWhatListeningOverruledAndWhatItCouldNotTell)
{
    const testsupport::TemporaryAudioFolder folder;
    const auto dream = testsupport::writePad (folder, "Dream A Little.wav", CorpusPad { 0, 4, 0.0f, false, 8.0 });
    const auto between = folder.write ("Between.wav", testsupport::TestAudio { testsupport::AudioFileType::wav, 44100.0, 1, 44100 * 6, 16, [] (int, juce::int64 frame)
    {
        // A sawtooth drone 50 cents above A: as near Bb as A.
        auto sum = 0.0;
        for (int h = 1; h <= 8; ++h)
            sum += std::sin (juce::MathConstants<double>::twoPi * h * 110.0 * std::exp2 (50.0 / 1200.0) * (double) frame / 44100.0) / h;
        return (float) (0.3 * sum);
    } });
    const auto wide = folder.write ("Wide.wav", testsupport::TestAudio { testsupport::AudioFileType::wav, 44100.0, 32, 44100 * 2, 16, [] (int channel, juce::int64 frame)
    {
        // Only channel 31, the 32nd, carries a tone, so the file reads as silent when just the
        // first two channels are heard.
        return channel == 31 ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) frame / 44100.0) : 0.0f;
    } });

    const auto run = toolrun::runTool (folder.folder(), { "--detect-keys", dream.getFullPathName(), between.getFullPathName(), wide.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto lines = linesOf (run.out);
    ASSERT_EQ (lines.size(), 3) << run.out;

    EXPECT_TRUE (lines[0].startsWith (dream.getFullPathName() + "\tA\tE\t")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("\tthe A in its name overruled by listening")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("\tunsure\t")) << lines[1];
    // The two candidate keys may come in either order.
    EXPECT_TRUE (lines[1].endsWith ("\ttuned halfway between A and Bb") || lines[1].endsWith ("\ttuned halfway between Bb and A")) << lines[1];
    EXPECT_TRUE (lines[2].endsWith ("\tit is silent; heard channels 1 and 2 of 32, the ones Velloran plays")) << lines[2];
}

TEST (DetectKeys, SaysWhyAFileCouldNotBeReadAndExitsWithOne)
{
    const testsupport::TemporaryAudioFolder folder;
    const auto pad = testsupport::writePad (folder, "Pad E.wav", CorpusPad { 0, 4, 0.0f, false, 8.0 });
    const auto text = folder.path ("readme.wav");
    text.replaceWithText ("not audio");
    // Nothing ever writes to it: opened, it would hold the run up for ever.
    const auto fifo = folder.path ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // 12-bit samples packed three bytes to a stereo frame, which nothing decodes.
    const auto packed = folder.path ("packed.wav");
    const auto packedBytes = juce::String ("524946463000000057415645666d74201000000001000200401f0000c05d000003000c00646174610c000000123456123456123456123456");
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (packedBytes);
    ASSERT_TRUE (packed.replaceWithData (bytes.getData(), bytes.getSize()));

    // gone.wav is never written, so this path gives the "no such file" case.
    const auto run = toolrun::runTool (folder.folder(), { "--detect-keys", pad.getFullPathName(), text.getFullPathName(),
                                                          folder.path ("gone.wav").getFullPathName(), fifo.getFullPathName(),
                                                          packed.getFullPathName() });

    // One unreadable file is enough to make the exit code 1, yet the readable pad still gets its
    // line on stdout.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.out.startsWith (pad.getFullPathName() + "\tE\tE\t")) << run.out;
    EXPECT_EQ (linesOf (run.out).size(), 1);
    EXPECT_TRUE (run.err.contains ("readme.wav: not an audio file that can be read")) << run.err;
    EXPECT_TRUE (run.err.contains ("gone.wav: no such file")) << run.err;
    EXPECT_TRUE (run.err.contains ("fifo.wav: not a regular file")) << run.err;
    EXPECT_TRUE (run.err.contains ("packed.wav: 12-bit integer samples in frames of 3 bytes for 2 channels cannot be decoded")) << run.err;
    // The count takes in every failure above, so all four reasons must be reported, not just the
    // first.
    EXPECT_TRUE (run.err.contains ("4 of 5 files could not be read")) << run.err;
}
TEST (PadFolder, FilesWhoseNamesGiveNoKeyArePlacedByListeningAndTheSummarySaysSo)
{
    const testsupport::TemporaryAudioFolder folder;
    const auto unnamed = testsupport::writePad (folder, "Pad 1.wav", CorpusPad { 0, 4, 0.0f, false, 8.0 });
    const auto named = testsupport::writePad (folder, "Warm C.wav", CorpusPad { 1, 9, 0.0f, false, 8.0 });
    const auto taken = testsupport::writePad (folder, "Shimmer.wav", CorpusPad { 2, 0, 0.0f, false, 8.0 });

    juce::String error;
    const auto options = parseOptions ({ "--pads", folder.folder().getFullPathName() }, error);
    ASSERT_TRUE (options.has_value()) << error;

    // padFiles is indexed by key: E, heard by listening, sits at 4, and the named C at 0.
    EXPECT_EQ (options->padFiles[4], unnamed);
    EXPECT_EQ (options->padFiles[0], named);
    // Shimmer sounds like C, whose slot the named file already holds, so it is skipped rather than
    // placed.
    ASSERT_EQ (options->skippedPadFiles.size(), 1u);
    EXPECT_EQ (describeSkippedPadFile (options->skippedPadFiles.front()),
               "skipped \"Shimmer.wav\" (no key in its name, nor by listening: sounds like C, which another file names)");
    // Only the unnamed file placed by listening and the named file whose sound disagrees get a
    // line here; the skipped file is reported through skippedPadFiles.
    EXPECT_EQ (options->padFilesHeard.joinIntoString ("\n"),
               "\"Pad 1.wav\" placed on E by listening\n"
               "Warm C.wav: named C, sounds like A (placed by its name)");

    // Two files whose titles give A weakly are placed apart by their sound, not refused.
    testsupport::writePad (folder, "Dream A Little.wav", CorpusPad { 0, 7, 0.0f, false, 8.0 });
    testsupport::writePad (folder, "I Am Pad.wav", CorpusPad { 1, 9, 0.0f, false, 8.0 });
    // The first three files are still in the folder, so this parse sees five files.
    const auto again = parseOptions ({ "--pads", folder.folder().getFullPathName() }, error);
    ASSERT_TRUE (again.has_value()) << error;
    EXPECT_TRUE (again->padFilesHeard.contains ("\"Dream A Little.wav\" placed on G by listening (the A in its name overruled)"))
        << again->padFilesHeard.joinIntoString ("\n");
    EXPECT_TRUE (again->padFilesHeard.contains ("\"I Am Pad.wav\" placed on A by listening")) << again->padFilesHeard.joinIntoString ("\n");
}
} // namespace
