// The render tool's peak memory against the render's length: drovane-render itself, run
// once per length in a child process of its own (so one peak cannot hide another),
// pinned to one core. Reported per run: "peak_MB" (the child's peak resident memory),
// "peak_vs_1min" (against the one-minute run of the same kind; goal within 10 %),
// "goal_peak_MB" (150) and "x_realtime" (goal at least 200 for ten minutes of pads).
#include "tests/support/ChildProcess.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <map>
#include <sched.h>

namespace
{
constexpr const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double goalPeakMegabytes = 150.0;

// Two five-minute pads a render moves between, made once for all runs.
const testsupport::TemporaryAudioFolder& padFolder()
{
    static const testsupport::TemporaryAudioFolder folder;
    static const bool written = []
    {
        for (const auto* name : { "C.wav", "G.wav" })
        {
            const auto frequency = name[0] == 'C' ? 261.63 : 392.0;
            folder.write (name, { testsupport::AudioFileType::wav, 44100.0, 2, (juce::int64) (300 * 44100), 24,
                                  [frequency] (int, juce::int64 n) { return 0.5f * (float) std::sin (6.283185307179586 * frequency * (double) n / 44100.0); } });
        }
        return true;
    }();
    juce::ignoreUnused (written);
    return folder;
}

struct ChildRun
{
    bool ok = false;
    double seconds = 0.0;
    double peakMegabytes = 0.0;
};

// Runs the tool on one core and reads its own peak from wait4's accounting.
ChildRun runTool (const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { DROVANE_RENDER };
    command.insert (command.end(), arguments.begin(), arguments.end());
    const auto started = std::chrono::steady_clock::now();
    const auto exit = testsupport::runChild (command, []
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET ((size_t) sched_getcpu(), &one);
        sched_setaffinity (0, sizeof (one), &one);
        std::freopen ("/dev/null", "w", stdout);
    });
    ChildRun run;
    run.ok = WIFEXITED (exit.status) && WEXITSTATUS (exit.status) == 0;
    run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    run.peakMegabytes = (double) exit.usage.ru_maxrss / 1024.0;   // kilobytes on Linux
    return run;
}

void renderOfLength (benchmark::State& state, bool withNotes, double seconds, int sampleRate)
{
    static std::map<bool, double> oneMinutePeak;   // per kind, from its first (one-minute) run
    const auto& folder = padFolder();
    const auto output = folder.path ("render.wav");
    std::vector<std::string> arguments { "--pads", folder.folder().getFullPathName().toStdString(), "--keys", "C@0 G@30",
                                         "--length", juce::String (seconds).toStdString(),
                                         "--rate", std::to_string (sampleRate), "-o", output.getFullPathName().toStdString() };
    if (withNotes)
    {
        if (! juce::File (soundFont).existsAsFile())
        {
            state.SkipWithError ("no General MIDI SoundFont");
            return;
        }
        arguments.insert (arguments.end(), { "--soundfont", soundFont, "--seed", "7",
                                             "--midi", folder.path ("render.mid").getFullPathName().toStdString() });
    }

    ChildRun run;
    for (auto _ : state)
    {
        run = runTool (arguments);
        state.SetIterationTime (run.seconds);
        output.deleteFile();
        if (! run.ok)
            state.SkipWithError ("drovane-render failed");
    }
    if (! oneMinutePeak.count (withNotes))
        oneMinutePeak[withNotes] = run.peakMegabytes;
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["peak_vs_1min"] = run.peakMegabytes / oneMinutePeak[withNotes];
    state.counters["goal_peak_MB"] = goalPeakMegabytes;
    state.counters["x_realtime"] = seconds / run.seconds;
}
} // namespace

BENCHMARK_CAPTURE (renderOfLength, pads_1min_48k, false, 60.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, pads_10min_48k, false, 600.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, pads_60min_48k, false, 3600.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, pads_60min_384k, false, 3600.0, 384000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, mix_1min_48k, true, 60.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, mix_10min_48k, true, 600.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (renderOfLength, mix_60min_48k, true, 3600.0, 48000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
