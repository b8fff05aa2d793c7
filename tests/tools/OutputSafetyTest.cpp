// The tool as a user runs it, given outputs that would harm a file: each is refused
// before anything is rendered, and the target is afterwards what it was.
#include "tests/support/TestAudioFiles.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
// What a path is: the kind of node, which node, and a regular file's bytes.
struct Snapshot
{
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    juce::MemoryBlock bytes;

    static Snapshot of (const juce::File& file)
    {
        Snapshot snapshot;
        struct stat node;
        if (::lstat (file.getFullPathName().toRawUTF8(), &node) != 0)
            return snapshot;
        snapshot = { true, node.st_mode, node.st_ino, node.st_rdev, {} };
        if (S_ISREG (node.st_mode))
            file.loadFileAsData (snapshot.bytes);
        return snapshot;
    }

    bool operator== (const Snapshot& other) const
    {
        return exists == other.exists && mode == other.mode && inode == other.inode && device == other.device
            && bytes == other.bytes;
    }
};

// Hidden files left in a folder: a temporary file that was not cleaned up.
int hiddenFiles (const juce::File& folder)
{
    int count = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        count += file.getFileName().startsWithChar ('.') ? 1 : 0;
    return count;
}

class OutputSafetyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Readable and searchable by the unprivileged runs too.
        ::chmod (folder.folder().getFullPathName().toRawUTF8(), 0755);
        pad = folder.write ("C.wav", { testsupport::AudioFileType::wav, 44100.0, 2, 44100, 24,
                                       [] (int, juce::int64 n) { return 0.3f * (float) std::sin ((double) n * 0.05); } });
        ::chmod (pad.getFullPathName().toRawUTF8(), 0644);
    }

    // The notes render first and say so at once: nothing on stdout means nothing rendered.
    juce::StringArray renderWith (juce::StringArray outputs) const
    {
        if (! outputs.contains ("--midi"))
        {
            const auto open = folder.folder().getChildFile ("open");
            open.createDirectory();
            ::chmod (open.getFullPathName().toRawUTF8(), 0777);
            outputs.addArray ({ "--midi", open.getChildFile ("notes.mid").getFullPathName() });
        }
        juce::StringArray arguments { "--pad", "C=" + pad.getFullPathName(), "--length", "2", "--seed", "1" };
        arguments.addArray (outputs);
        return arguments;
    }

    testsupport::TemporaryAudioFolder folder;
    juce::File pad;
};

struct HostileOutput
{
    const char* name;
    // Makes the target in the scratch folder and returns the output options; an empty
    // list skips the case (what it needs is not allowed here).
    std::function<juce::StringArray (const juce::File& scratch, const juce::File& pad)> prepare;
    const char* refusal;
    bool unprivileged = false;
};

std::ostream& operator<< (std::ostream& stream, const HostileOutput& output)
{
    return stream << output.name;
}

juce::File existing (const juce::File& file)
{
    file.replaceWithText ("someone's file, not a render");
    return file;
}

const HostileOutput hostileOutputs[] {
    { "the input pad",
      [] (const juce::File&, const juce::File& pad) { return juce::StringArray { "-o", pad.getFullPathName() }; },
      "is one of the files this render reads" },
    { "the input pad as notes",
      [] (const juce::File& scratch, const juce::File& pad)
      {
          const auto link = scratch.getChildFile ("pad.mid");
          pad.createSymbolicLink (link, true);
          return juce::StringArray { "--midi", link.getFullPathName() };
      },
      "is one of the files this render reads" },
    { "a device node",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto device = scratch.getChildFile ("null.wav");
          if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
              return juce::StringArray();
          return juce::StringArray { "-o", device.getFullPathName() };
      },
      "is a device" },
    { "a FIFO",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto fifo = scratch.getChildFile ("fifo.wav");
          ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0666);
          return juce::StringArray { "-o", fifo.getFullPathName() };
      },
      "is a FIFO" },
    { "a folder",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto folder = scratch.getChildFile ("folder.wav");
          folder.createDirectory();
          return juce::StringArray { "-o", folder.getFullPathName() };
      },
      "is a folder" },
    { "a link to a device",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto link = scratch.getChildFile ("stdout.wav");
          juce::File ("/dev/null").createSymbolicLink (link, true);
          return juce::StringArray { "-o", link.getFullPathName() };
      },
      "is a link to a device" },
    { "the same path twice",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto file = existing (scratch.getChildFile ("both.wav"));
          return juce::StringArray { "-o", file.getFullPathName(), "--midi", file.getFullPathName() };
      },
      "is given for two outputs" },
    { "an unknown extension",
      [] (const juce::File& scratch, const juce::File&)
      {
          return juce::StringArray { "-o", existing (scratch.getChildFile ("bed.mp3")).getFullPathName() };
      },
      "the audio formats are .wav, .flac, .aif, .aiff" },
    { "notes without mid",
      [] (const juce::File& scratch, const juce::File&)
      {
          return juce::StringArray { "--midi", existing (scratch.getChildFile ("notes.wav")).getFullPathName() };
      },
      "standard MIDI file, .mid" },
    { "an AIFF longer than its header counts",
      [] (const juce::File& scratch, const juce::File&)
      {
          return juce::StringArray { "-o", existing (scratch.getChildFile ("long.aiff")).getFullPathName(), "--length", "14400" };
      },
      "this format holds at most" },
    { "a read-only file",
      [] (const juce::File& scratch, const juce::File&)
      {
          // Root may write it all the same: the mode bits, not the system's say-so, refuse it.
          const auto file = existing (scratch.getChildFile ("kept.wav"));
          ::chmod (file.getFullPathName().toRawUTF8(), 0444);
          return juce::StringArray { "-o", file.getFullPathName() };
      },
      "is read-only" },
    { "a read-only folder",
      [] (const juce::File& scratch, const juce::File&)
      {
          const auto folder = scratch.getChildFile ("locked");
          folder.createDirectory();
          const auto file = existing (folder.getChildFile ("bed.wav"));
          ::chown (file.getFullPathName().toRawUTF8(), toolrun::nobody, toolrun::nobody);   // writable itself: the folder is not
          ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
          return juce::StringArray { "-o", file.getFullPathName() };
      },
      "is not writable", true },
};

class HostileOutputTest : public OutputSafetyTest, public testing::WithParamInterface<HostileOutput> {};

TEST_P (HostileOutputTest, IsRefusedBeforeRenderingAndLeftAsItWas)
{
    const auto scratch = folder.folder().getChildFile ("scratch");
    ASSERT_TRUE (scratch.createDirectory());
    ::chmod (scratch.getFullPathName().toRawUTF8(), 0755);
    const auto outputs = GetParam().prepare (scratch, pad);
    if (outputs.isEmpty())
        GTEST_SKIP() << "cannot make " << GetParam().name << " here";

    const juce::File target (outputs[1]);
    const auto before = Snapshot::of (target);
    const auto padBefore = Snapshot::of (pad);

    toolrun::RunAs as;
    as.unprivileged = GetParam().unprivileged;
    if (as.unprivileged && ! toolrun::nobodyCanRun (as.program))
    {
        // The build lies where the unprivileged user cannot reach it: a copy in the test's folder.
        const auto copy = folder.folder().getChildFile ("drovane-render");
        ASSERT_TRUE (juce::File (as.program).copyFileTo (copy));
        ::chmod (copy.getFullPathName().toRawUTF8(), 0755);
        if (! toolrun::nobodyCanRun (copy.getFullPathName()))
            GTEST_SKIP() << "the unprivileged user can reach neither the tool nor a copy of it in " << folder.folder().getFullPathName();
        as.program = copy.getFullPathName().toStdString();
    }

    const auto run = toolrun::runTool (folder.folder(), renderWith (outputs), as);
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_TRUE (run.err.contains (GetParam().refusal)) << run.err;
    EXPECT_TRUE (run.out.isEmpty()) << "rendered before refusing:\n" << run.out;
    EXPECT_TRUE (Snapshot::of (target) == before) << "the target changed";
    EXPECT_TRUE (Snapshot::of (pad) == padBefore) << "the pad changed";
    EXPECT_EQ (hiddenFiles (target.getParentDirectory()), 0);

    ::chmod (scratch.getChildFile ("locked").getFullPathName().toRawUTF8(), 0755);
}

INSTANTIATE_TEST_SUITE_P (Outputs, HostileOutputTest, testing::ValuesIn (hostileOutputs),
                          [] (const auto& param)
                          {
                              return juce::String (param.param.name).replaceCharacter (' ', '_').replaceCharacter ('-', '_').toStdString();
                          });

// A disk that fills up mid-render: the run fails, the old file stays whole and the
// temporary file goes.
TEST_F (OutputSafetyTest, AFullDiskKeepsTheOldFile)
{
    const auto bed = existing (folder.path ("bed.wav"));
    const auto before = Snapshot::of (bed);
    const auto run = toolrun::runTool (folder.folder(), { "--pad", "C=" + pad.getFullPathName(), "--length", "10", "-o", bed.getFullPathName() },
                              { false, 1 << 20 });
    EXPECT_EQ (run.exitCode, 1) << run.out;
    EXPECT_TRUE (run.err.contains ("cannot write " + bed.getFullPathName())) << run.err;
    EXPECT_TRUE (Snapshot::of (bed) == before);
    EXPECT_EQ (hiddenFiles (folder.folder()), 0);
}

// Ctrl-C, a closed terminal or a stop mid-render: the unfinished temporary file goes, the
// file it would have replaced stays as it was, and the tool ends as the signal asks.
TEST_F (OutputSafetyTest, AnInterruptedRenderLeavesNothingBehind)
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        const auto bed = existing (folder.path ("bed.wav"));
        const auto before = Snapshot::of (bed);
        const auto tool = toolrun::startTool (folder.folder(), { "--pad", "C=" + pad.getFullPathName(), "--length", "3600",
                                                                 "-o", bed.getFullPathName() });
        // Under way: its temporary file holds a few seconds of audio.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        const auto rendering = [&]
        {
            for (const auto& file : folder.folder().findChildFiles (juce::File::findFiles, false, ".*"))
                if (file.getSize() > 1000000)
                    return true;
            return false;
        };
        while (! rendering() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        ASSERT_TRUE (rendering()) << "no render under way";

        ::kill (tool, signalNumber);
        const auto run = toolrun::waitForTool (folder.folder(), tool);
        EXPECT_TRUE (WIFSIGNALED (run.status) && WTERMSIG (run.status) == signalNumber) << signalNumber << ": " << run.err;
        EXPECT_EQ (hiddenFiles (folder.folder()), 0) << signalNumber;
        EXPECT_TRUE (Snapshot::of (bed) == before) << signalNumber;
    }
}

// A link to a regular file is followed: the file it names is replaced and the link stays.
TEST_F (OutputSafetyTest, ALinkToAFileReplacesTheFileAndKeepsTheLink)
{
    const auto real = existing (folder.path ("real.wav"));
    const auto link = folder.path ("link.wav");
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    const auto run = toolrun::runTool (folder.folder(), { "--pad", "C=" + pad.getFullPathName(), "--length", "1", "-o", link.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (link.isSymbolicLink());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (real.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 48000);
}
} // namespace
