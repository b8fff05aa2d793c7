// The demo run as a user runs it: stopped with Ctrl-C while it writes, run again, and
// given a folder in which a user has copied one of its pads over another.
#include "tests/support/TestAudioFiles.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
constexpr const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

juce::Array<juce::File> unfinishedFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, ".*_temp*");
}

class DemoRunTest : public testing::Test
{
protected:
    juce::StringArray demoArguments() const { return { "--demo", demo.getFullPathName(), "--seed", "3" }; }

    // Starts the demo and stops it with Ctrl-C while it writes its outputs (its pad bed and,
    // with the SoundFont, its mix at once), its pad files written by then.
    void interruptWhileWriting (int outputsAtOnce)
    {
        const auto tool = toolrun::startTool (scratch.folder(), demoArguments());
        const auto writing = [&]
        {
            const auto files = unfinishedFiles (demo);
            return files.size() == outputsAtOnce
                && std::all_of (files.begin(), files.end(), [] (const juce::File& file) { return file.getSize() > 100000; });
        };
        ASSERT_TRUE (toolrun::waitWhileRunning (tool, writing)) << "the demo was not writing its outputs";
        ::kill (tool, SIGINT);
        const auto run = toolrun::waitForTool (scratch.folder(), tool);
        ASSERT_TRUE (WIFSIGNALED (run.status) && WTERMSIG (run.status) == SIGINT) << run.err;
    }

    juce::File pad (const char* key) const { return demo.getChildFile ("pads").getChildFile (juce::String (key) + ".wav"); }

    testsupport::TemporaryAudioFolder scratch;
    juce::File demo = scratch.folder().getChildFile ("demo");
};

// Ctrl-C removes both half-written files, and the next demo replaces the pads the first
// wrote: they were its own as soon as they were written.
TEST_F (DemoRunTest, CtrlCLeavesNoHalfWrittenFileAndTheNextDemoTakesItsPadsAsItsOwn)
{
    if (! juce::File (soundFont).existsAsFile())
        GTEST_SKIP() << "no General MIDI SoundFont " << soundFont << ": the demo writes no mix beside its pad bed";
    interruptWhileWriting (2);
    EXPECT_TRUE (unfinishedFiles (demo).isEmpty()) << unfinishedFiles (demo).getFirst().getFileName();
    for (const auto* key : { "C", "F#", "B" })
        EXPECT_TRUE (pad (key).existsAsFile()) << key;

    const auto again = toolrun::runTool (scratch.folder(), demoArguments());
    EXPECT_EQ (again.exitCode, 0) << again.err;
    for (const auto* name : { "pads.wav", "mix.wav", "notes.mid" })
        EXPECT_TRUE (demo.getChildFile (name).existsAsFile()) << name;
}

// cp D.wav C.wav leaves C.wav its inode and (the pads being alike in length) its size:
// the time it was written tells it from the demo's own, and the demo leaves it alone.
TEST_F (DemoRunTest, APadCopiedOverAnotherIsNamedAndKept)
{
    interruptWhileWriting (juce::File (soundFont).existsAsFile() ? 2 : 1);
    struct stat before {}, after {};
    ASSERT_EQ (::stat (pad ("C").getFullPathName().toRawUTF8(), &before), 0);
    ASSERT_EQ (testsupport::runChild ({ "/bin/cp", pad ("D").getFullPathName().toStdString(), pad ("C").getFullPathName().toStdString() }).status, 0);
    ASSERT_EQ (::stat (pad ("C").getFullPathName().toRawUTF8(), &after), 0);
    ASSERT_TRUE (after.st_ino == before.st_ino && after.st_size == before.st_size) << "cp made another file here";

    const auto again = toolrun::runTool (scratch.folder(), demoArguments());
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_TRUE (again.err.contains ("that changed since it did: pads/C.wav.")) << again.err;
    juce::MemoryBlock copied, source;
    ASSERT_TRUE (pad ("C").loadFileAsData (copied) && pad ("D").loadFileAsData (source));
    EXPECT_TRUE (copied == source) << "the copy was replaced";
}
} // namespace
