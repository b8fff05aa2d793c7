// What the tool plays: each key of the sequence from a file of its own, and where a key
// has none, a clear refusal or (when allowed) a summary that says what sounds instead.
#include "tools/render/Options.h"
#include "tools/render/Renders.h"
#include "pads/processor/LoadState.h"
#include "tests/pads/LameFiles.h"
#include "tests/support/TestAudioFiles.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace
{
// Whether a message gives one of the states of a file Velloran cannot play.
bool namesAFailedState (const juce::String& message)
{
    for (const auto state : { LoadState::missing, LoadState::emptyOrBadRate, LoadState::noMemory, LoadState::undecodable,
                              LoadState::diskFailed })
        if (message.contains (loadStateText (state)))
            return true;
    return false;
}

class PadFilesTest : public testing::Test
{
protected:
    juce::File pad (const juce::String& name) const
    {
        return folder.write (name, { testsupport::AudioFileType::wav, 44100.0, 2, 44100, 24,
                                     [] (int, juce::int64 n) { return 0.3f * (float) std::sin ((double) n * 0.05); } });
    }

    juce::File pad (const juce::String& name, testsupport::AudioFileType type, double seconds) const
    {
        return folder.write (name, { type, 44100.0, 2, (juce::int64) (seconds * 44100), 0,
                                     [] (int, juce::int64 n) { return 0.3f * (float) std::sin ((double) n * 0.05); } });
    }

    toolrun::ToolRun render (juce::StringArray arguments) const
    {
        arguments.addArray ({ "--length", "3", "--crossfade", "0.5", "-o", output.getFullPathName() });
        return toolrun::runTool (folder.folder(), arguments);
    }

    // The summary's line for the section that starts at seconds.
    static juce::String sectionLine (const juce::String& summary, const juce::String& key, double seconds)
    {
        for (const auto& line : juce::StringArray::fromLines (summary))
            if (line.trim().startsWith (key + " ") && line.contains (juce::String (seconds, 1) + " -"))
                return line;
        return {};
    }

    testsupport::TemporaryAudioFolder folder;
    juce::File output = folder.path ("bed.wav");
};

TEST_F (PadFilesTest, AKeyWithoutAFileIsRefusedNamingTheKeyAndItsState)
{
    const auto run = render ({ "--pad", "C=" + pad ("C.wav").getFullPathName(), "--keys", "C@0 E@1.5" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("key E at 1.5 s has no pad file to play (Unassigned)")) << run.err;
    EXPECT_TRUE (run.err.contains ("--allow-missing")) << run.err;
    EXPECT_FALSE (output.exists());
}

// On stage a key without a file keeps the key before it sounding: with --allow-missing
// the render does the same, and the summary says which key is heard.
TEST_F (PadFilesTest, AllowMissingRendersAndTheSummarySaysWhichKeySounds)
{
    const auto run = render ({ "--pad", "C=" + pad ("C.wav").getFullPathName(), "--keys", "E@0 C@1 E@2", "--allow-missing" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (sectionLine (run.out, "E", 0.0).contains ("no file: silence")) << run.out;
    EXPECT_TRUE (sectionLine (run.out, "E", 0.0).contains ("peak -100.0 dB")) << "not filled without --fill:\n" << run.out;
    EXPECT_FALSE (sectionLine (run.out, "C", 1.0).contains ("no file")) << run.out;
    EXPECT_TRUE (sectionLine (run.out, "E", 2.0).contains ("no file: C sounds on (C.wav)")) << run.out;
    EXPECT_FALSE (run.out.contains ("notes")) << "a render of pads alone:\n" << run.out;
    EXPECT_TRUE (output.existsAsFile());
}

// A WAV renamed .mp3 plays as the WAV it is, not as the noise and silence an MP3
// decoder makes of it.
TEST_F (PadFilesTest, AFileNamedForAnotherFormatPlaysAsWhatItHolds)
{
    const auto renamed = folder.path ("C.mp3");
    ASSERT_TRUE (pad ("C.wav").moveFileTo (renamed));
    const auto run = render ({ "--pad", "C=" + renamed.getFullPathName(), "--keys", "C@0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> bed (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&bed, 0, bed.getNumSamples(), 0, true, true));
    EXPECT_GT (bed.getMagnitude (bed.getNumSamples() / 2, bed.getNumSamples() / 2), 0.03f);
}

// What the folder holds beside its pad files: a format Velloran does not read, and a FIFO
// (which nothing writes to: opened, it would hold the run up for ever), are named in the
// run's output with the reason; the "._" copies macOS leaves are not pad files at all.
TEST_F (PadFilesTest, TheRunNamesTheFolderFilesItSkippedAndIgnoresHiddenOnes)
{
    const auto pads = folder.folder().getChildFile ("pads");
    ASSERT_TRUE (pads.createDirectory());
    pad ("C.wav").moveFileTo (pads.getChildFile ("C.wav"));
    pads.getChildFile ("._C.wav").replaceWithText ("Mac file attributes");
    pads.getChildFile ("G.m4a").replaceWithText ("not a format Velloran reads");
    ASSERT_EQ (mkfifo (pads.getChildFile ("D.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (mkfifo (pads.getChildFile ("Pad.wav").getFullPathName().toRawUTF8(), 0600), 0);

    const auto run = render ({ "--pads", pads.getFullPathName(), "--keys", "C@0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("pad folder: skipped \"G.m4a\" (not a format Velloran reads)")) << run.out;
    EXPECT_TRUE (run.out.contains ("skipped \"D.wav\" (not a regular file)")) << run.out;
    EXPECT_TRUE (run.out.contains ("skipped \"Pad.wav\" (not a regular file)")) << run.out;
    EXPECT_FALSE (run.out.contains ("._C.wav")) << run.out;
    EXPECT_TRUE (output.existsAsFile());
}

// A file cut short, as a copy that stopped or a disk that failed leaves it, or with
// bytes overwritten inside: the run ends non-zero, names the file and what Velloran says
// of it, and writes nothing.
TEST_F (PadFilesTest, ADamagedFileEndsTheRunWithNothingWritten)
{
    const auto cutInHalf = [] (const juce::File& file)
    {
        std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) file.getSize() / 2);
    };
    const struct
    {
        const char* name;
        testsupport::AudioFileType type;
        std::function<void (const juce::File&)> damage;
    } damaged[] {
        { "E.wav", testsupport::AudioFileType::wav, cutInHalf },
        { "E.flac", testsupport::AudioFileType::flac, cutInHalf },
        { "E.ogg", testsupport::AudioFileType::ogg, cutInHalf },
        { "overwritten/E.flac", testsupport::AudioFileType::flac, testsupport::damageMiddle },
        { "overwritten/E.ogg", testsupport::AudioFileType::ogg, testsupport::damageMiddle },
    };
    for (const auto& [name, type, damage] : damaged)
    {
        const auto pads = folder.folder().getChildFile ("pads-" + juce::File::createLegalFileName (name));
        ASSERT_TRUE (pads.createDirectory());
        pad ("C.wav").moveFileTo (pads.getChildFile ("C.wav"));
        const auto file = pads.getChildFile (juce::File::createFileWithoutCheckingPath (name).getFileName());
        pad ("E" + file.getFileExtension(), type, 4.0).moveFileTo (file);
        damage (file);

        const auto run = render ({ "--pads", pads.getFullPathName(), "--keys", "C@0 E@1", "--midi", folder.path ("notes.mid").getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << name;
        EXPECT_TRUE (run.err.contains ("cannot play " + file.getFullPathName()) && namesAFailedState (run.err)) << run.err;
        EXPECT_FALSE (output.exists()) << name;
        EXPECT_FALSE (folder.path ("notes.mid").exists()) << name;
    }
}

// Cut while it streams: the key holds and fades as on stage, and the render fails. (The
// compressed formats' readers tell a short read at once; the WAV reader only on reopening.)
TEST_F (PadFilesTest, AFileCutDuringTheRenderFailsIt)
{
    if (testsupport::lameExecutable() == juce::File())
        GTEST_SKIP() << "lame is not on PATH (scripts/setup.sh installs it)";
    const auto mp3 = testsupport::lameLoop (folder, "C", 44100.0, 2, 60.0, "-b 160");
    ASSERT_TRUE (mp3.existsAsFile());
    Options options;
    options.padFiles[0] = mp3;
    options.lengthSeconds = 30.0;
    juce::String error;
    auto cut = false;
    const auto cutAfterASecond = [&] (const juce::AudioBuffer<float>&, juce::int64 firstFrame)
    {
        if (! cut && firstFrame > (juce::int64) options.sampleRate)
        {
            std::filesystem::resize_file (mp3.getFullPathName().toStdString(), (std::uintmax_t) mp3.getSize() / 10);
            cut = true;
        }
        return true;
    };
    EXPECT_FALSE (renderPadBed (options, cutAfterASecond, error));
    EXPECT_TRUE (error.contains (mp3.getFullPathName()) && error.contains (loadStateText (LoadState::diskFailed))) << error;
}
} // namespace

namespace
{
// A SoundFont that does not load: the tool's own line, and nothing that the libraries
// beneath it would print.
TEST_F (PadFilesTest, ADamagedSoundFontGivesTheToolsLineAlone)
{
    const juce::File installed ("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (! installed.existsAsFile())
        GTEST_SKIP() << "no General MIDI SoundFont";
    const auto damaged = folder.path ("damaged.sf2");
    ASSERT_TRUE (installed.copyFileTo (damaged));
    ASSERT_EQ (::truncate (damaged.getFullPathName().toRawUTF8(), installed.getSize() / 2), 0);

    const auto run = render ({ "--pad", "C=" + pad ("C.wav").getFullPathName(), "--soundfont", damaged.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
    EXPECT_EQ (lines.size(), 1) << run.err;
    EXPECT_TRUE (lines[0].startsWith ("drovane-render: cannot load the SoundFont " + damaged.getFullPathName())) << run.err;
    EXPECT_FALSE (output.exists());
}
} // namespace
