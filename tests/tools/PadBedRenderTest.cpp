#include "tools/render/Render.h"
#include "tools/render/Renders.h"
#include "tools/render/RenderMeter.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

// Both wait () for Velloran to render and to open its pad files from a saved state.
namespace
{
constexpr double tau = 6.283185307179586;

// Ten minutes from a five-minute 44.1 kHz sine, rendered at 48 kHz without real-time
// limits: every cycle is there, evenly spaced, at the file's own pitch. A frame that
// came too late from the disk would show as a held value fading to silence: a cycle
// missing or stretched.
TEST (PadBedRenderTest, TenMinutesFromFiveMinuteFilesWithoutADropout)
{
    constexpr double fileRate = 44100.0, frequency = 441.0;   // 100 frames a cycle, 132 300 cycles a loop
    constexpr double hostRate = 48000.0, minutes = 10.0;
    testsupport::TemporaryAudioFolder folder;
    const auto sine = folder.write ("c.wav", { testsupport::AudioFileType::wav, fileRate, 1, (juce::int64) (300 * fileRate), 24,
                                               [] (int, juce::int64 n) { return 0.5f * (float) std::sin (tau * frequency * (double) n / fileRate); } });
    Options options;
    options.padFiles[0] = sine;
    options.sampleRate = hostRate;
    options.lengthSeconds = minutes * 60.0;
    options.fade = 0.1;
    options.volume = 1.0;

    // Rising zero crossings, placed between frames by linear interpolation.
    const auto settled = (juce::int64) (hostRate * 1.0);   // after the master fade
    double lastCrossing = -1.0, firstCrossing = -1.0, previous = 0.0;
    double shortest = 1.0e9, longest = 0.0;
    juce::int64 cycles = 0;
    const auto measure = [&] (const juce::AudioBuffer<float>& block, juce::int64 first)
    {
        const auto* samples = block.getReadPointer (0);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto frame = first + i;
            const double value = samples[i];
            if (frame > settled && previous < 0.0 && value >= 0.0)
            {
                const auto crossing = (double) frame - value / (value - previous);
                if (lastCrossing >= 0.0)
                {
                    shortest = std::min (shortest, crossing - lastCrossing);
                    longest = std::max (longest, crossing - lastCrossing);
                    ++cycles;
                }
                else
                    firstCrossing = crossing;
                lastCrossing = crossing;
            }
            previous = value;
        }
        return true;
    };

    juce::String error;
    ASSERT_TRUE (renderPadBed (options, measure, error)) << error;

    const auto period = hostRate / frequency;
    EXPECT_NEAR (shortest, period, 0.05);
    EXPECT_NEAR (longest, period, 0.05);
    EXPECT_NEAR ((lastCrossing - firstCrossing) / (double) cycles, period, 1.0e-4) << "pitch";
    EXPECT_NEAR ((double) cycles, (minutes * 60.0 - 1.0) * frequency, 2.0) << "every cycle";
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The notes against the pads in the demo's files: the mix less the pads, in half-second
// windows while a note is held all through, as the median of the windows' RMS ratios.
float notesAgainstPads (const juce::File& demo, double sampleRate)
{
    const auto pads = readWav (demo.getChildFile ("pads.wav"));
    auto notes = readWav (demo.getChildFile ("mix.wav"));
    for (int channel = 0; channel < notes.getNumChannels(); ++channel)
        notes.addFrom (channel, 0, pads, channel, 0, notes.getNumSamples(), -1.0f);

    juce::MidiFile midi;
    juce::FileInputStream stream (demo.getChildFile ("notes.mid"));
    midi.readFrom (stream);
    midi.convertTimestampTicksToSeconds();
    std::vector<int> heldPerWindow;   // 1 where some note is held through the whole window
    const auto windowSeconds = 0.5;
    const auto windows = (int) (pads.getNumSamples() / (windowSeconds * sampleRate));
    for (int w = 0; w < windows; ++w)
    {
        int sounding = 0;
        auto through = false;
        for (const auto* event : *midi.getTrack (0))
        {
            const auto t = event->message.getTimeStamp();
            if (t > w * windowSeconds)
                break;
            sounding += event->message.isNoteOn() ? 1 : event->message.isNoteOff() ? -1 : 0;
        }
        through = sounding > 0;
        for (const auto* event : *midi.getTrack (0))
        {
            const auto t = event->message.getTimeStamp();
            if (t <= w * windowSeconds || t >= (w + 1) * windowSeconds)
                continue;
            sounding += event->message.isNoteOn() ? 1 : event->message.isNoteOff() ? -1 : 0;
            through = through && sounding > 0;
        }
        heldPerWindow.push_back (through ? 1 : 0);
    }

    std::vector<float> ratios;
    const auto frames = (int) (windowSeconds * sampleRate);
    for (int w = 0; w < windows; ++w)
        if (heldPerWindow[(size_t) w] != 0)
        {
            const auto level = [&] (const juce::AudioBuffer<float>& audio)
            {
                return std::hypot (audio.getRMSLevel (0, w * frames, frames), audio.getRMSLevel (1, w * frames, frames));
            };
            ratios.push_back (juce::Decibels::gainToDecibels (level (notes) / level (pads)));
        }
    if (ratios.empty())
        return -100.0f;
    std::sort (ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The README's first command runs the demo: its pad bed sounds in every key section,
// its MIDI file parses with a plausible number of notes, the notes are heard under the
// pads, and a seed repeats it exactly.
TEST (PadBedRenderTest, TheDemoRendersAndRepeatsWithItsSeed)
{
    const auto root = juce::File::createTempFile ("demo");
    const auto first = root.getChildFile ("first"), second = root.getChildFile ("second");
    juce::String error;
    ASSERT_TRUE (renderDemo (first, 4242, error)) << error;
    ASSERT_TRUE (renderDemo (second, 4242, error)) << error;

    for (const auto* name : { "pads.wav", "notes.mid", "mix.wav" })
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (first.getChildFile (name).loadFileAsData (a)) << name;
        ASSERT_TRUE (second.getChildFile (name).loadFileAsData (b)) << name;
        EXPECT_TRUE (a == b) << name << " differs between two renders with one seed";
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (first.getChildFile ("pads.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> pads (2, (int) reader->lengthInSamples);
    reader->read (&pads, 0, pads.getNumSamples(), 0, true, true);
    EXPECT_NEAR (pads.getNumSamples() / reader->sampleRate, 60.0, 0.01);
    juce::String keyError;
    RenderMeter meter (*parseKeySequence ("C@0 F@14 Ab@28 G@42", keyError), reader->sampleRate);
    meter.addWritten (pads, 0);
    for (const auto& section : meter.getSections())
    {
        EXPECT_GT (juce::Decibels::gainToDecibels (section.rms), -30.0f) << "key " << section.key;
        EXPECT_LT (juce::Decibels::gainToDecibels (section.peak), 0.0f) << "key " << section.key;
    }

    juce::MidiFile midi;
    juce::FileInputStream stream (first.getChildFile ("notes.mid"));
    ASSERT_TRUE (midi.readFrom (stream));
    int notes = 0;
    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
            notes += event->message.isNoteOn() ? 1 : 0;
    // "Texture" for a minute: chords of 2 to 4 notes every 6 to 16 s.
    EXPECT_GE (notes, 6);
    EXPECT_LE (notes, 60);

    // Seed 8's notes come out 10 dB louder than 4242's at one gain: the demo levels both.
    const auto loud = root.getChildFile ("seed8");
    ASSERT_TRUE (renderDemo (loud, 8, error)) << error;
    for (const auto& demo : { first, loud })
    {
        const auto level = notesAgainstPads (demo, reader->sampleRate);
        EXPECT_GE (level, -12.0f) << demo.getFileName();
        EXPECT_LE (level, -6.0f) << demo.getFileName();
    }
    root.deleteRecursively();
}
} // namespace
