/*
 * Checks that OrderedMidiOutput, which adds events to a MidiBuffer using a separate scratch
 * buffer, leaves that buffer byte for byte as plain MidiBuffer::addEvent calls would. Each case
 * first puts the same events into both buffers, then adds events to the expected buffer directly
 * and to the actual one through OrderedMidiOutput. The cases cover ties, events earlier than ones
 * already added, events after existing content, bytes past a message's end, and a message starting
 * with a data byte.
 */
#include "generative/processor/OrderedMidiOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Event
{
    std::vector<std::uint8_t> bytes;
    int position;
};

struct Case
{
    const char* what;
    std::vector<Event> before;   // already in the buffer
    std::vector<Event> added;
};

// Compares the raw storage, so timestamps, sizes, bytes and order must all match.
std::vector<std::uint8_t> bytesOf (const juce::MidiBuffer& midi)
{
    return { midi.data.begin(), midi.data.end() };
}
} // namespace

// Whatever comes in, the buffer ends byte for byte as MidiBuffer::addEvent leaves it.
TEST (OrderedMidiOutput, LeavesTheBufferAsAddEventDoes)
{
    const Case cases[] = {
        { "time order with ties", {},
          { { { 0x90, 60, 90 }, 0 }, { { 0xB0, 1, 5 }, 0 }, { { 0x80, 60, 0 }, 5 }, { { 0x90, 62, 90 }, 5 }, { { 0xE0, 0, 64 }, 9 } } },
        { "earlier events after later ones", {},
          { { { 0x90, 60, 90 }, 5 }, { { 0x90, 61, 90 }, 9 }, { { 0x90, 62, 90 }, 3 }, { { 0x90, 63, 90 }, 9 }, { { 0x90, 64, 90 }, 5 } } },
        { "after what the buffer held", { { { 0x90, 60, 90 }, 4 }, { { 0x90, 61, 90 }, 8 } },
          { { { 0x80, 60, 0 }, 6 }, { { 0x80, 61, 0 }, 8 }, { { 0xB0, 7, 100 }, 10 } } },
        { "bytes past a message's end", {},
          { { { 0xF0, 0x7E, 0x01, 0xF7, 0x00, 0x00 }, 1 }, { { 0xC0, 5, 0 }, 2 }, { { 0xFF, 0x2F, 0x00, 0x12 }, 3 } } },
        { "a message without a status byte", {},
          { { { 0x90, 60, 90 }, 1 }, { { 0x40, 0x10 }, 2 }, { { 0x80, 60, 0 }, 3 } } },
        { "earlier events after shorter and longer messages", {},
          { { { 0x90, 60, 90 }, 1 }, { { 0xC0, 5 }, 6 }, { { 0x90, 61, 90 }, 4 },
            { { 0xF0, 0x7E, 0x01, 0xF7 }, 9 }, { { 0x80, 60, 0 }, 8 } } },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer expected, actual, scratch;
        // The scratch buffer gets OrderedMidiOutput::scratchBytes of room before the output uses
        // it.
        scratch.ensureSize (OrderedMidiOutput::scratchBytes);

        for (const auto& e : c.before)
        {
            expected.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
            actual.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
        }

        // Built after the earlier events are in place, so its additions must sort in with what the
        // buffer already holds.
        OrderedMidiOutput output (actual, scratch);
        for (const auto& e : c.added)
        {
            expected.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
            output.add (e.bytes.data(), (int) e.bytes.size(), e.position);
        }

        EXPECT_EQ (bytesOf (actual), bytesOf (expected)) << c.what;
    }
}
