#include "pads/engine/PadFormats.h"
#include "pads/engine/PadStream.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <atomic>

// A decoder whose read failed is in a state nothing vouches for (libvorbis divides by zero
// when asked to seek and read on): the stream opens its file afresh and never reads
// through that reader again.
namespace
{
struct ReaderLog
{
    std::atomic<int> failures { 0 };
    std::atomic<int> readsAfterFailure { 0 };
};

// Reads through the real reader but fails every read past the resident opening, once.
class FailingOnceReader final : public juce::AudioFormatReader
{
public:
    FailingOnceReader (std::unique_ptr<juce::AudioFormatReader> realReader, ReaderLog& logToKeep)
        : juce::AudioFormatReader (nullptr, realReader->getFormatName()), real (std::move (realReader)), log (logToKeep)
    {
        sampleRate = real->sampleRate;
        numChannels = real->numChannels;
        lengthInSamples = real->lengthInSamples;
        bitsPerSample = real->bitsPerSample;
        usesFloatingPointData = real->usesFloatingPointData;
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (failed)
            ++log.readsAfterFailure;

        if (startSampleInFile >= PadStream::maxHeadFrames)
        {
            failed = true;
            ++log.failures;
            return false;
        }

        return real->readSamples (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> real;
    ReaderLog& log;
    bool failed = false;
};

TEST (FailedReader, IsNeverReadAgainAndTheStreamGoesOnFromTheReopenedFile)
{
    testsupport::TemporaryAudioFolder folder;
    testsupport::TestAudio audio;
    audio.frames = 4 * PadStream::maxHeadFrames;
    audio.bitsPerSample = 16;
    const auto file = folder.write ("pad.wav", audio);

    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    ReaderLog log;
    PadStream stream (file, std::make_unique<FailingOnceReader> (drovane::createPadReader (formats, file), log));

    const auto position = PadStream::maxHeadFrames + 1000;
    float frame[2] {};
    EXPECT_TRUE (stream.waitForFrame (position, 0.0f, frame, 10000));
    EXPECT_TRUE (stream.readFailed.load());
    EXPECT_EQ (log.failures.load(), 1);
    EXPECT_EQ (log.readsAfterFailure.load(), 0);
    EXPECT_NEAR (frame[0], testsupport::identifyingSample (0, position), 1.0f / 32768.0f);
}
} // namespace
