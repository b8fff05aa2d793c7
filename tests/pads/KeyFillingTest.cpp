#include "tests/pads/RenderFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::sineFile;

namespace
{
constexpr double tone = 440.0;

double transposed (int semitones) { return tone * std::exp2 (semitones / 12.0); }

/** Velloran with some keys' files, the others filled from them. */
class PadFilling : public PadRender
{
protected:
    PadFilling() { set ("crossfade", 0.5f); }

    juce::File fileOf (int key) const { return folder.path ("key" + juce::String (key) + ".wav"); }

    /** Waits until the loader fills a key from this source (or leaves it unfilled, for
        nothing), then lets the audio thread take the bank it published. */
    void waitForFill (int key, std::optional<keyfill::Source> expected)
    {
        ASSERT_TRUE (probe.waitFor ([&] { return probe.isFilledFrom (key, expected); })) << "key " << key;
        processor.acquireBank();
    }

    /** The file the audio thread plays for a key, or an empty path. */
    juce::File playedFile (int key) const
    {
        auto* stream = probe.stream (key);
        return stream != nullptr ? stream->file : juce::File();
    }

    /** The frequency of the next half second of the left channel. */
    double measure()
    {
        const auto output = render (samplesOf (0.5));
        return testsupport::measuredFrequency (output.getReadPointer (0), output.getNumSamples(), hostRate);
    }

    // Relative pitch error allowed: 0.02 cent.
    static constexpr double pitchTolerance = 0.02 / 1200.0 * 0.6931471805599453;
};
} // namespace

TEST_F (PadFilling, AssignedFilesRefillTheKeysNearestToThemAndAFailedOneIsFilledInTurn)
{
    load (0, sineFile (48000.0));
    waitForFill (5, keyfill::Source { 0, 5 });
    waitForFill (2, keyfill::Source { 0, 2 });
    EXPECT_EQ (playedFile (2), fileOf (0));

    // G takes over the keys nearer to it than to C, and is no longer filled itself.
    load (7, sineFile (48000.0));
    waitForFill (7, std::nullopt);
    waitForFill (5, keyfill::Source { 7, -2 });
    waitForFill (9, keyfill::Source { 7, 2 });
    waitForFill (2, keyfill::Source { 0, 2 });
    EXPECT_EQ (playedFile (5), fileOf (7));
    EXPECT_EQ (playedFile (7), fileOf (7));
    EXPECT_EQ (processor.getFill (5)->file, fileOf (7));

    // A file that fails leaves its key and the keys it filled to the files that remain.
    EXPECT_EQ (probe.load (7, folder.path ("gone.wav")), statustext::missing);
    waitForFill (7, keyfill::Source { 0, -5 });
    waitForFill (5, keyfill::Source { 0, 5 });
    EXPECT_EQ (playedFile (7), fileOf (0));
    EXPECT_EQ (processor.getLoadStatus (7), statustext::missing);

    // Removing the last file leaves every key silent.
    EXPECT_EQ (probe.load (0, juce::File()), statustext::unassigned);
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        waitForFill (key, std::nullopt);
        EXPECT_EQ (probe.stream (key), nullptr) << key;
    }
}

TEST_F (PadFilling, AFileThatFailsWhileStreamingIsFilledWithTheKeysItFilled)
{
    // Ten seconds of FLAC, whose reader tells a short read from the end of the file.
    auto longAudio = sineFile (48000.0, 10.0);
    longAudio.type = testsupport::AudioFileType::flac;
    const auto cut = folder.write ("cut.flac", longAudio);
    ASSERT_EQ (probe.load (0, cut), statustext::ready);
    load (7, sineFile (48000.0));
    waitForFill (2, keyfill::Source { 0, 2 });

    // Cut in place, as a copy that stopped leaves it, and read past the cut.
    std::error_code error;
    std::filesystem::resize_file (cut.getFullPathName().toStdString(), (std::uintmax_t) cut.getSize() / 2, error);
    ASSERT_FALSE (error) << error.message();
    probe.stream (0)->wantedPosition = probe.stream (0)->length - 1000;

    waitForFill (0, keyfill::Source { 7, 5 });
    waitForFill (2, keyfill::Source { 7, -5 });
    EXPECT_EQ (processor.getLoadStatus (0), statustext::diskFailed);
    EXPECT_EQ (playedFile (0), fileOf (7));
}

TEST_F (PadFilling, FilledKeysSoundAtTheTransposedPitch)
{
    load (0, sineFile (48000.0));
    load (7, sineFile (48000.0));

    struct Case { int key; keyfill::Source source; };
    const Case cases[] = { { 2, { 0, 2 } }, { 1, { 0, 1 } }, { 6, { 7, -1 } }, { 9, { 7, 2 } }, { 0, { 0, 0 } } };

    for (const auto& c : cases)
    {
        if (c.source.key != c.key)
            waitForFill (c.key, c.source);

        processor.requestKey (c.key);
        if (c.key == 2)
            playAtFullGain();

        render (samplesOf (0.6));   // the crossfade from the key before
        EXPECT_NEAR (measure() / transposed (c.source.semitones), 1.0, pitchTolerance) << "key " << c.key;
    }
}

TEST_F (PadFilling, MidiNotesAndHostPadsSelectAFilledKey)
{
    load (0, sineFile (48000.0));
    waitForFill (4, keyfill::Source { 0, 4 });
    waitForFill (9, keyfill::Source { 0, -3 });
    playAtFullGain();

    set ("midiTrigger", 1.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    processor.processBlock (block, midi);
    render (samplesOf (0.6));
    EXPECT_EQ (probe.player.crossfadeTarget(), 4);
    EXPECT_NEAR (measure() / transposed (4), 1.0, pitchTolerance);

    set ("pad_a", 1.0f);
    render (samplesOf (0.6));
    EXPECT_EQ (probe.player.crossfadeTarget(), 9);
    EXPECT_NEAR (measure() / transposed (-3), 1.0, pitchTolerance);
}

TEST_F (PadFilling, ASoundingFilledKeyChangesSourceOnlyAfterTheNextKeyChange)
{
    load (0, sineFile (48000.0));
    waitForFill (2, keyfill::Source { 0, 2 });
    processor.requestKey (2);
    playAtFullGain();

    // E is as near to D as C is, and above it: D is filled from E now, but keeps
    // sounding from C until the key changes and D has faded out.
    load (4, sineFile (48000.0));
    waitForFill (2, keyfill::Source { 4, -2 });
    render (samplesOf (0.2));
    EXPECT_EQ (playedFile (2), fileOf (0));
    EXPECT_EQ (probe.player.keyGain (2), 1.0f);

    processor.requestKey (0);
    render (samplesOf (0.6));
    EXPECT_EQ (playedFile (2), fileOf (4));
}

TEST_F (PadFilling, AHostsNewRateMakesTheFillsAgainForIt)
{
    load (0, sineFile (48000.0));
    waitForFill (2, keyfill::Source { 0, 2 });

    processor.prepareToPlay (96000.0, blockSize);
    ASSERT_TRUE (probe.waitFor ([this]
    {
        processor.acquireBank();
        return probe.stream (2) != nullptr && probe.stream (2)->sampleRate == 96000.0;
    }));
    EXPECT_TRUE (probe.isFilledFrom (2, keyfill::Source { 0, 2 }));
}

TEST_F (PadFilling, SwitchedOffAKeyWithoutAFileIsSilentAsBefore)
{
    load (0, sineFile (48000.0));
    waitForFill (3, keyfill::Source { 0, 3 });

    set ("fillKeys", 0.0f);
    for (int key = 1; key < DrovaneProcessor::numKeys; ++key)
    {
        waitForFill (key, std::nullopt);
        EXPECT_EQ (probe.stream (key), nullptr) << key;
    }

    // Selecting such a key leaves the key before it sounding.
    playAtFullGain();
    processor.requestKey (3);
    render (samplesOf (0.6));
    EXPECT_EQ (probe.player.keyGain (0), 1.0f);
    EXPECT_NEAR (measure() / tone, 1.0, pitchTolerance);

    set ("fillKeys", 1.0f);
    waitForFill (3, keyfill::Source { 0, 3 });
}

TEST_F (PadFilling, FilledKeysPlayAndCrossfadeWithoutAllocating)
{
    // Converted from 44.1 kHz and transposed, and resident, so that no block misses a frame.
    load (0, sineFile (44100.0));
    waitForFill (1, keyfill::Source { 0, 1 });
    waitForFill (2, keyfill::Source { 0, 2 });
    set ("midiTrigger", 1.0f);
    processor.setPlaying (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        if (block % 40 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 61 + (block / 40) % 2, (juce::uint8) 90), 0);

        const testsupport::ScopedAllocationCounter counter;
        process (buffer, midi);
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
    }

    EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.1f);
}
