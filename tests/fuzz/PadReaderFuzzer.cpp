#include "tests/fuzz/PadFileFuzzing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

// Feeds arbitrary bytes to the pad readers as the loader and the stream use them: the
// reader the content calls for, read straight through in odd blocks, then read again
// after seeks round the loop point. A reader that fails is never used again: the next
// read opens the file anew. Every read that succeeds gives the frames the straight
// read gave there.
namespace
{
// Enough to cross every format's internal blocks and pages several times.
constexpr juce::int64 mostFramesRead = 1 << 17;
constexpr std::array<int, 6> oddBlocks { 1, 3, 509, 4093, 17, 8191 };

// Samples equal, up to what libmpg123 differs by after a seek: its filter banks carry
// rounding-level history (about -95 dB) across damage it resyncs past. Garbage after a
// seek differs by far more than -60 dB.
bool same (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    return a == b || std::abs (a - b) <= 1.0e-3f * std::max (1.0f, std::abs (b));
}

struct StraightRead
{
    juce::AudioBuffer<float> frames;
    juce::int64 good = 0;   // frames before the first failed block
};

StraightRead readStraight (juce::AudioFormatReader& reader)
{
    StraightRead read;
    const auto end = std::min (reader.lengthInSamples, mostFramesRead);
    read.frames.setSize (2, (int) end);
    read.frames.clear();

    for (size_t block = 0; read.good < end; ++block)
    {
        const auto count = (int) std::min ((juce::int64) oddBlocks[block % oddBlocks.size()], end - read.good);
        if (! reader.read (&read.frames, (int) read.good, count, read.good, true, true))
            break;
        read.good += count;
    }

    return read;
}

// One read after a seek, on a reader that has not failed yet; reset when it fails.
void readAfterSeek (std::unique_ptr<juce::AudioFormatReader>& reader, const juce::File& file,
                    const StraightRead& straight, juce::int64 from, int count)
{
    if (reader == nullptr)
        reader = fuzzing::openAsTheLoaderDoes (file);
    if (reader == nullptr || from < 0 || count <= 0 || from + count > reader->lengthInSamples)
        return;

    juce::AudioBuffer<float> frames (2, count);
    if (! reader->read (&frames, 0, count, from, true, true))
    {
        reader.reset();
        return;
    }

    for (int n = 0; n < count && from + n < straight.good; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto afterSeek = frames.getSample (channel, n);
            const auto straightOn = straight.frames.getSample (channel, (int) (from + n));

            if (! same (afterSeek, straightOn))
            {
                std::fprintf (stderr, "frame %lld, channel %d: %g read from %lld, %g read straight\n",
                              (long long) (from + n), channel, (double) afterSeek, (long long) from, (double) straightOn);
                fuzzing::failPadFile ("a read after a seek differs from the straight read");
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzing::padFileHolding (data, size);
    auto straightReader = fuzzing::openAsTheLoaderDoes (file);
    if (straightReader == nullptr)
        return 0;

    const auto length = straightReader->lengthInSamples;
    const auto straight = readStraight (*straightReader);
    straightReader.reset();

    // The loop's end and its start, as the stream reads them when it wraps; a single frame
    // at each end; a run from the middle.
    const auto tail = (int) std::min (length, (juce::int64) 1500);
    std::unique_ptr<juce::AudioFormatReader> reader;
    readAfterSeek (reader, file, straight, length - tail, tail);
    readAfterSeek (reader, file, straight, 0, tail);
    readAfterSeek (reader, file, straight, length - 1, 1);
    readAfterSeek (reader, file, straight, 0, 1);
    readAfterSeek (reader, file, straight, length / 2, (int) std::min (length - length / 2, (juce::int64) 777));
    readAfterSeek (reader, file, straight, length - tail / 2, tail / 2);
    return 0;
}
