#include "tests/pads/ProcessorProbe.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <map>

// Cost of Velloran's render at 48 kHz stereo from 48 kHz files, beside a baseline that
// does the same reading, wrap and mix from a buffer held in memory. The files fit in a
// stream's resident head, so both read from memory and the difference is the render's
// own work: gains, fades, dropout bookkeeping, meters. A 44.1 kHz file, converted by its
// stream before the render reads it, costs the render what a 48 kHz one does
// ("x_same_rate"). Each render is timed in turns with what it is compared with, block
// for block, and given as a ratio to it ("x_baseline"), which holds on a busy machine,
// next to its goal ("goal_x").
namespace
{
constexpr double hostRate = 48000.0;
constexpr double convertedFileRate = 44100.0;
constexpr int blockSize = 512;
constexpr double fileSeconds = 2.5;
constexpr float keyScale = 3.4641016f;

testsupport::TestAudio padFile (int key, double fileRate)
{
    testsupport::TestAudio audio;
    audio.sampleRate = fileRate;
    audio.frames = (juce::int64) (fileSeconds * fileRate);
    audio.sample = [key, fileRate] (int channel, juce::int64 frame)
    {
        const auto hz = 110.0 * std::pow (2.0, key / 12.0) * (channel == 0 ? 1.0 : 1.01);
        return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * (double) frame / fileRate));
    };
    return audio;
}

const juce::File& benchmarkFile (int key, double fileRate)
{
    static const testsupport::TemporaryAudioFolder folder;
    static std::map<std::pair<int, double>, juce::File> files;

    auto& file = files[{ key, fileRate }];
    if (file == juce::File())
        file = folder.write ("pad" + juce::String (key) + "-" + juce::String ((int) fileRate) + ".wav", padFile (key, fileRate));

    return file;
}

// CPU time of this thread alone: the streams' reader threads and the loader must not count.
double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
}

/** Renders a block with each of two renders in turn, block for block, so that a busy
    machine weighs on both alike, and reports the first's cost as a ratio to the second's
    ("ratioName") next to its goal ("goal_x"), and the first's speed ("realtime": seconds
    of audio rendered per second). */
template <typename Render, typename Reference>
void timeInTurns (benchmark::State& state, Render&& render, Reference&& reference, const char* ratioName, double goal)
{
    auto renderNs = 0.0, referenceNs = 0.0;

    for (auto _ : state)
    {
        const auto start = threadCpuNs();
        render();
        const auto between = threadCpuNs();
        reference();
        renderNs += between - start;
        referenceNs += threadCpuNs() - between;
    }

    const auto seconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realtime"] = seconds / (renderNs * 1.0e-9);
    state.counters[ratioName] = renderNs / referenceNs;
    state.counters["goal_x"] = goal;
}

/** A processor with the given keys loaded, playing key 0 with the master fully open. */
struct PlayingProcessor
{
    explicit PlayingProcessor (int keys, double fileRate = hostRate)
    {
        processor.prepareToPlay (hostRate, blockSize);
        for (int key = 0; key < keys; ++key)
            probe.load (key, benchmarkFile (key, fileRate));

        testsupport::setPlain (processor.parameters, "volume", 1.0f);
        testsupport::setPlain (processor.parameters, "fade", 0.1f);
        testsupport::setPlain (processor.parameters, "crossfade", 0.5f);
        processor.setPlaying (true);

        for (int done = 0; done < (int) hostRate; done += blockSize)
            process();
    }

    void process()
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    juce::ScopedJuceInitialiser_GUI framework;
    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

/** The baseline: the same files fully resident, interpolated, wrapped and mixed, as a
    render that reads each file at its own rate would (here a step of one frame). */
struct InMemoryMix
{
    explicit InMemoryMix (int keys) : position ((size_t) keys, 0.0), gain (1.0f / (float) keys)
    {
        for (int key = 0; key < keys; ++key)
        {
            const auto audio = padFile (key, hostRate);
            auto& file = files.emplace_back (2, (int) audio.frames + 1);
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame <= (int) audio.frames; ++frame)
                    file.setSample (channel, frame, audio.sample (channel, frame % audio.frames));
        }
    }

    void process()
    {
        constexpr auto step = 1.0;
        const auto length = (double) files[0].getNumSamples() - 1.0;
        output.clear();

        for (int n = 0; n < blockSize; ++n)
        {
            for (size_t key = 0; key < files.size(); ++key)
            {
                auto& p = position[key];
                const auto frame = (int) p;
                const auto fraction = (float) (p - frame);

                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto* s = files[key].getReadPointer (channel, frame);
                    output.addSample (channel, n, (s[0] + (s[1] - s[0]) * fraction) * gain / keyScale);
                }

                p += step;
                if (p >= length)
                    p = p < 2.0 * length ? p - length : std::fmod (p, length);
            }
        }

        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    std::vector<juce::AudioBuffer<float>> files;
    std::vector<double> position;
    const float gain;
    juce::AudioBuffer<float> output { 2, blockSize };
};

void renderOneKey (benchmark::State& state)
{
    PlayingProcessor playing (1);
    InMemoryMix baseline (1);
    timeInTurns (state, [&] { playing.process(); }, [&] { baseline.process(); }, "x_baseline", 1.1);
}

// A key whose file is converted by its stream costs the render what a same-rate key does.
void renderOneConvertedKey (benchmark::State& state)
{
    PlayingProcessor converted (1, convertedFileRate), sameRate (1);
    timeInTurns (state, [&] { converted.process(); }, [&] { sameRate.process(); }, "x_same_rate", 1.5);
}

// A key without a file, filled from the file a tone below by its own stream, costs the
// render what a key with its own file does.
void renderOneFilledKey (benchmark::State& state)
{
    PlayingProcessor filled (1), own (1);
    if (! ProcessorProbe::waitFor ([&] { return filled.processor.getFill (2).has_value(); }))
    {
        state.SkipWithError ("key D was not filled");
        return;
    }

    filled.processor.requestKey (2);
    for (int done = 0; done < (int) hostRate; done += blockSize)   // past the crossfade from C
        filled.process();

    timeInTurns (state, [&] { filled.process(); }, [&] { own.process(); }, "x_same_rate", 1.5);
}

// Crossfades of 15 s back and forth between two keys: both sound, with a sine and a
// cosine per sample.
void renderTwoKeysCrossfading (benchmark::State& state)
{
    PlayingProcessor playing (2);
    InMemoryMix baseline (2);
    testsupport::setPlain (playing.processor.parameters, "crossfade", 15.0f);
    auto key = 1;
    playing.processor.requestKey (key);

    const auto render = [&]
    {
        playing.process();

        if (playing.probe.player.crossfadeSamplesDone() == playing.probe.player.crossfadeSamples())
            playing.processor.requestKey (key = 1 - key);
    };

    timeInTurns (state, render, [&] { baseline.process(); }, "x_baseline", 1.5);
}

// All twelve keys held audible at once, the most the render ever reads per sample.
void renderTwelveKeys (benchmark::State& state)
{
    PlayingProcessor playing (DrovaneProcessor::numKeys);
    InMemoryMix baseline (DrovaneProcessor::numKeys);
    playing.probe.padGain.fill (0.5f);
    timeInTurns (state, [&] { playing.process(); }, [&] { baseline.process(); }, "x_baseline", 1.2);
}
} // namespace

BENCHMARK (renderOneKey);
BENCHMARK (renderOneConvertedKey);
BENCHMARK (renderOneFilledKey);
BENCHMARK (renderTwoKeysCrossfading);
BENCHMARK (renderTwelveKeys);
