#include "ProcessorProbe.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using testsupport::AudioFileType;
using testsupport::TestAudio;

namespace
{
constexpr int blockFrames = 512;
constexpr juce::uint32 stressMilliseconds = 4000;

// What a run must have done to count; a sanitizer build on a busy machine may need
// longer than the usual few seconds to get there.
constexpr int minRequests = 100;
constexpr int minBlocks = 500;
constexpr int minAdoptions = 50;
constexpr juce::uint32 giveUpMilliseconds = 60000;

// Plays every key that has a stream the way the render does, block after block:
// adopts banks, announces positions, reads frames, and makes keys audible and
// silent in turn so that swaps are deferred as often as they go through.
class SimulatedAudioThread : public juce::Thread
{
public:
    explicit SimulatedAudioThread (DrovaneProcessor& p) : juce::Thread ("simulated audio"), processor (p) {}

    void run() override
    {
        std::array<const PadStream*, DrovaneProcessor::numKeys> playedStream {};
        std::array<juce::int64, DrovaneProcessor::numKeys> position {};
        juce::Random random (42);

        processor.prepareToPlay (48000.0, blockFrames);

        while (! threadShouldExit())
        {
            if (random.nextInt (400) == 0)
            {
                processor.releaseResources();
                processor.prepareToPlay (48000.0, blockFrames);
            }

            processor.acquireBank();
            ++blocks;

            if (random.nextInt (20) == 0)
                probe.masterGain = random.nextBool() ? 0.0f : 1.0f;

            for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            {
                const auto slot = (size_t) key;
                auto* stream = probe.stream (key);

                if (stream != playedStream[slot])
                {
                    playedStream[slot] = stream;
                    position[slot] = 0;
                    ++adoptions;
                }

                if (random.nextInt (30) == 0)
                    probe.padGain[slot] = random.nextBool() ? 1.0f : 0.0f;

                if (stream == nullptr)
                    continue;

                // A whole block's worth of frames, as the render would read them.
                float frame[2] {};
                for (int i = 0; i < blockFrames; ++i)
                {
                    if (stream->readFrame (position[slot], 0.25f, frame))
                    {
                        ++framesRead;
                        position[slot] = (position[slot] + 1) % stream->length;
                    }
                }

                stream->wantedPosition.exchange (probe.padGain[slot] > 0.0f ? position[slot] : -1);
            }

            juce::Thread::sleep (1);
        }

        processor.releaseResources();
    }

    std::atomic<int> blocks { 0 }, adoptions { 0 };
    std::atomic<juce::int64> framesRead { 0 };

private:
    DrovaneProcessor& processor;
    ProcessorProbe probe { processor };
};

TestAudio audio (AudioFileType type, int channels, juce::int64 frames, double rate = 48000.0)
{
    TestAudio a;
    a.type = type;
    a.channels = channels;
    a.frames = frames;
    a.sampleRate = rate;
    return a;
}
} // namespace

TEST (PadLoaderStress, AudioThreadAndLoaderShareBanksSafely)
{
    testsupport::TemporaryAudioFolder folder;

    // Short files live in the head; the longer ones need the pages and the disk.
    std::vector<juce::File> files {
        folder.write ("short.wav", audio (AudioFileType::wav, 2, 20000)),
        folder.write ("mono.flac", audio (AudioFileType::flac, 1, 50000, 44100.0)),
        folder.write ("pages.wav", audio (AudioFileType::wav, 2, 140000)),
        folder.write ("long.flac", audio (AudioFileType::flac, 2, 400000)),
        folder.write ("long.aiff", audio (AudioFileType::aiff, 2, 300000, 96000.0)),
        folder.write ("bad-rate.wav", audio (AudioFileType::wav, 2, 1000, 4000.0)),
        folder.path ("missing.wav"),
        juce::File(),
    };

    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
    SimulatedAudioThread audioThread (processor);
    audioThread.startThread();

    juce::Random random (7);
    int requests = 0;
    const auto start = juce::Time::getMillisecondCounter();
    const auto elapsed = [start] { return juce::Time::getMillisecondCounter() - start; };
    const auto enoughDone = [&]
    {
        return requests > minRequests && audioThread.blocks.load() > minBlocks
            && audioThread.adoptions.load() > minAdoptions;
    };

    while (elapsed() < stressMilliseconds || (! enoughDone() && elapsed() < giveUpMilliseconds))
    {
        const auto key = random.nextInt (DrovaneProcessor::numKeys);
        processor.loadFile (key, files[(size_t) random.nextInt ((int) files.size())]);
        ++requests;

        // Now and then two requests for one key in a row, as a hurried user makes them.
        if (random.nextInt (4) == 0)
            processor.loadFile (key, files[(size_t) random.nextInt ((int) files.size())]);

        for (int k = 0; k < DrovaneProcessor::numKeys; ++k)
            (void) processor.getLoadStatus (k);

        juce::Thread::sleep (random.nextInt (15));
    }

    audioThread.stopThread (-1);

    EXPECT_GT (requests, minRequests);
    EXPECT_GT (audioThread.blocks.load(), minBlocks);
    EXPECT_GT (audioThread.adoptions.load(), minAdoptions);
    EXPECT_GT (audioThread.framesRead.load(), 0);

    // Once the loader is done, every key's status matches what a block would play: its
    // own file when ready, else the nearest ready key's, filled, when there is one.
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        probe.settledStatus (key);

    const auto ready = [&processor] (int key) { return processor.getLoadStatus (key) == "Ready"; };
    bool anyReady = false;
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        anyReady = anyReady || ready (key);

    EXPECT_TRUE (probe.waitFor ([&]
    {
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            if (! ready (key) && processor.getFill (key).has_value() != anyReady)
                return false;
        return true;
    }));

    processor.prepareToPlay (48000.0, blockFrames);
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        EXPECT_EQ (probe.stream (key) != nullptr, ready (key) || processor.getFill (key).has_value()) << key;
}
