// drovane-render playing the built Velloran LV2 bundle, as a user runs it: the private
// LV2 home it makes goes when the tool ends, however it ends, and another copy of the
// plug-in where LV2 hosts look is named once, not warned about by the LV2 library.
#include "tests/support/TestAudioFiles.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

namespace
{
juce::Array<juce::File> privateHomes (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findDirectories, false, "drovane-render-lv2-home.*");
}

class Lv2RenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (temporary.createDirectory());
        pad = scratch.write ("C.wav", { testsupport::AudioFileType::wav, 48000.0, 2, 48000, 24,
                                        [] (int, juce::int64 n) { return 0.3f * (float) std::sin ((double) n * 0.05); } });
        inTemporary.environment = { { "TMPDIR", temporary.getFullPathName().toStdString() } };
    }

    juce::StringArray render (double seconds) const
    {
        return { "--plugin", VELLORAN_LV2, "--pad", "C=" + pad.getFullPathName(), "--length", juce::String (seconds),
                 "-o", scratch.path ("bed.wav").getFullPathName() };
    }

    testsupport::TemporaryAudioFolder scratch;
    juce::File temporary = scratch.path ("tmp"), pad;
    toolrun::RunAs inTemporary;   // the tool's temporary folder: temporary
};

TEST_F (Lv2RenderTest, ThePrivateHomeGoesWhenTheToolEnds)
{
    const auto run = toolrun::runTool (scratch.folder(), render (1.0), inTemporary);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (privateHomes (temporary).isEmpty()) << "after a render";

    // A pipe closed on the tool, or Ctrl-C, mid-render.
    for (const auto signalNumber : { SIGPIPE, SIGINT })
    {
        const auto tool = toolrun::startTool (scratch.folder(), render (3600.0), inTemporary);
        const auto rendering = [&]
        {
            const auto files = scratch.folder().findChildFiles (juce::File::findFiles, false, ".bed_temp*");
            return ! files.isEmpty() && files.getFirst().getSize() > 1000000;
        };
        ASSERT_TRUE (toolrun::waitWhileRunning (tool, rendering)) << "no render under way";
        ASSERT_EQ (privateHomes (temporary).size(), 1);
        ::kill (tool, signalNumber);
        const auto ended = toolrun::waitForTool (scratch.folder(), tool);
        EXPECT_TRUE (WIFSIGNALED (ended.status) && WTERMSIG (ended.status) == signalNumber) << ended.err;
        EXPECT_TRUE (privateHomes (temporary).isEmpty()) << sigabbrev_np (signalNumber);
        EXPECT_TRUE (scratch.folder().findChildFiles (juce::File::findFiles, false, ".bed_temp*").isEmpty()) << sigabbrev_np (signalNumber);
    }
}

// Another copy in /usr/local/lib/lv2, where the package's would be in /usr/lib/lv2: made
// in a mount namespace of the run's own, so that nothing outside it sees the copy.
TEST_F (Lv2RenderTest, AnotherCopyWhereHostsLookIsNamedOnceNotWarnedAbout)
{
    if (testsupport::runChild ({ "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /usr/local" }).status != 0)
        GTEST_SKIP() << "cannot make a mount namespace here (unshare -m needs root and a system that allows it)";

    auto besideACopy = inTemporary;
    besideACopy.wrapper = { "/usr/bin/unshare", "-m", "/bin/sh", "-c",
                            "mount -t tmpfs none /usr/local && mkdir -p /usr/local/lib/lv2 && ln -s \"$0\" /usr/local/lib/lv2/ && exec \"$@\"",
                            VELLORAN_LV2 };
    const auto run = toolrun::runTool (scratch.folder(), render (1.0), besideACopy);

    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_FALSE (run.err.contains ("Duplicate plugin")) << run.err;
    const auto named = "Velloran: loaded from " + juce::File (VELLORAN_LV2).getFullPathName() + " (not from /usr/local/lib/lv2/Velloran.lv2)\n";
    EXPECT_EQ (run.out.indexOf (named), run.out.lastIndexOf (named)) << run.out;
    EXPECT_TRUE (run.out.contains (named)) << run.out;
}
} // namespace
