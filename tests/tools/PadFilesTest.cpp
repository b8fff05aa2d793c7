// What the tool plays: each key of the sequence from a file of its own, and where a key
// has none, a clear refusal or (when allowed) a summary that says what sounds instead.
#include "tests/support/TestAudioFiles.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

namespace
{
class PadFilesTest : public testing::Test
{
protected:
    juce::File pad (const juce::String& name) const
    {
        return folder.write (name, { testsupport::AudioFileType::wav, 44100.0, 2, 44100, 24,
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
    EXPECT_FALSE (sectionLine (run.out, "C", 1.0).contains ("no file")) << run.out;
    EXPECT_TRUE (sectionLine (run.out, "E", 2.0).contains ("no file: C sounds on")) << run.out;
    EXPECT_TRUE (output.existsAsFile());
}
} // namespace
