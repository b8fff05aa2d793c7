#include "pads/engine/LoopResampler.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

// What converting a file costs its stream's reader thread (and the loader, for the head):
// one page of frames converted from files at other rates, or transposed, beside libsoxr's
// high-quality setting converting the same signal at the same ratio, on one thread, page
// for page in turns so that a busy machine weighs on both alike.
// "ns_per_frame": one converted stereo frame, on one core; "soxr_ns_per_frame": libsoxr's;
// "x_soxr": the first as a ratio to the second.
namespace
{
constexpr int pageFrames = 32769;

double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
}

// A stereo signal with content across the band, long enough for the spans of many pages.
std::vector<float> signal (size_t frames, double step)
{
    std::vector<float> samples (frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = (float) (0.5 * std::sin (step * (double) i) + 0.3 * std::sin (2.9 * (double) i));
    return samples;
}

// libsoxr converting one endless stereo stream at the ratio, in pages of the same output length.
struct SoxrPeer
{
    SoxrPeer (double ratio, const std::vector<float>& left, const std::vector<float>& right)
        : input (left.size() * 2), inputFrames (left.size())
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            input[2 * i] = left[i];
            input[2 * i + 1] = right[i];
        }

        const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const auto quality = soxr_quality_spec (SOXR_HQ, 0);
        const auto runtime = soxr_runtime_spec (1);
        soxr_error_t error = nullptr;
        converter.reset (soxr_create (ratio, 1.0, 2, &error, &io, &quality, &runtime));
        output.resize ((size_t) pageFrames * 2);
    }

    // Frames made by feeding it until a page is full.
    size_t convertPage()
    {
        size_t made = 0;

        while (made < (size_t) pageFrames)
        {
            const auto chunk = std::min ((size_t) 4096, inputFrames - at);
            size_t used = 0, done = 0;
            soxr_process (converter.get(), input.data() + 2 * at, chunk, &used, output.data() + 2 * made,
                          (size_t) pageFrames - made, &done);
            at = (at + used) % inputFrames;
            made += done;
        }

        return made;
    }

    struct Deleter { void operator() (soxr_t s) const { soxr_delete (s); } };

    std::vector<float> input, output;
    size_t inputFrames, at = 0;
    std::unique_ptr<std::remove_pointer_t<soxr_t>, Deleter> converter;
};

void convertPage (benchmark::State& state)
{
    const auto fileRate = (double) state.range (0);
    const auto hostRate = (double) state.range (1);
    const auto semitones = (int) state.range (2);
    const auto sourceFrames = (juce::int64) (10.0 * fileRate);
    const auto convertedFrames = std::llround ((double) sourceFrames * hostRate / fileRate * std::exp2 (-semitones / 12.0));
    const LoopResampler resampler (sourceFrames, convertedFrames);

    const auto span = (size_t) resampler.mostSourceFor (pageFrames);
    const auto left = signal (span, 0.01), right = signal (span, 0.013);
    const float* source[] { left.data(), right.data() };
    std::vector<float> outLeft (pageFrames), outRight (pageFrames);
    SoxrPeer peer ((double) sourceFrames / (double) convertedFrames, left, right);
    juce::int64 start = 0;
    auto ownNs = 0.0, peerNs = 0.0;
    auto peerFrames = 0.0;

    for (auto _ : state)
    {
        const auto begin = threadCpuNs();
        resampler.convert (source, start, pageFrames, outLeft.data(), outRight.data());
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        const auto between = threadCpuNs();
        peerFrames += (double) peer.convertPage();
        benchmark::DoNotOptimize (peer.output.data());
        ownNs += between - begin;
        peerNs += threadCpuNs() - between;
        start = (start + 7 * pageFrames) % (convertedFrames - pageFrames);
    }

    const auto ownPerFrame = ownNs / ((double) state.iterations() * pageFrames);
    const auto peerPerFrame = peerNs / peerFrames;
    state.counters["ns_per_frame"] = ownPerFrame;
    state.counters["soxr_ns_per_frame"] = peerPerFrame;
    state.counters["x_soxr"] = ownPerFrame / peerPerFrame;
    state.counters["table_kB"] = (double) resampler.getTableBytes() / 1024.0;
}
} // namespace

BENCHMARK (convertPage)
    ->ArgNames ({ "file_hz", "host_hz", "semitones" })
    ->Args ({ 44100, 48000, 0 })->Args ({ 48000, 44100, 0 })->Args ({ 96000, 48000, 0 })
    ->Args ({ 192000, 44100, 0 })->Args ({ 22050, 48000, 0 })->Args ({ 8000, 48000, 0 })
    ->Args ({ 384000, 48000, 0 })
    ->Args ({ 48000, 48000, 1 })->Args ({ 48000, 48000, -1 })->Args ({ 48000, 48000, 6 })->Args ({ 48000, 48000, -6 })
    ->Unit (benchmark::kMicrosecond);
