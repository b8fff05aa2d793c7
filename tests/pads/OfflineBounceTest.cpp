#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

// A host exporting faster than real time must get every frame of the file; in real
// time the render never waits and covers what the disk has not delivered.
namespace
{
// At the host's rate, so that the frames played are the file's own.
constexpr double fileRate = 48000.0;
constexpr double framesPerSample = 1.0;

const testsupport::SampleFunction fileSine = testsupport::quantisedSine (440.0, fileRate);

/** What a key at full gain outputs for a position: the file's frame scaled by √12. */
float expectedOutput (int channel, double position, float keyScale)
{
    return fileSine (channel, (juce::int64) position) / keyScale;
}

class PadBounce : public PadRender
{
protected:
    // Five minutes at 48 kHz, 16 bits: far more than the resident head, written once.
    static void SetUpTestSuite()
    {
        audioFolder = new testsupport::TemporaryAudioFolder();
        testsupport::TestAudio audio;
        audio.sampleRate = fileRate;
        audio.frames = (juce::int64) (300 * fileRate);
        audio.bitsPerSample = 16;
        audio.sample = fileSine;
        longFile = audioFolder->write ("five-minutes.wav", audio);
    }

    static void TearDownTestSuite()
    {
        delete audioFolder;
        audioFolder = nullptr;
    }

    void SetUp() override { ASSERT_EQ (probe.load (0, longFile), statustext::ready); }

    /** Position after n samples played at full rate from the start, added up as the render does. */
    static double positionAfter (int n)
    {
        auto position = 0.0;
        for (int i = 0; i < n; ++i)
            position += framesPerSample;
        return position;
    }

    static testsupport::TemporaryAudioFolder* audioFolder;
    static juce::File longFile;
};

testsupport::TemporaryAudioFolder* PadBounce::audioFolder = nullptr;
juce::File PadBounce::longFile;
} // namespace

TEST_F (PadBounce, ExportingYieldsEveryFrameOfTheFile)
{
    processor.setNonRealtime (true);
    playAtFullGain();

    // Every frame was delivered while fading in, so the position is where it should be.
    const auto warmUp = samplesOf (0.6);
    ASSERT_EQ (probe.player.position (0), positionAfter (warmUp));

    auto position = probe.player.position (0);
    juce::MidiBuffer midi;

    // A minute twice, as fast as the machine renders it, across some eighty cache pages
    // each time: in a host's usual blocks, and in one block, where the reader hears of
    // the position only at the block's start and at each frame the render misses.
    for (const auto exportBlock : { blockSize, samplesOf (60.0) })
    {
        juce::AudioBuffer<float> block (2, exportBlock);
        int wrong = 0, firstWrong = -1;

        for (int done = 0; done < samplesOf (60.0); done += exportBlock)
        {
            process (block, midi);

            for (int n = 0; n < exportBlock; ++n, position += framesPerSample)
                for (int channel = 0; channel < 2; ++channel)
                    if (std::abs (block.getSample (channel, n) - expectedOutput (channel, position, keyScale)) > 1.0e-6f)
                        firstWrong = wrong++ == 0 ? done + n : firstWrong;
        }

        EXPECT_EQ (wrong, 0) << "blocks of " << exportBlock << ": first wrong sample " << firstWrong;
    }

    EXPECT_FALSE (probe.player.isHoldingFrame (0));
}

TEST_F (PadBounce, InRealTimeTheRenderOutrunsTheDiskAndHoldsAndFades)
{
    set ("volume", 1.0f);
    set ("fade", 0.1f);
    set ("crossfade", 0.5f);
    processor.setPlaying (true);

    // One long block: the reader hears of the position only at its start and at misses,
    // so the render reaches pages it has not been asked for.
    juce::AudioBuffer<float> output (2, samplesOf (6.0));
    juce::MidiBuffer midi;
    process (output, midi);

    auto position = 0.0;
    for (int n = 0; n < output.getNumSamples(); ++n, position += framesPerSample)
    {
        if (n < samplesOf (0.6) || std::abs (output.getSample (0, n) - expectedOutput (0, position, keyScale)) <= 1.0e-6f)
            continue;

        // The first missing frame: the last good one is held at 127/128 of its level.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_FLOAT_EQ (output.getSample (channel, n), output.getSample (channel, n - 1) * (127.0f / 128.0f))
                << "sample " << n;
        return;
    }

    FAIL() << "the real-time render never missed a frame";
}

// A project opened and exported at once: the first block waits for the files still
// opening or converting and the keys filled from them (here by a loader pass that starts
// only after the block has begun), so the export does not start without its keys.
class PadExport : public PadRender
{
protected:
    void renderTheFirstBlockDuringALoaderPass()
    {
        processor.setNonRealtime (true);
        std::thread loader ([this] { probe.runLoaderPass(); });
        render (1);
        loader.join();
    }
};

TEST_F (PadExport, WaitsForTheFilesStillOpening)
{
    probe.holdLoader();
    processor.loadFile (0, folder.write ("c.wav", testsupport::TestAudio {}));

    renderTheFirstBlockDuringALoaderPass();

    EXPECT_NE (probe.stream (0), nullptr);
    EXPECT_EQ (processor.getLoadStatus (0), statustext::ready);
}

TEST_F (PadExport, WaitsAfterARateChangeForTheFilesConvertedAgain)
{
    load (0, testsupport::sineFile (44100.0));
    probe.holdLoader();

    constexpr double newRate = 96000.0;
    processor.prepareToPlay (newRate, blockSize);

    renderTheFirstBlockDuringALoaderPass();

    ASSERT_NE (probe.stream (0), nullptr);
    EXPECT_EQ (probe.stream (0)->sampleRate, newRate);
}

TEST_F (PadExport, WaitsForTheKeysFilledFromAFileStillOpening)
{
    probe.holdLoader();
    processor.loadFile (0, folder.write ("c.wav", testsupport::TestAudio {}));

    renderTheFirstBlockDuringALoaderPass();

    EXPECT_NE (probe.stream (2), nullptr);   // D, filled from C
}
