#include "tools/render/DemoPads.h"
#include "tools/render/OutputFiles.h"

#include <gtest/gtest.h>

namespace
{
class OutputFilesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("render-output");
};

juce::AudioBuffer<float> ramp (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int n = 0; n < frames; ++n)
    {
        audio.setSample (0, n, (float) n / frames - 0.5f);
        audio.setSample (1, n, 0.25f - (float) n / (2 * frames));
    }
    return audio;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

TEST_F (OutputFilesTest, WavHoldsTheSamplesAt24BitsOrAsFloats)
{
    const auto audio = ramp (4800);
    for (const auto floatSamples : { false, true })
    {
        const auto file = folder.getChildFile (floatSamples ? "float.wav" : "int.wav");
        juce::String error;
        ASSERT_TRUE (output::writeAudio (file, audio, 48000.0, floatSamples, error)) << error;

        const auto reader = openWav (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, floatSamples ? 32u : 24u);
        EXPECT_EQ (reader->usesFloatingPointData, floatSamples);
        EXPECT_EQ (reader->lengthInSamples, 4800);
        juce::AudioBuffer<float> back (2, 4800);
        reader->read (&back, 0, 4800, 0, true, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < 4800; n += 7)
                EXPECT_NEAR (back.getSample (channel, n), audio.getSample (channel, n), floatSamples ? 0.0f : 1.0f / 8388608.0f);
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary files left";
}

TEST_F (OutputFilesTest, AFailedWriteReportsAndLeavesNothing)
{
    const auto missing = folder.getChildFile ("gone").getChildFile ("bed.wav");
    juce::String error;
    EXPECT_FALSE (output::writeAudio (missing, ramp (100), 48000.0, false, error));
    EXPECT_TRUE (error.contains (missing.getFullPathName())) << error;
    error = {};
    juce::MidiMessageSequence notes;
    EXPECT_FALSE (output::writeMidi (missing.withFileExtension ("mid"), notes, 120.0, 48000.0, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (OutputFilesTest, ANewRenderReplacesTheOldFileWhole)
{
    const auto file = folder.getChildFile ("bed.wav");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old render ", 100000)));
    juce::String error;
    ASSERT_TRUE (output::writeAudio (file, ramp (100), 48000.0, false, error)) << error;
    EXPECT_EQ (openWav (file)->lengthInSamples, 100);
    EXPECT_LT (file.getSize(), 1000);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (OutputFilesTest, MidiFileKeepsEveryEventAtItsTime)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100).withTimeStamp (0.0));
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 11, 64).withTimeStamp (0.075));
    notes.addEvent (juce::MidiMessage::noteOff (1, 62).withTimeStamp (1.2345));

    for (const auto tempo : { 120.0, 90.0 })
    {
        const auto file = folder.getChildFile ("notes.mid");
        juce::String error;
        ASSERT_TRUE (output::writeMidi (file, notes, tempo, 48000.0, error)) << error;

        juce::MidiFile read;
        juce::FileInputStream stream (file);
        ASSERT_TRUE (read.readFrom (stream));
        read.convertTimestampTicksToSeconds();
        ASSERT_EQ (read.getNumTracks(), 1);
        std::vector<const juce::MidiMessage*> events;
        for (const auto* holder : *read.getTrack (0))
            if (! holder->message.isMetaEvent())
                events.push_back (&holder->message);
        ASSERT_EQ (events.size(), 3u) << tempo;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_NEAR (events[i]->getTimeStamp(), notes.getEventTime ((int) i), 1.0 / 48000.0) << tempo << " " << i;
        EXPECT_TRUE (events[1]->isControllerOfType (11));
    }
}

// Each demo pad is a loop: from its last frame into its first the signal bends no more
// than it does anywhere inside the file (second differences), so the seam cannot click.
TEST (DemoPadsTest, EveryPadLoopsWithoutASeam)
{
    for (int key = 0; key < 12; ++key)
    {
        const auto pad = demo::makePad (key);
        ASSERT_EQ (pad.getNumSamples(), (int) (demo::padSampleRate * demo::padSeconds));
        for (int channel = 0; channel < pad.getNumChannels(); ++channel)
        {
            const auto* samples = pad.getReadPointer (channel);
            const auto last = pad.getNumSamples() - 1;
            float largestBend = 0.0f;
            for (int n = 1; n < last; ++n)
                largestBend = std::max (largestBend, std::abs (samples[n + 1] - 2.0f * samples[n] + samples[n - 1]));
            const auto seam = std::max (std::abs (samples[0] - 2.0f * samples[last] + samples[last - 1]),
                                        std::abs (samples[1] - 2.0f * samples[0] + samples[last]));
            EXPECT_LE (seam, largestBend * 1.01f) << "key " << key << " channel " << channel;
            EXPECT_GT (pad.getMagnitude (channel, 0, pad.getNumSamples()), 0.3f);
            EXPECT_LT (pad.getMagnitude (channel, 0, pad.getNumSamples()), 1.0f);
        }
    }
}
} // namespace
