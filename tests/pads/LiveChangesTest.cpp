#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

// Changes made while keys sound: the key chosen next plays what the window shows for it.
namespace
{
testsupport::TestAudio toneFile (double frequency)
{
    auto audio = testsupport::sineFile (48000.0);
    audio.sample = testsupport::quantisedSine (frequency, 48000.0);
    return audio;
}

double transposed (double frequency, int semitones) { return frequency * std::exp2 (semitones / 12.0); }

class LiveChanges : public PadRender
{
protected:
    LiveChanges() { set ("crossfade", 0.5f); }

    juce::File assign (int key, const juce::String& name, double frequency)
    {
        const auto file = folder.write (name, toneFile (frequency));
        processor.loadFile (key, file);
        return file;
    }

    void waitForFill (int key, std::optional<keyfill::Source> expected)
    {
        ASSERT_TRUE (probe.waitFor ([&] { return probe.isFilledFrom (key, expected) && processor.getLoadState (key) != LoadState::loading; }))
            << "key " << key;
    }

    /** Selects a key, lets its crossfade end and measures what sounds: 0 for silence. */
    double select (int key)
    {
        processor.requestKey (key);
        render (samplesOf (0.6));
        const auto output = render (samplesOf (0.2));
        if (output.getMagnitude (0, 0, output.getNumSamples()) < 1.0e-4f)
            return 0.0;
        return testsupport::measuredFrequency (output.getReadPointer (0), output.getNumSamples(), hostRate);
    }

    static constexpr double tolerance = 1.0e-3;   // relative
};

// A file assigned to a filled key while it sounds changes the fills of the keys beside it;
// each key chosen afterwards plays its new source at once.
TEST_F (LiveChanges, AFileAssignedWhileAFilledKeySoundsIsHeardOnTheKeysChosenNext)
{
    assign (0, "C.wav", 440.0);
    assign (7, "G.wav", 392.0);
    waitForFill (2, keyfill::Source { 0, 2 });
    waitForFill (4, keyfill::Source { 7, -3 });
    processor.requestKey (2);
    playAtFullGain();
    EXPECT_NEAR (select (2) / transposed (440.0, 2), 1.0, tolerance);

    assign (2, "MyD.wav", 587.0);
    waitForFill (4, keyfill::Source { 2, 2 });
    render (samplesOf (0.2));
    EXPECT_NEAR (select (4) / transposed (587.0, 2), 1.0, tolerance) << "E plays the fill the window shows";
    EXPECT_NEAR (select (2) / 587.0, 1.0, tolerance) << "D plays its own new file";
}

// Fill switched off while a filled key sounds: that key sounds until the next key change,
// and the keys chosen afterwards play their own files or nothing.
TEST_F (LiveChanges, FillSwitchedOffWhileAFilledKeySoundsLeavesOnlyOwnFilesAudible)
{
    assign (0, "C.wav", 440.0);
    waitForFill (2, keyfill::Source { 0, 2 });
    processor.requestKey (2);
    playAtFullGain();

    set ("fillKeys", 0.0f);
    for (int key = 1; key < DrovaneProcessor::numKeys; ++key)
        waitForFill (key, std::nullopt);
    render (samplesOf (0.1));
    EXPECT_GT (probe.player.level (2), 0.0f) << "the sounding key may finish its sound";

    for (const auto key : { 4, 9, 5 })
        EXPECT_EQ (select (key), 0.0) << "key " << key;

    EXPECT_NEAR (select (0) / 440.0, 1.0, tolerance);
}

// The source's file replaced: the key filled from it plays and names the new file.
TEST_F (LiveChanges, AFilledKeyFollowsItsSourcesNewFile)
{
    assign (0, "C.wav", 440.0);
    waitForFill (2, keyfill::Source { 0, 2 });
    playAtFullGain();

    const auto replacement = assign (0, "New C.wav", 500.0);
    ASSERT_EQ (probe.settledStatus (0), statustext::ready);
    ASSERT_TRUE (probe.waitFor ([&] { return processor.getFill (2).has_value() && processor.getFill (2)->file == replacement; }));
    EXPECT_NEAR (select (2) / transposed (500.0, 2), 1.0, tolerance);
}

// A fill that fails under a filled key is the source file's failure: the source key says
// so, the filled key keeps its own status, and both are filled from the next usable file.
TEST_F (LiveChanges, AFailingFillIsItsSourcesFailureAndIsFilledAgain)
{
    assign (0, "C.wav", 440.0);
    assign (6, "F#.wav", 370.0);
    waitForFill (2, keyfill::Source { 0, 2 });
    processor.requestKey (2);
    playAtFullGain();
    const auto before = processor.getLoadState (2);

    probe.stream (2)->readFailed = true;
    waitForFill (2, keyfill::Source { 6, -4 });
    waitForFill (0, keyfill::Source { 6, -6 });
    EXPECT_EQ (processor.getLoadStatus (0), statustext::diskFailed);
    EXPECT_EQ (processor.getLoadState (2), before);
    EXPECT_NE (processor.getLoadStatus (2), statustext::diskFailed);

    // The sounding key crossfades at once to its new source: what it held is silence.
    render (samplesOf (0.7));
    const auto output = render (samplesOf (0.2));
    EXPECT_NEAR (testsupport::measuredFrequency (output.getReadPointer (0), output.getNumSamples(), hostRate)
                     / transposed (370.0, -4), 1.0, tolerance);
}
} // namespace
