#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

// Records what a MIDI-producing engine emits through its callback
// emit (status, data1, data2, blockPosition), with both the block position and
// the absolute sample time (blockStart + position) of every message.
namespace testsupport
{
struct RecordedMidi
{
    std::uint8_t status = 0, data1 = 0, data2 = 0;
    int position = 0;          // as emitted, relative to the block
    std::int64_t time = 0;     // blockStart + position

    int type() const { return status & 0xF0; }
    int channel() const { return (status & 0x0F) + 1; }
    bool isNoteOn() const { return type() == 0x90 && data2 > 0; }
    bool isNoteOff() const { return type() == 0x80 || (type() == 0x90 && data2 == 0); }
    bool isController (int number) const { return type() == 0xB0 && data1 == number; }

    bool operator== (const RecordedMidi& other) const
    {
        return std::tie (status, data1, data2, position, time)
            == std::tie (other.status, other.data1, other.data2, other.position, other.time);
    }
};

inline std::ostream& operator<< (std::ostream& out, const RecordedMidi& m)
{
    return out << "{" << std::hex << (int) m.status << std::dec << " " << (int) m.data1 << " " << (int) m.data2
               << " @" << m.position << " t" << m.time << "}";
}

class MidiRecorder
{
public:
    void operator() (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int position)
    {
        events.push_back ({ status, data1, data2, position, blockStart + position });
    }

    /** Values of one controller, in order of emission. */
    std::vector<int> controllerValues (int number) const
    {
        std::vector<int> values;
        for (const auto& e : events)
            if (e.isController (number))
                values.push_back (e.data2);
        return values;
    }

    std::vector<RecordedMidi> controllers (int number) const
    {
        return select ([number] (const RecordedMidi& e) { return e.isController (number); });
    }

    std::vector<RecordedMidi> noteOns() const { return select ([] (const RecordedMidi& e) { return e.isNoteOn(); }); }
    std::vector<RecordedMidi> noteOffs() const { return select ([] (const RecordedMidi& e) { return e.isNoteOff(); }); }

    void clear() { events.clear(); }

    std::vector<RecordedMidi> events;
    std::int64_t blockStart = 0;   // the caller's running sample count at the current block

private:
    template <typename Predicate>
    std::vector<RecordedMidi> select (Predicate keep) const
    {
        std::vector<RecordedMidi> chosen;
        for (const auto& e : events)
            if (keep (e))
                chosen.push_back (e);
        return chosen;
    }
};

/** Drives an engine with process (numSamples, startSample, settings, run, emit, followTransport)
    through totalSamples in blocks of blockSize, recording absolute times from recorder.blockStart on. */
template <typename Engine, typename Settings>
void playBlocks (Engine& engine, const Settings& settings, std::int64_t totalSamples, int blockSize,
                 MidiRecorder& recorder, bool run = true, bool followTransport = false)
{
    for (std::int64_t done = 0; done < totalSamples;)
    {
        const auto n = (int) std::min<std::int64_t> (blockSize, totalSamples - done);
        engine.process (0, 0, settings, run, recorder, followTransport);
        engine.process (n, 0, settings, run, recorder, followTransport);
        recorder.blockStart += n;
        done += n;
    }
}
} // namespace testsupport
