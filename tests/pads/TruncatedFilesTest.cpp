#include "pads/engine/PadFormats.h"
#include "tests/pads/LameFiles.h"
#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

// Files cut short, as a failed copy or download leaves them, or damaged inside: refused
// with the status that sends the user to the file, and silent, where their readers would
// play zeros or noise.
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

TestAudio secondsOf (AudioFileType type, int seconds, int bits = 0)
{
    TestAudio audio;
    audio.type = type;
    audio.sampleRate = 44100.0;
    audio.frames = seconds * 44100;
    audio.bitsPerSample = bits != 0 ? bits : type == AudioFileType::wav ? 16 : 0;
    audio.sample = testsupport::seamlessLoop (audio.sampleRate, audio.frames);
    return audio;
}

struct CutCase
{
    const char* what;
    std::function<juce::File (const testsupport::TemporaryAudioFolder&)> make;
};

const CutCase cutCases[] = {
    { "wav", [] (const auto& folder) { return folder.write ("cut.wav", secondsOf (AudioFileType::wav, 4)); } },
    { "8-bit wav", [] (const auto& folder) { return folder.write ("cut8.wav", secondsOf (AudioFileType::wav, 4, 8)); } },
    { "16-bit aiff", [] (const auto& folder) { return folder.write ("cut.aiff", secondsOf (AudioFileType::aiff, 4, 16)); } },
    { "flac", [] (const auto& folder) { return folder.write ("cut.flac", secondsOf (AudioFileType::flac, 4)); } },
    { "ogg", [] (const auto& folder) { return folder.write ("cut.ogg", secondsOf (AudioFileType::ogg, 4)); } },
    { "mp3", [] (const auto& folder) { return testsupport::lameLoop (folder, "cut", 44100.0, 2, 4.0, "-b 160"); } },
};

bool needsLame (const CutCase& c) { return juce::String (c.what).startsWith ("mp3"); }

// Ten seconds: the damage lies in the streamed part, past the resident opening.
const CutCase damagedCases[] = {
    { "flac", [] (const auto& folder) { return folder.write ("damaged.flac", secondsOf (AudioFileType::flac, 10)); } },
    { "ogg", [] (const auto& folder) { return folder.write ("damaged.ogg", secondsOf (AudioFileType::ogg, 10)); } },
    { "mp3", [] (const auto& folder) { return testsupport::lameLoop (folder, "damaged", 44100.0, 2, 10.0, "-b 160"); } },
    { "mp3 without a tag", [] (const auto& folder) { return testsupport::lameLoop (folder, "untagged", 44100.0, 2, 10.0, "-b 160 -t"); } },
};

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

// A cut that falls exactly between two Ogg pages leaves a file whose every page is whole:
// only its last page, which does not end the stream, tells that more was announced.
TEST_F (PadRender, AnOggFileCutBetweenTwoPagesIsRefusedAtLoad)
{
    const auto file = folder.write ("paged.ogg", secondsOf (AudioFileType::ogg, 10));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    const auto* data = static_cast<const char*> (bytes.getData());
    auto pageStart = bytes.getSize() / 2;
    while (pageStart > 0 && std::memcmp (data + pageStart, "OggS", 4) != 0)
        --pageStart;
    ASSERT_GT (pageStart, 0u);

    cutShort (file, (double) pageStart / (double) bytes.getSize());
    ASSERT_EQ (file.getSize(), (juce::int64) pageStart);
    EXPECT_EQ (probe.load (0, file), statustext::diskFailed);
    EXPECT_EQ (probe.stream (0), nullptr);
}

// Cut while it streams: the stream reports the failure instead of serving zeros (or, in
// unsigned 8-bit, full-scale DC), and the key shows "Disk read failed" (the audio thread
// then holds and fades, as for any dropout). Every reader tells a short read while its
// file is open.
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

// Damage inside a file the decoder reports is a failed read, as a cut is: the key shows
// "Disk read failed" once the stream reaches it.
TEST_F (PadRender, DamageInsideAFileFailsTheStreamWhereItsDecoderWouldPlayOn)
{
    for (const auto& c : damagedCases)
    {
        SCOPED_TRACE (c.what);
        if (needsLame (c) && testsupport::lameExecutable() == juce::File())
            continue;   // reported by the first test

        const auto file = c.make (folder);
        testsupport::damageMiddle (file);

        // A decoder that loses frames to the damage falls short of the length it
        // announced, which shows at once.
        if (const auto status = probe.load (0, file); status != statustext::ready)
        {
            EXPECT_EQ (status, statustext::diskFailed);
            continue;
        }

        // Page by page past the resident opening, as playback reads it.
        auto* stream = probe.stream (0);
        std::array<float, 2> frame {};
        for (auto position = PadStream::maxHeadFrames; position < stream->length && ! stream->readFailed; position += PadStream::pageFrames)
        {
            stream->wantedPosition = position;
            for (const auto deadline = juce::Time::getMillisecondCounter() + 10000;
                 ! stream->readFrame (position, 0.0f, frame.data()) && ! stream->readFailed && juce::Time::getMillisecondCounter() < deadline;)
                juce::Thread::sleep (1);
        }

        for (const auto deadline = juce::Time::getMillisecondCounter() + 10000;
             processor.getLoadStatus (0) != statustext::diskFailed && juce::Time::getMillisecondCounter() < deadline;)
            juce::Thread::sleep (1);

        EXPECT_EQ (processor.getLoadStatus (0), statustext::diskFailed);
    }
}
} // namespace
