// DrovaneV2Processor's block processing: host transport, input routing around the
// engine's stretches, and what it publishes for the editor; audio thread.
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/processor/OrderedMidiOutput.h"
#include "generative/processor/ParameterIds.h"
#include "shared/JuceCompat.h"
#include "shared/MidiNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using drovanev2::ParameterIndex;

constexpr std::size_t inputCopyBytes = 65536;

// What the engine does when the host stops processing: a fade-in that is still rising
// while following the transport is only paused, so the next start continues it; a
// paused engine waits as it is; anything else starts afresh.
void settleEngine (drovanev2::GenerativeEngine& engine, bool transportMode, bool sampleRateChanged)
{
    if (! transportMode || sampleRateChanged)
        engine.requestRestart();
    else if (engine.isRunning() && engine.fadeInProgress())
        engine.requestSuspend();
    else if (! engine.isSuspended())
        engine.requestRestart();
}

using drovane::midi::allNotesOff;
using drovane::midi::allSoundOff;
using drovane::midi::sustainPedal;

/** The engine's emit callback: each message goes into the block's output. */
struct MidiOut
{
    OrderedMidiOutput& output;

    void operator() (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int position) const
    {
        const std::uint8_t bytes[] { status, data1, data2 };
        output.add (bytes, 3, position);
    }
};
} // namespace

//==============================================================================
void DrovaneV2Processor::prepareToPlay (double sampleRate, int)
{
    // The copy of each block's input and the output's scratch must never grow on the audio thread.
    inputCopy.ensureSize (inputCopyBytes);
    outputScratch.ensureSize (OrderedMidiOutput::scratchBytes);
    hostSampleRate = sampleRate;

    const auto rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    settleEngine (engine, isTransportMode(), ! drovane::exactlyEqual (rate, engine.getSampleRate()));
    engine.setSampleRate (rate);
    expectedPositionValid = false;
}

void DrovaneV2Processor::releaseResources()
{
    settleEngine (engine, isTransportMode(), false);
    expectedPositionValid = false;
    publishedRunning.store (false);
}

void DrovaneV2Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void DrovaneV2Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

bool DrovaneV2Processor::isTransportMode() const
{
    return parameterValues[(size_t) ParameterIndex::mode]->load() < 0.5f;
}

//==============================================================================
DrovaneV2Processor::HostPosition DrovaneV2Processor::readHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    HostPosition host;

    if (! position.hasValue())
        return host;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        host.tempo = *bpm;

    host.playing = position->getIsPlaying();

    if (const auto samples = position->getTimeInSamples(); samples.hasValue())
    {
        host.time = *samples;
        host.timeKnown = true;
    }

    return host;
}

//==============================================================================
void DrovaneV2Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    if (n <= 0)
        return;

    const auto host = readHostPosition (hostPosition.next (getPlayHead(), n, hostSampleRate));
    const auto transportMode = isTransportMode();
    followHostTransport (host, n, transportMode);

    BlockRun block;
    block.tempo = host.tempo;
    block.settings = settings();
    block.settings.bpm = host.tempo;
    block.numSamples = n;

    if (! bypassed)
    {
        // A block longer than ten seconds cannot be a live stream; the engine stops for it.
        const auto usable = hostSampleRate * 10.0 >= (double) n;
        block.run = usable && (transportMode ? host.playing : parameterValues[(size_t) ParameterIndex::run]->load() > 0.5f);
        block.followTransport = transportMode && usable;
    }

    // A copy of the whole buffer, byte for byte: copying event by event would drop events
    // placed before the block start, and would cost a search per event.
    inputCopy.data.clearQuick();
    inputCopy.data.addArray (midi.data);
    midi.clear();

    // Built in time order: the engine runs up to each input event, which goes out there.
    OrderedMidiOutput output (midi, outputScratch);
    runEngineTo (0, block, output);
    routeInput (output, block, bypassed);
    runEngineTo (n, block, output);

    publishForEditor();
}

void DrovaneV2Processor::followHostTransport (const HostPosition& host, int numSamples, bool transportMode)
{
    // A jump of more than 100 ms while the transport plays counts as a new start.
    if (host.timeKnown && host.playing && transportMode && expectedPositionValid)
    {
        const auto distance = std::abs ((double) expectedPosition - (double) host.time);
        if (distance > std::max (0.1 * hostSampleRate, 2.0))
            engine.requestRestart();
    }

    expectedPositionValid = false;
    if (host.timeKnown && host.playing && host.time <= std::numeric_limits<std::int64_t>::max() - numSamples)
    {
        expectedPosition = host.time + numSamples;
        expectedPositionValid = true;
    }

    if (resetRequest.exchange (false))
        engine.requestRestart();
}

void DrovaneV2Processor::runEngineTo (int position, BlockRun& block, OrderedMidiOutput& output)
{
    engine.process (position - block.enginePosition, block.enginePosition, block.settings, block.run,
                    MidiOut { output }, block.followTransport);
    block.enginePosition = position;
}

/** One incoming event, read the way the block processing needs it. Only complete
    three-byte messages carry data bytes; everything else is passed or dropped whole. */
struct DrovaneV2Processor::InputEvent
{
    explicit InputEvent (const juce::MidiMessageMetadata& event)
        : type (event.data[0] & 0xF0),
          channelIndex (event.data[0] & 0x0F),
          threeBytes (event.numBytes == 3)
    {
        if (! threeBytes)
            return;

        data1 = event.data[1];
        data2 = event.data[2];
        isNote = data1 < 128 && (type == 0x80 || type == 0x90);
        isNoteOn = isNote && type == 0x90 && data2 > 0;
        isNoteOff = isNote && ! isNoteOn;
    }

    bool isController (int number) const { return threeBytes && type == 0xB0 && data1 == number; }
    bool isPanic() const { return isController (allNotesOff) || isController (allSoundOff); }

    int type;
    int channelIndex;   // MIDI channel - 1
    bool threeBytes;
    int data1 = 0, data2 = 0;
    bool isNote = false, isNoteOn = false, isNoteOff = false;
};

/** The routing switches, read once per block. */
struct DrovaneV2Processor::Routing
{
    bool notePass, controllerPass, rootFromMidi, consume;
    int triggerChannel, triggerOctave;   // 0: any
};

DrovaneV2Processor::Routing DrovaneV2Processor::readRouting (bool bypassed) const
{
    const auto value = [this] (ParameterIndex id) { return parameterValues[(size_t) id]->load(); };
    const auto isOn = [&value] (ParameterIndex id) { return value (id) > 0.5f; };
    const auto choice = [&value] (ParameterIndex id) { return static_cast<int> (value (id)); };

    return { bypassed || isOn (ParameterIndex::passThrough),
             bypassed || isOn (ParameterIndex::ccPassThrough),
             ! bypassed && isOn (ParameterIndex::tonicFromMidi),
             isOn (ParameterIndex::consumeTonic),
             choice (ParameterIndex::tonicChannel),
             choice (ParameterIndex::tonicOctave) };
}

void DrovaneV2Processor::routeInput (OrderedMidiOutput& output, BlockRun& block, bool bypassed)
{
    const auto routing = readRouting (bypassed);

    for (const auto event : inputCopy)
        routeEvent (event, routing, block, output);
}

// The event runs the engine up to its position, then passes, is consumed as a root
// trigger, or is dropped.
void DrovaneV2Processor::routeEvent (const juce::MidiMessageMetadata& event, const Routing& routing,
                                     BlockRun& block, OrderedMidiOutput& output)
{
    const InputEvent in (event);
    const auto channel = in.channelIndex + 1;

    const auto trigger = in.isNoteOn && routing.rootFromMidi
                         && (routing.triggerChannel == 0 || routing.triggerChannel == channel)
                         && (routing.triggerOctave == 0 || in.data1 / 12 + 1 == routing.triggerOctave);

    const auto forced = mustPass (in);
    const auto pass = passesSwitches (in, routing, trigger);

    if (in.isPanic())
        consumedTriggers[(size_t) in.channelIndex].fill (0);

    if (! (forced || pass || trigger))
        return;

    const auto p = juce::jlimit (0, block.numSamples - 1, event.samplePosition);
    runEngineTo (p, block, output);

    if (trigger)
        followRootTrigger (in.data1 % 12, block);

    if (forced || pass)
        passToOutput (in, event, p, output);
}

bool DrovaneV2Processor::mustPass (const InputEvent& in) const
{
    // A note-off whose note-on reached the output, and a sustain release, must pass
    // whatever the switches say, or the instrument behind would hang.
    if (! in.threeBytes || in.data1 >= 128)
        return false;

    return in.isNoteOff ? engine.isPlayerHolding (in.channelIndex + 1, in.data1)
                        : in.isController (sustainPedal) && in.data2 < 64;
}

bool DrovaneV2Processor::passesSwitches (const InputEvent& in, const Routing& routing, bool trigger)
{
    const auto pass = in.type == 0xB0 ? routing.controllerPass : routing.notePass;

    if (! in.isNote)
        return pass;

    // A consumed trigger's note-off is consumed with it.
    auto& consumed = consumedTriggers[(size_t) in.channelIndex][(size_t) in.data1];

    if (trigger && (! pass || routing.consume))
    {
        drovanev2::countUp (consumed);
        return false;
    }

    if (in.isNoteOff && consumed > 0)
    {
        drovanev2::countDown (consumed);
        return false;
    }

    return pass;
}

void DrovaneV2Processor::followRootTrigger (int root, BlockRun& block)
{
    if (currentRoot.exchange (root) != root)
    {
        block.settings = settings();
        block.settings.bpm = block.tempo;
    }
}

void DrovaneV2Processor::passToOutput (const InputEvent& in, const juce::MidiMessageMetadata& event, int position,
                                       OrderedMidiOutput& output)
{
    const auto channel = in.channelIndex + 1;
    const MidiOut emit { output };

    if (in.isNoteOn)
        engine.playerNoteOn (channel, in.data1, position, emit);
    else if (in.isNoteOff)
        engine.playerNoteOff (channel, in.data1);
    else if (in.isPanic())
        engine.playerPanic (channel, position, emit);

    output.add (event.data, event.numBytes, position);
}

void DrovaneV2Processor::publishForEditor()
{
    publishedRunning.store (engine.isRunning());

    for (size_t m = 0; m < publishedModulatorValues.size(); ++m)
        publishedModulatorValues[m].store (engine.modulatorState ((int) m).lastSent);

    const auto& slots = engine.noteSlots();
    for (size_t i = 0; i < publishedVelocities.size(); ++i)
        publishedVelocities[i].store (slots[i].note >= 0 ? slots[i].velocity : 0);
}
