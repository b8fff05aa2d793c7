#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <limits>

/** Adds events to a MIDI buffer exactly as MidiBuffer::addEvent does, in constant time
    while they come in time order. JUCE 7's addEvent searches the buffer from its start
    for every event, so a dense block cost the square of its events.

    An event at or after the last one is stored by addEvent into a one-event scratch
    buffer (so what is kept of its bytes stays JUCE's rule) and appended: addEvent would
    have put it at the end too. An earlier one takes addEvent's search. */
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

        scratch.clear();
        scratch.addEvent (bytes, numBytes, position);
        midi.data.addArray (scratch.data.getRawDataPointer(), scratch.data.size());
        lastPosition = position;
    }

private:
    juce::MidiBuffer& midi;
    juce::MidiBuffer& scratch;
    int lastPosition;
};
