#include "pads/engine/PadStream.h"
#include "tests/pads/SyntheticReader.h"

#include <benchmark/benchmark.h>

// Cost of one interpolated frame as the audio thread reads it: from the resident head,
// from a cache page, and a miss that finds the frame in no page.
namespace
{
constexpr juce::int64 page = PadStream::pageFrames;
constexpr juce::int64 fileFrames = 16 * page;

std::unique_ptr<PadStream> makeStream()
{
    return std::make_unique<PadStream> (juce::File(), std::make_unique<testsupport::SyntheticReader> (fileFrames));
}

// Reads consecutive frames of [first, first + count), as playback at the file's own rate does.
void readFrames (benchmark::State& state, PadStream& stream, juce::int64 first, juce::int64 count)
{
    std::array<float, 2> frame {};
    juce::int64 offset = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (stream.readFrame (first + offset, 0.37f, frame.data()));
        benchmark::DoNotOptimize (frame);
        offset = offset + 1 < count ? offset + 1 : 0;
    }

    state.SetItemsProcessed (state.iterations());
}

void readFrameFromHead (benchmark::State& state)
{
    auto stream = makeStream();
    readFrames (state, *stream, 0, PadStream::maxHeadFrames);
}

void readFrameFromPage (benchmark::State& state)
{
    auto stream = makeStream();
    const auto first = 9 * page;
    stream->wantedPosition = first;

    std::array<float, 2> frame {};

    while (! stream->readFrame (first, 0.0f, frame.data()))
        juce::Thread::sleep (1);

    readFrames (state, *stream, first, page);
}

void readFrameMiss (benchmark::State& state)
{
    auto stream = makeStream();
    readFrames (state, *stream, 12 * page, page);
}
} // namespace

BENCHMARK (readFrameFromHead);
BENCHMARK (readFrameFromPage);
BENCHMARK (readFrameMiss);
