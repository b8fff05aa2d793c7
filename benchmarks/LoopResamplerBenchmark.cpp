#include "pads/engine/LoopResampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// What converting a file costs its stream's reader thread (and the loader, for the head):
// one page of frames at 48 kHz converted from files at other rates, or transposed.
// "ns_per_frame" is the cost of one converted stereo frame, on one core.
namespace
{
constexpr double hostRate = 48000.0;
constexpr int pageFrames = 32769;

void convertPage (benchmark::State& state)
{
    const auto fileRate = (double) state.range (0);
    const auto semitones = (int) state.range (1);
    const auto sourceFrames = (juce::int64) (10.0 * fileRate);
    const auto convertedFrames = std::llround ((double) sourceFrames * hostRate / fileRate * std::exp2 (-semitones / 12.0));
    const LoopResampler resampler (sourceFrames, convertedFrames);

    const auto span = resampler.mostSourceFor (pageFrames);
    std::vector<float> left ((size_t) span), right ((size_t) span);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) std::sin (0.01 * (double) i);
        right[i] = (float) std::cos (0.013 * (double) i);
    }

    const float* source[] { left.data(), right.data() };
    std::vector<float> outLeft (pageFrames), outRight (pageFrames);
    juce::int64 start = 0;

    for (auto _ : state)
    {
        resampler.convert (source, start, pageFrames, outLeft.data(), outRight.data());
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        start = (start + 7 * pageFrames) % (convertedFrames - pageFrames);
    }

    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * pageFrames,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["table_kB"] = (double) resampler.getTableBytes() / 1024.0;
}
} // namespace

BENCHMARK (convertPage)
    ->ArgNames ({ "file_hz", "semitones" })
    ->Args ({ 44100, 0 })->Args ({ 8000, 0 })->Args ({ 96000, 0 })->Args ({ 384000, 0 })
    ->Args ({ 48000, 6 })->Args ({ 48000, -6 })
    ->Unit (benchmark::kMicrosecond);
