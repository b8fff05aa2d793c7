#pragma once

#include "generative/engine/PitchGrid.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace blocktest
{
/** One MIDI message at a block position, as bytes, so expectations read like the wire. */
struct Message
{
    std::vector<std::uint8_t> bytes;
    int position = 0;

    bool operator== (const Message& other) const { return bytes == other.bytes && position == other.position; }
    bool operator!= (const Message& other) const { return ! operator== (other); }
};

inline void PrintTo (const Message& message, std::ostream* os)
{
    *os << "{";
    for (auto byte : message.bytes)
        *os << " " << std::hex << (int) byte << std::dec;
    *os << " @" << message.position << " }";
}

inline Message channelMessage (int type, int channel, int data1, int data2, int position)
{
    return { { (std::uint8_t) (type | (channel - 1)), (std::uint8_t) data1, (std::uint8_t) data2 }, position };
}

inline Message noteOn (int channel, int note, int velocity, int position) { return channelMessage (0x90, channel, note, velocity, position); }
inline Message noteOff (int channel, int note, int position) { return channelMessage (0x80, channel, note, 0, position); }
inline Message controller (int channel, int number, int value, int position) { return channelMessage (0xB0, channel, number, value, position); }

inline std::uint64_t pitches (std::initializer_list<int> notes)
{
    std::uint64_t mask = 0;
    for (auto note : notes)
        mask |= std::uint64_t { 1 } << (note - drovanev2::gridLowNote);
    return mask;
}

inline juce::MidiBuffer toBuffer (const std::vector<Message>& messages)
{
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m.bytes.data(), (int) m.bytes.size(), m.position);
    return midi;
}

inline std::vector<Message> toMessages (const juce::MidiBuffer& midi)
{
    std::vector<Message> messages;
    for (const auto event : midi)
        messages.push_back ({ { event.data, event.data + event.numBytes }, event.samplePosition });
    return messages;
}

/** A processor prepared at 44.1 kHz behind a fake host transport. Modulators are off and
    velocities fixed at 100, so a test sees only the notes it sets up unless it asks for more. */
class ProcessorRig
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    ProcessorRig()
    {
        processor.setPlayHead (&playHead);

        for (int m = 0; m < DrovaneV2Processor::numModulators; ++m)
            set (DrovaneV2Processor::lfoId (m, 0), 0.0f);

        set ("velocityMin", 100.0f);
        set ("velocityMax", 100.0f);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const juce::String& id, float value) { testsupport::setPlain (processor.parameters, id, value); }

    void runManually()
    {
        set ("mode", 1.0f);
        set ("run", 1.0f);
    }

    /** One chord of exactly these notes that lasts the given seconds. */
    void playChord (int root, std::initializer_list<int> notes, float seconds = 60.0f)
    {
        processor.currentRoot.store (root);
        select (root, notes);
        set ("densityMin", (float) notes.size());
        set ("densityMax", (float) notes.size());
        set ("movementMin", seconds);
        set ("movementMax", seconds);
    }

    void select (int root, std::initializer_list<int> notes)
    {
        processor.rootMaps[(size_t) root].selected.store (pitches (notes));
        processor.rootMaps[(size_t) root].locked.store (0);
    }

    /** One host block: the input goes in, the output comes back; the transport moves on. */
    std::vector<Message> run (int numSamples, const std::vector<Message>& input = {}, bool bypassed = false)
    {
        auto midi = toBuffer (input);
        juce::AudioBuffer<float> buffer (0, numSamples);

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        playHead.advance (numSamples);
        return toMessages (midi);
    }

    /** Several blocks, with positions counted from the start of the first. */
    std::vector<Message> runFor (int totalSamples)
    {
        std::vector<Message> all;
        for (int start = 0; start < totalSamples; start += blockSize)
            for (auto m : run (blockSize))
                all.push_back ({ m.bytes, start + m.position });
        return all;
    }

    testsupport::FakePlayHead playHead;   // outlives the processor, which points to it
    DrovaneV2Processor processor;
};

class ProcessorFixture : public ::testing::Test,
                         public ProcessorRig
{
};
} // namespace blocktest
