// The summary the tool prints after a render, from a meter fed blocks of known levels.
#include "tools/render/Summary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
constexpr double rate = 1000.0;

juce::AudioBuffer<float> constant (int frames, float left, float right)
{
    juce::AudioBuffer<float> block (2, frames);
    for (int n = 0; n < frames; ++n)
    {
        block.setSample (0, n, left);
        block.setSample (1, n, right);
    }
    return block;
}

Options optionsFor (const char* keys, double seconds)
{
    Options options;
    juce::String error;
    options.keys = *parseKeySequence (keys, error);
    options.lengthSeconds = seconds;
    options.sampleRate = rate;
    return options;
}

juce::StringArray summaryLines (const RenderMeter& meter, const Options& options, std::optional<int> notes = {})
{
    std::ostringstream out;
    printSummary (out, meter, options, notes);
    return juce::StringArray::fromLines (juce::String (out.str()).trimEnd());
}

// The RMS is over every sample of every channel: a full-level stereo pair is as loud as
// either side, and one silent side takes 3 dB off.
TEST (SummaryTest, RmsIsTheMeanSquareOverAllChannels)
{
    const std::tuple<float, float, float> cases[] {   // left, right, RMS in dB
        { 0.5f, 0.5f, -6.0f },
        { 0.5f, -0.5f, -6.0f },
        { 0.5f, 0.0f, -9.0f },
    };
    for (const auto& [left, right, decibels] : cases)
    {
        RenderMeter meter (optionsFor ("C@0", 1.0).keys, rate);
        meter.addWritten (constant (1000, left, right), 0);
        const auto section = meter.getSections().front();
        EXPECT_NEAR (juce::Decibels::gainToDecibels (section.rms), decibels, 0.05) << left << " " << right;
        EXPECT_FLOAT_EQ (section.peak, 0.5f);
    }
}

// Each section names the key as the sequence wrote it and the file that sounds, from when
// the key sounds: the first from the start, whatever time it was given; a key without a
// file says which key's file sounds on. A pads-only render says nothing of notes.
TEST (SummaryTest, NamesTheKeysAsWrittenTheFilesAndWhenEachSounds)
{
    auto options = optionsFor ("Db@3 fs@4.99 E@5.5", 6.0);
    options.padFiles[1] = juce::File ("/pads/C# Warm.wav");
    options.padFiles[6] = juce::File ("/pads/F sharp.flac");

    std::array<bool, drovane::numKeys> playable {};
    playable[1] = playable[6] = true;
    RenderMeter meter (options.keys, rate, {}, playable);
    meter.addWritten (constant (6000, 0.25f, 0.25f), 0);

    const auto lines = summaryLines (meter, options);
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "length 6.0 s");
    EXPECT_TRUE (lines[1].startsWith ("  Db    0.0 -  4.99 s")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith ("   C# Warm.wav")) << lines[1];
    EXPECT_TRUE (lines[2].startsWith ("  fs   4.99 -   5.5 s")) << lines[2];
    EXPECT_TRUE (lines[2].endsWith ("   F sharp.flac")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("  E     5.5 -   6.0 s")) << lines[3];
    EXPECT_TRUE (lines[3].endsWith ("no file: fs sounds on (F sharp.flac)")) << lines[3];

    EXPECT_EQ (summaryLines (meter, options, 7)[0], "length 6.0 s, 7 notes");
}

// Integer samples stop at full scale, float ones hold any level: only a file of integers
// that went past full scale is clipped, and only then does the summary warn.
TEST (SummaryTest, WarnsOfClippingOnlyInIntegerFiles)
{
    for (const auto& [peak, floatSamples, warns] : { std::tuple { 1.5f, false, true }, std::tuple { 1.5f, true, false },
                                                    std::tuple { 0.9f, false, false } })
    {
        auto options = optionsFor ("C@0", 1.0);
        options.floatSamples = floatSamples;
        RenderMeter meter (options.keys, rate);
        meter.addWritten (constant (1000, peak, 0.0f), 0);
        const auto warning = summaryLines (meter, options).joinIntoString ("\n").contains ("is clipped in the file");
        EXPECT_EQ (warning, warns) << "peak " << peak << (floatSamples ? ", float" : ", integer");
    }
}

// A four-hour render at 384 kHz runs past 2^31 frames: the length, the section times and
// the frames a key change falls on are counted in 64 bits.
TEST (SummaryTest, CountsFramesPastTwoToTheThirtyOne)
{
    juce::String error;
    const auto options = parseOptions ({ "--keys", "C@0 E@10000", "--length", "14400", "--rate", "384000" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->numFrames(), (juce::int64) 14400 * 384000);

    RenderMeter meter (options->keys, options->sampleRate);
    const auto change = (juce::int64) 10000 * 384000;
    meter.addWritten (constant (200, 0.5f, 0.5f), change - 100);
    meter.addWritten (constant (100, 0.25f, 0.25f), options->numFrames() - 100);
    const auto sections = meter.getSections();
    ASSERT_EQ (sections.size(), 2u);
    EXPECT_FLOAT_EQ (sections[0].peak, 0.5f);
    EXPECT_FLOAT_EQ (sections[1].peak, 0.5f);
    EXPECT_DOUBLE_EQ (sections[1].start, 10000.0);
    EXPECT_DOUBLE_EQ (sections[1].end, 14400.0);
    EXPECT_DOUBLE_EQ (meter.getSeconds(), 14400.0);
}
} // namespace
