// The render tool's pad bed: ten minutes at 48 kHz from five-minute 44.1 kHz sine
// files, non-realtime, reported as a multiple of real time ("x_realtime").
#include "tools/render/Renders.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double renderSeconds = 600.0;

void padBedTenMinutes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    testsupport::TemporaryAudioFolder folder;
    Options options;
    for (const auto key : { 0, 7 })
    {
        // Keys 0 and 7 give sines at 220 Hz and 220 × 2^(7/12) ≈ 329.6 Hz. Each is written as 300
        // s of 24-bit stereo at 44.1 kHz and stored under padFiles[key].
        const auto frequency = 220.0 * std::pow (2.0, key / 12.0);
        options.padFiles[(size_t) key] = folder.write (juce::String (key) + ".wav",
            { testsupport::AudioFileType::wav, 44100.0, 2, (juce::int64) (300 * 44100), 24,
              [frequency] (int, juce::int64 n) { return 0.5f * (float) std::sin (6.283185307179586 * frequency * (double) n / 44100.0); } });
    }
    juce::String error;
    // The sequence plays C from 0 s and G from 300 s, which matches the two files written above.
    options.keys = *parseKeySequence ("C@0 G@300", error);
    options.lengthSeconds = renderSeconds;

    for (auto _ : state)
    {
        float sum = 0.0f;
        // The callback reads one sample per block and returns true to keep the render going; a
        // failed render marks the benchmark as skipped with its error.
        if (! renderPadBed (options, [&sum] (const juce::AudioBuffer<float>& block, juce::int64) { sum += block.getSample (0, 0); return true; }, error))
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (sum);
    }
    state.counters["x_realtime"] = benchmark::Counter (renderSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

// Three fixed iterations on wall-clock time, so x_realtime is 600 s × 3 over the elapsed seconds.
BENCHMARK (padBedTenMinutes)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);
