#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/ParameterHelpers.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// A dense block of input must leave the host nearly all of its time.
constexpr double goalPercent = 5.0;

/** CPU time of this thread, the time Google Benchmark reports as CPU. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** A block of player input: notes on the engine's channel and the next, controllers
    (sustain among them), pitch bend and now and then an all-notes-off, spread evenly. */
juce::MidiBuffer playerInput (int numEvents)
{
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int i = 0; i < numEvents; ++i)
    {
        const auto channel = random.nextInt ({ 1, 3 });
        const auto note = random.nextInt ({ 36, 96 });
        const auto position = i * blockSize / std::max (1, numEvents);

        switch (i % 5)
        {
            case 0:  midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), position); break;
            case 1:  midi.addEvent (juce::MidiMessage::noteOff (channel, note), position); break;
            case 2:  midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextBool() ? 64 : 1, random.nextInt (128)), position); break;
            case 3:  midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), position); break;
            default: midi.addEvent (i % 100 == 4 ? juce::MidiMessage::allNotesOff (channel)
                                                 : juce::MidiMessage::noteOff (channel, note), position); break;
        }
    }

    return midi;
}

// One host block with the engine running in chord mode, both modulators on, root from
// MIDI on, and the given number of input events.
void processBlockWithInput (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    DrovaneV2Processor processor;
    auto& parameters = processor.parameters;

    testsupport::setPlain (parameters, "mode", 1.0f);
    testsupport::setPlain (parameters, "run", 1.0f);
    testsupport::setPlain (parameters, "tonicFromMidi", 1.0f);
    testsupport::setPlain (parameters, "movementMin", 0.1f);
    testsupport::setPlain (parameters, "movementMax", 0.5f);
    testsupport::setPlain (parameters, DrovaneV2Processor::lfoId (1, 0), 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = playerInput ((int) state.range (0));
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::AudioBuffer<float> buffer (0, blockSize);

    const auto cpuAtStart = threadCpuSeconds();

    for (auto _ : state)
    {
        // Refilling the host's buffer is a plain copy of a few kilobytes, small beside the block.
        midi.data.clearQuick();
        midi.data.addArray (input.data);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (midi.data.getRawDataPointer());
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.counters["blocks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);

    // CPU time per block as a share of the block's real-time length.
    const auto blockSeconds = (threadCpuSeconds() - cpuAtStart) / (double) state.iterations();
    state.counters["budget %"] = 100.0 * blockSeconds * sampleRate / blockSize;
    if (state.range (0) > 0)
        state.counters["goal %"] = goalPercent;
}
} // namespace

BENCHMARK (processBlockWithInput)->Arg (0)->Arg (1000);
