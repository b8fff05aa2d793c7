#pragma once

#include "tests/generative/engine/EngineProbe.h"
#include "tests/support/MidiRecorder.h"
#include "tests/support/PitchMasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

// A note engine with a recorder on its output, driven the way the block processing
// drives it: a zero-sample call, then the stretch of samples.
namespace enginetest
{
using drovanev2::GenerativeEngine;
using drovanev2::Settings;
using testsupport::notes;

/** A fixed seed, no modulators, no fade: only notes come out unless a test adds more. */
inline Settings quietSettings()
{
    Settings s;
    s.seed = 1234;
    s.modulators[0].enabled = false;
    return s;
}

inline std::int64_t secondsToSamples (double seconds, double rate) { return std::llround (seconds * rate); }

struct EngineRig
{
    explicit EngineRig (double rate = 44100.0) { engine.setSampleRate (rate); }

    /** Runs whole blocks of blockSize through the given number of samples. */
    void play (const Settings& s, std::int64_t samples, int blockSize = 64, bool run = true, bool followTransport = false)
    {
        testsupport::playBlocks (engine, s, samples, blockSize, midi, run, followTransport);
    }

    /** Plays until the absolute sample time `time` (a block boundary) is reached. */
    void playUntil (const Settings& s, std::int64_t time, int blockSize = 64)
    {
        play (s, time - midi.blockStart, blockSize);
    }

    /** One block of blockSize in which the settings change at `position`, as a MIDI event would make them. */
    void changeInBlock (const Settings& before, const Settings& after, int position, int blockSize = 256, bool run = true)
    {
        ASSERT_LT (position, blockSize);
        engine.process (0, 0, before, run, midi, false);
        engine.process (position, 0, before, run, midi, false);
        engine.process (blockSize - position, position, after, run, midi, false);
        midi.blockStart += blockSize;
    }

    /** MIDI notes the engine's slots hold now. */
    std::vector<int> soundingNotes() const
    {
        std::vector<int> sounding;
        for (const auto& slot : engine.noteSlots())
            if (slot.note >= 0)
                sounding.push_back (slot.note);
        return sounding;
    }

    /** Messages with the given absolute time. */
    std::vector<testsupport::RecordedMidi> at (std::int64_t time) const
    {
        std::vector<testsupport::RecordedMidi> found;
        for (const auto& e : midi.events)
            if (e.time == time)
                found.push_back (e);
        return found;
    }

    GenerativeEngine engine;
    drovanev2::GenerativeEngineProbe probe { engine };
    testsupport::MidiRecorder midi;
};
} // namespace enginetest
