/*
 * Times a DrovaneProcessor from loadFile until slot 0 reports ready, for WAV, FLAC and MP3 files
 * of ten seconds and of one hour. Test files are written into one shared temporary folder and
 * cached by kind and length, so each file is made once per process and reused by later
 * registrations. The MP3 is encoded from the cached WAV of the same length.
 */
#include "pads/processor/DrovaneProcessor.h"
#include "tests/pads/LameFiles.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <map>
#include <thread>

// Time from loadFile to "Ready": only the opening of a file is decoded, so an
// hour-long file should load about as fast as a ten-second one.
namespace
{
using testsupport::AudioFileType;

// MP3 is encoded by LAME from the WAV of the same length.
enum class Kind { wav, flac, mp3 };

const testsupport::TemporaryAudioFolder& benchmarkFolder()
{
    static const testsupport::TemporaryAudioFolder folder;
    return folder;
}

juce::File benchmarkFile (Kind kind, int seconds)
{
    // A default-constructed File marks an entry that has not been made yet.
    static std::map<std::pair<Kind, int>, juce::File> files;

    auto& file = files[{ kind, seconds }];
    if (file == juce::File())
    {
        if (kind == Kind::mp3)
            return file = testsupport::encodeMp3 (benchmarkFile (Kind::wav, seconds), "-b 192");

        testsupport::TestAudio audio;
        audio.type = kind == Kind::wav ? AudioFileType::wav : AudioFileType::flac;
        audio.sampleRate = 48000.0;
        audio.channels = 2;
        audio.frames = (juce::int64) seconds * 48000;
        audio.bitsPerSample = 16;
        file = benchmarkFolder().write (juce::String (seconds) + "s" + (kind == Kind::wav ? ".wav" : ".flac"), audio);
    }

    return file;
}

void loadToReady (benchmark::State& state, Kind kind, int seconds)
{
    const auto file = benchmarkFile (kind, seconds);
    if (! file.existsAsFile())
    {
        state.SkipWithError ("no file to load (MP3 needs lame on PATH)");
        return;
    }

    // The framework and processor are built only after the file check, and they live across all
    // iterations, so each iteration reloads slot 0 on the same processor.
    juce::ScopedJuceInitialiser_GUI framework;
    DrovaneProcessor processor;

    for (auto _ : state)
    {
        processor.loadFile (0, file);

        // Spins with yields until the state reaches ready; with UseRealTime the wall-clock time
        // includes work done off this thread.
        while (processor.getLoadState (0) != LoadState::ready)
            std::this_thread::yield();
    }
}
} // namespace

BENCHMARK_CAPTURE (loadToReady, wav_10s, Kind::wav, 10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, wav_1h, Kind::wav, 3600)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, flac_10s, Kind::flac, 10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, flac_1h, Kind::flac, 3600)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, mp3_10s, Kind::mp3, 10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, mp3_1h, Kind::mp3, 3600)->Unit (benchmark::kMillisecond)->UseRealTime();
