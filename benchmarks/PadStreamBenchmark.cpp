#include "pads/engine/PadStream.h"
#include "tests/pads/SyntheticReader.h"

#include <benchmark/benchmark.h>

#include <ctime>

// Cost of one interpolated frame as the audio thread reads it: from the resident head,
// from a cache page, and a miss that finds the frame in no page. Each iteration reads a
// run of consecutive frames, as the render reads one key over a stretch at the file's
// own rate. Every figure is also given as a ratio to the same interpolation from a plain
// array measured in the same run ("x_memory"), which holds on a busy machine; a
// page read through a lease has a goal ("goal_ns").
namespace
{
constexpr juce::int64 page = PadStream::pageFrames;
constexpr juce::int64 fileFrames = 16 * page;
constexpr int runFrames = 256;   // the longest stretch the render mixes a key over
constexpr double pageReadGoalNs = 6.0;
constexpr float fraction = 0.37f;

double memoryNsPerFrame = 0.0;   // set by the baseline, which runs first

// CPU time of this thread alone: the stream's reader thread must not count.
double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
}

// Calls readRun (first frame) for runs that step through [first, first + count) and
// reports the time per frame.
template <typename ReadRun>
double readRuns (benchmark::State& state, juce::int64 first, juce::int64 count, ReadRun&& readRun)
{
    juce::int64 offset = 0;
    const auto start = threadCpuNs();

    for (auto _ : state)
    {
        readRun (first + offset);
        offset = offset + 2 * runFrames <= count ? offset + runFrames : 0;
    }

    const auto frames = (double) state.iterations() * runFrames;
    const auto nsPerFrame = (threadCpuNs() - start) / frames;

    state.SetItemsProcessed ((int64_t) frames);
    state.counters["ns_per_frame"] = nsPerFrame;

    if (memoryNsPerFrame > 0.0)
        state.counters["x_memory"] = nsPerFrame / memoryNsPerFrame;

    return nsPerFrame;
}

std::unique_ptr<PadStream> makeStream()
{
    return std::make_unique<PadStream> (juce::File(), std::make_unique<testsupport::SyntheticReader> (fileFrames));
}

// A stream with page 9 cached, the reader told to stay there.
std::unique_ptr<PadStream> makeStreamAtPage9()
{
    auto stream = makeStream();
    const auto first = 9 * page;
    stream->wantedPosition = first;

    std::array<float, 2> frame {};

    while (! stream->readFrame (first, 0.0f, frame.data()))
        juce::Thread::sleep (1);

    return stream;
}

// Each frame read on its own, pinning and unpinning a page every time.
void readEachFrame (benchmark::State& state, PadStream& stream, juce::int64 first, juce::int64 count)
{
    std::array<float, 2> frame {};

    readRuns (state, first, count, [&] (juce::int64 start)
    {
        for (int i = 0; i < runFrames; ++i)
        {
            benchmark::DoNotOptimize (stream.readFrame (start + i, fraction, frame.data()));
            benchmark::DoNotOptimize (frame);
        }
    });
}

void interpolateFromMemory (benchmark::State& state)
{
    juce::AudioBuffer<float> samples (2, (int) page + 1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i <= (int) page; ++i)
            samples.setSample (channel, i, testsupport::identifyingSample (channel, i));

    std::array<float, 2> frame {};

    memoryNsPerFrame = 0.0;
    memoryNsPerFrame = readRuns (state, 0, page, [&] (juce::int64 start)
    {
        for (int i = 0; i < runFrames; ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto* s = samples.getReadPointer (channel, (int) start + i);
                frame[(size_t) channel] = s[0] + (s[1] - s[0]) * fraction;
            }

            benchmark::DoNotOptimize (frame);
        }
    });
}

void readFrameFromHead (benchmark::State& state)
{
    auto stream = makeStream();
    readEachFrame (state, *stream, 0, PadStream::maxHeadFrames);
}

void readFrameFromPage (benchmark::State& state)
{
    auto stream = makeStreamAtPage9();
    readEachFrame (state, *stream, 9 * page, page);
}

// As the render reads: one lease per run, whose first frame pins the page and whose
// others come in one run from it.
void readRunFromPage (benchmark::State& state)
{
    auto stream = makeStreamAtPage9();
    std::array<float, 2> frame {};
    std::array<float, runFrames> left {}, right {};

    readRuns (state, 9 * page, page, [&] (juce::int64 start)
    {
        PadStream::PageLease lease (*stream);
        benchmark::DoNotOptimize (lease.readFrame (start, fraction, frame.data()));

        auto position = start + 1;
        benchmark::DoNotOptimize (lease.readRun (position, runFrames - 1, left.data(), right.data()));
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    });

    state.counters["goal_ns"] = pageReadGoalNs;
}

void readFrameMiss (benchmark::State& state)
{
    auto stream = makeStream();
    readEachFrame (state, *stream, 12 * page, page);
}
} // namespace

BENCHMARK (interpolateFromMemory);
BENCHMARK (readFrameFromHead);
BENCHMARK (readFrameFromPage);
BENCHMARK (readRunFromPage);
BENCHMARK (readFrameMiss);
