#include "pads/engine/PadFormats.h"
#include "tests/pads/ConvertedLoop.h"
#include "tests/pads/LameFiles.h"
#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// MP3 loops encoded by LAME at test time: decoded gapless, read exactly after any seek,
// and played by Velloran as a seamless loop at the file's rate and resampled.
namespace
{
struct Mp3Case
{
    const char* name;
    double rate;
    int channels;
    double seconds;   // long enough that the stream reads past its resident opening
    const char* options;
};

void PrintTo (const Mp3Case& c, std::ostream* out) { *out << c.name; }

const Mp3Case mp3Cases[] = {
    { "cbr_44k_stereo", 44100.0, 2, 4.0, "-b 192" },
    { "vbr_44k_stereo", 44100.0, 2, 4.0, "-V 2" },
    { "cbr_22k_mono", 22050.0, 1, 8.0, "-b 64" },
    { "vbr_22k_mono", 22050.0, 1, 8.0, "-V 4" },
};

std::unique_ptr<juce::AudioFormatReader> openWithPadFormats (const juce::File& file)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

juce::AudioBuffer<float> straightDecode (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> decoded ((int) reader.numChannels, (int) reader.lengthInSamples);
    EXPECT_TRUE (reader.read (&decoded, 0, decoded.getNumSamples(), 0, true, true));
    return decoded;
}

float largestStep (const juce::AudioBuffer<float>& audio, int channel, bool acrossTheSeam)
{
    const auto* samples = audio.getReadPointer (channel);
    const auto count = audio.getNumSamples();
    auto largest = acrossTheSeam ? std::abs (samples[0] - samples[count - 1]) : 0.0f;

    for (int i = 1; i < count; ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));

    return largest;
}

class Mp3Loops : public PadRender, public ::testing::WithParamInterface<Mp3Case>
{
protected:
    void SetUp() override
    {
        if (testsupport::lameExecutable() == juce::File())
            GTEST_SKIP() << "lame is not on PATH (scripts/setup.sh installs it): no MP3 files to test with";

        const auto& c = GetParam();
        original = (juce::int64) std::lround (c.seconds * c.rate);
        mp3 = testsupport::lameLoop (folder, c.name, c.rate, c.channels, c.seconds, c.options);
        ASSERT_TRUE (mp3.existsAsFile()) << "lame failed";
        reader = openWithPadFormats (mp3);
        ASSERT_NE (reader, nullptr);
        decoded = straightDecode (*reader);
    }

    juce::File mp3;
    juce::int64 original = 0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> decoded;
};

TEST_P (Mp3Loops, DecodeHasTheOriginalLengthWithoutDelayOrPadding)
{
    const auto& c = GetParam();
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->sampleRate, c.rate);
    EXPECT_EQ ((int) reader->numChannels, c.channels);
    ASSERT_EQ (reader->lengthInSamples, original);

    // Aligned with the original: any delay left in would shift it by hundreds of samples.
    const auto source = testsupport::seamlessLoop (c.rate, original);
    double error = 0.0;
    for (int channel = 0; channel < c.channels; ++channel)
        for (juce::int64 frame = 0; frame < original; ++frame)
            error += std::pow (decoded.getSample (channel, (int) frame) - source (channel, frame), 2.0);

    EXPECT_LT (std::sqrt (error / (double) (original * c.channels)), 0.05);
}

TEST_P (Mp3Loops, ReadsAfterAnySeekEqualTheStraightDecode)
{
    juce::Random random (18);
    juce::AudioBuffer<float> read (2, 5000);

    for (int i = 0; i < 300; ++i)
    {
        const auto count = 1 + random.nextInt (5000);
        const auto from = (juce::int64) (random.nextDouble() * (double) (original - count));
        ASSERT_TRUE (reader->read (&read, 0, count, from, true, true)) << from;

        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < count; ++n)
                // MPEG-2 files differ by a float rounding step after a seek (libmpg123's own behaviour).
                ASSERT_NEAR (read.getSample (channel, n), decoded.getSample (juce::jmin (channel, GetParam().channels - 1), (int) from + n), 1.0e-6f)
                    << "read of " << count << " at " << from << ", frame " << n;
    }
}

// The framework's read() never asks a reader for more channels than it has, but
// readSamples is public: asked directly, a mono file fills every channel with its own.
TEST_P (Mp3Loops, ReadSamplesFillsEveryChannelAskedForFromTheFile)
{
    juce::AudioBuffer<float> read (2, 3000);
    for (const auto from : { (juce::int64) 0, original / 2, original - 3000 })
    {
        read.clear();
        ASSERT_TRUE (reader->readSamples (reinterpret_cast<int* const*> (read.getArrayOfWritePointers()), 2, 0, from, 3000)) << from;

        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < 3000; ++n)
                ASSERT_NEAR (read.getSample (channel, n), decoded.getSample (juce::jmin (channel, GetParam().channels - 1), (int) from + n), 1.0e-6f)
                    << "channel " << channel << " at " << from << ", frame " << n;
    }
}

// Three loops through the processor, as the straight decode looped: at the file's own rate
// frame for frame, and at 48 kHz as that loop converted.
TEST_P (Mp3Loops, PlaysAsTheStraightDecodeLoopedAtItsRateAndResampled)
{
    const auto& c = GetParam();
    processor.setNonRealtime (true);   // the test outruns the disk; frames are waited for

    for (const auto playbackRate : { c.rate, 48000.0 })
    {
        SCOPED_TRACE (playbackRate);
        processor.prepareToPlay (playbackRate, blockSize);
        ASSERT_EQ (probe.load (0, mp3), statustext::ready);
        playAtFullGain();

        const auto played = probe.stream (0)->length;
        const auto loop = playbackRate == c.rate ? decoded : testsupport::convertLoop (decoded, played, 0, (int) played);
        const auto start = (juce::int64) probe.player.position (0);
        const auto output = render ((int) played * 3);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* frames = loop.getReadPointer (juce::jmin (channel, loop.getNumChannels() - 1));

            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (channel, n), frames[(start + n) % played] / keyScale, 1.0e-5f)
                    << "channel " << channel << ", sample " << n;

            EXPECT_LE (largestStep (output, channel, false), largestStep (decoded, juce::jmin (channel, c.channels - 1), true) / keyScale + 1.0e-4f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (LameEncodings, Mp3Loops, ::testing::ValuesIn (mp3Cases),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
