/*
 * Measures how fast the generative engine runs a busy, fixed configuration. busySettings builds
 * one seeded Settings with each modulator enabled. engineMinute then drives a freshly constructed
 * engine through a minute of blocks per iteration and counts each emitted message through the emit
 * callback. The four registrations cover chord movement and sync, each on and off.
 */
#include "generative/engine/GenerativeEngine.h"

#include <benchmark/benchmark.h>

// The note engine over one minute of engine time at 48 kHz in 64-sample blocks, called
// as the block processing calls it (a zero-sample call, then the block). The counter
// "xRealTime" is seconds of engine time per second of computing.
namespace
{
using drovanev2::Settings;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double secondsPerRun = 60.0;

Settings busySettings (bool chords, bool sync)
{
    Settings s;
    s.seed = 42;
    s.chordMovement = chords;
    s.sync = sync;
    // In chord mode the density is pinned at 8; otherwise it ranges from 4 to 8.
    s.densityMin = chords ? 8 : 4;
    s.densityMax = 8;
    s.movementMin = 0.5;
    s.movementMax = 3.0;
    s.spaceMin = 0.0;
    s.spaceMax = 1.0;
    s.jumpBias = 0.5;
    s.fadeIn = 5.0;
    s.selected = drovanev2::scaleMask (2, 36, 95, drovanev2::majorPentatonic);
    // locked keeps only the bits of selected that also lie in the mask 0x10001, which are bits 0
    // and 16.
    s.locked = s.selected & 0x10001;

    constexpr int controllers[] = { 11, 1, 74, 71 };
    // controllers has four entries, so this loop needs s.modulators to hold at most four; each
    // modulator gets its own CC and the same value, wait and glide ranges.
    for (size_t m = 0; m < s.modulators.size(); ++m)
    {
        auto& modulator = s.modulators[m];
        modulator.enabled = true;
        modulator.cc = controllers[m];
        modulator.valueMin = 10;
        modulator.valueMax = 120;
        modulator.waitMin = 0.0f;
        modulator.waitMax = 0.1f;
        modulator.glideMin = 0.0f;
        modulator.glideMax = 0.2f;
    }

    return s;
}

void engineMinute (benchmark::State& state, bool chords, bool sync)
{
    const auto settings = busySettings (chords, sync);
    // 60 × 48000 / 64 gives 45000 blocks, and each block is issued as two process calls.
    const auto blocks = (int) (secondsPerRun * sampleRate / blockSize);
    long messages = 0;
    // messages accumulates over all iterations, which is why messagesPerMinute divides it by the
    // iteration count.
    const auto emit = [&messages] (std::uint8_t, std::uint8_t, std::uint8_t, int) { ++messages; };

    for (auto _ : state)
    {
        // A new engine each iteration makes every run start from construction instead of
        // continuing the previous run's state.
        drovanev2::GenerativeEngine engine;
        engine.setSampleRate (sampleRate);

        for (int b = 0; b < blocks; ++b)
        {
            engine.process (0, 0, settings, true, emit, false);
            engine.process (blockSize, 0, settings, true, emit, false);
        }

        benchmark::DoNotOptimize (messages);
    }

    // kIsRate divides by the elapsed time, so 60 seconds per iteration over the measured seconds
    // gives engine seconds per second of computing.
    state.counters["xRealTime"] = benchmark::Counter (secondsPerRun * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["messagesPerMinute"] = (double) messages / (double) state.iterations();
}
} // namespace

BENCHMARK_CAPTURE (engineMinute, chords8, true, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineMinute, chords8Sync, true, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineMinute, voices8, false, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineMinute, voices8Sync, false, true)->Unit (benchmark::kMillisecond);

