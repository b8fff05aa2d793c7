#include "pads/processor/DrovaneProcessor.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <map>
#include <thread>

// Time from loadFile to "Ready": only the opening of a file is decoded, so an
// hour-long file should load about as fast as a ten-second one.
namespace
{
using testsupport::AudioFileType;

const juce::File& benchmarkFile (AudioFileType type, int seconds)
{
    static const testsupport::TemporaryAudioFolder folder;
    static std::map<std::pair<AudioFileType, int>, juce::File> files;

    auto& file = files[{ type, seconds }];
    if (file == juce::File())
    {
        testsupport::TestAudio audio;
        audio.type = type;
        audio.sampleRate = 48000.0;
        audio.channels = 2;
        audio.frames = (juce::int64) seconds * 48000;
        audio.bitsPerSample = 16;
        file = folder.write (juce::String (seconds) + "s" + (type == AudioFileType::wav ? ".wav" : ".flac"), audio);
    }

    return file;
}

void loadToReady (benchmark::State& state, AudioFileType type, int seconds)
{
    const auto& file = benchmarkFile (type, seconds);

    juce::ScopedJuceInitialiser_GUI framework;
    DrovaneProcessor processor;

    for (auto _ : state)
    {
        processor.loadFile (0, file);

        while (processor.getLoadState (0) != LoadState::ready)
            std::this_thread::yield();
    }
}
} // namespace

BENCHMARK_CAPTURE (loadToReady, wav_10s, AudioFileType::wav, 10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, wav_1h, AudioFileType::wav, 3600)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, flac_10s, AudioFileType::flac, 10)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (loadToReady, flac_1h, AudioFileType::flac, 3600)->Unit (benchmark::kMillisecond)->UseRealTime();
