#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <limits>

/** Adds events to a MIDI buffer exactly as MidiBuffer::addEvent does, in constant time
    while they come in time order. JUCE 7's addEvent searches the buffer from its start
    for every event, so a dense block cost the square of its events.

    An event at or after the last one is appended, where addEvent would have put it too:
    a complete three-byte channel message as it is, anything else stored by addEvent into
    a one-event scratch buffer first, so what is kept of its bytes stays JUCE's rule. An
    earlier event takes addEvent's search. */
class OrderedMidiOutput
{
public:
    /** What scratch must hold, reserved off the audio thread: the largest event a MidiBuffer keeps. */
    static constexpr std::size_t scratchBytes = sizeof (std::int32_t) + sizeof (std::uint16_t)
                                                + std::numeric_limits<std::uint16_t>::max();

    OrderedMidiOutput (juce::MidiBuffer& target, juce::MidiBuffer& scratchBuffer) noexcept
        : midi (target),
          scratch (scratchBuffer),
          lastPosition (target.isEmpty() ? std::numeric_limits<int>::min() : target.getLastEventTime())
    {
    }

    void add (const void* bytes, int numBytes, int position)
    {
        if (position < lastPosition)
        {
            midi.addEvent (bytes, numBytes, position);
            return;
        }

        if (isWholeThreeByteMessage (static_cast<const std::uint8_t*> (bytes), numBytes))
        {
            appendThreeBytes (static_cast<const std::uint8_t*> (bytes), position);
        }
        else
        {
            scratch.clear();
            scratch.addEvent (bytes, numBytes, position);
            midi.data.addArray (scratch.data.getRawDataPointer(), scratch.data.size());
        }

        lastPosition = position;
    }

private:
    // Note-offs, note-ons, key pressure, controllers and pitch bend: addEvent keeps all three bytes.
    static bool isWholeThreeByteMessage (const std::uint8_t* bytes, int numBytes) noexcept
    {
        if (numBytes != 3)
            return false;

        const auto type = bytes[0] & 0xF0;
        return type >= 0x80 && type != 0xC0 && type != 0xD0 && type != 0xF0;
    }

    // The event as a MidiBuffer stores it: its time, its size, its bytes.
    void appendThreeBytes (const std::uint8_t* bytes, int position)
    {
        std::uint8_t event[sizeof (std::int32_t) + sizeof (std::uint16_t) + 3];
        const std::int32_t time = position;
        const std::uint16_t size = 3;
        std::memcpy (event, &time, sizeof (time));
        std::memcpy (event + sizeof (time), &size, sizeof (size));
        std::memcpy (event + sizeof (time) + sizeof (size), bytes, 3);
        midi.data.addArray (&event[0], (int) sizeof (event));
    }

    juce::MidiBuffer& midi;
    juce::MidiBuffer& scratch;
    int lastPosition;
};
