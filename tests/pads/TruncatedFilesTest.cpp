#include "pads/engine/PadFormats.h"
#include "tests/pads/LameFiles.h"
#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

// Files cut short, as a failed copy or download leaves them: refused with the status that
// sends the user to the file, and silent, where their readers would play zeros.
namespace
{
using testsupport::AudioFileType;
using testsupport::TestAudio;

// In place, as a copy that stopped leaves it: a reader that has the file open sees the cut.
void cutShort (const juce::File& file, double keptFraction)
{
    std::error_code error;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) ((double) file.getSize() * keptFraction), error);
    ASSERT_FALSE (error) << error.message();
}

TestAudio fourSeconds (AudioFileType type)
{
    TestAudio audio;
    audio.type = type;
    audio.sampleRate = 44100.0;
    audio.frames = 4 * 44100;
    audio.bitsPerSample = type == AudioFileType::wav ? 16 : 0;
    audio.sample = testsupport::seamlessLoop (audio.sampleRate, audio.frames);
    return audio;
}

struct CutCase
{
    const char* what;
    std::function<juce::File (const testsupport::TemporaryAudioFolder&)> make;
};

const CutCase cutCases[] = {
    { "wav", [] (const auto& folder) { return folder.write ("cut.wav", fourSeconds (AudioFileType::wav)); } },
    { "flac", [] (const auto& folder) { return folder.write ("cut.flac", fourSeconds (AudioFileType::flac)); } },
    { "ogg", [] (const auto& folder) { return folder.write ("cut.ogg", fourSeconds (AudioFileType::ogg)); } },
    { "mp3", [] (const auto& folder) { return testsupport::lameLoop (folder, "cut", 44100.0, 2, 4.0, "-b 160"); } },
};

bool needsLame (const CutCase& c) { return juce::String (c.what) == "mp3"; }

TEST_F (PadRender, AFileCutShortIsRefusedAtLoadAndItsKeyStaysSilent)
{
    set ("fade", 0.1f);

    for (const auto& c : cutCases)
    {
        SCOPED_TRACE (c.what);
        if (needsLame (c) && testsupport::lameExecutable() == juce::File())
        {
            ADD_FAILURE() << "lame is not on PATH (scripts/setup.sh installs it): the MP3 case did not run";
            continue;
        }

        const auto file = c.make (folder);
        ASSERT_EQ (probe.load (0, file), statustext::ready) << "whole, it plays";

        for (const auto kept : { 0.6, 0.97 })
        {
            cutShort (file, kept);
            EXPECT_EQ (probe.load (0, file), statustext::diskFailed) << kept;
            EXPECT_EQ (probe.stream (0), nullptr) << kept;

            processor.setPlaying (true);
            EXPECT_EQ (render (samplesOf (0.5)).getMagnitude (0, samplesOf (0.5)), 0.0f) << kept;
            processor.setPlaying (false);
            render (samplesOf (0.5));
        }
    }
}

// Cut while it streams: the stream reports the failure instead of serving zeros, and the
// key shows "Disk read failed" (the audio thread then holds and fades, as for any dropout).
// The MP3 reader tells a short read while its file is open; the framework's readers fill
// one with zeros, so for them the cut shows when the file is opened again after the key
// fell idle.
TEST_F (PadRender, AFileCutWhileStreamingFailsInsteadOfPlayingZeros)
{
    for (const auto& c : cutCases)
    {
        SCOPED_TRACE (c.what);
        if (needsLame (c) && testsupport::lameExecutable() == juce::File())
            continue;   // reported by the test above

        const auto file = c.make (folder);
        ASSERT_EQ (probe.load (0, file), statustext::ready);
        auto* stream = probe.stream (0);

        const auto readerTellsShortReads = needsLame (c);
        if (! readerTellsShortReads)
            juce::Thread::sleep (400);   // the idle stream closes its file after 250 ms

        cutShort (file, 0.5);
        const auto pastTheCut = stream->length - 1000;
        stream->wantedPosition = pastTheCut;

        for (int tries = 0; tries < 3000 && processor.getLoadStatus (0) != statustext::diskFailed; ++tries)
            juce::Thread::sleep (1);

        std::array<float, 2> frame {};
        EXPECT_EQ (processor.getLoadStatus (0), statustext::diskFailed);
        EXPECT_FALSE (stream->readFrame (pastTheCut, 0.0f, frame.data()));
    }
}
} // namespace
