#pragma once

#include "generative/engine/Modulators.h"
#include "generative/engine/PitchGrid.h"
#include "generative/engine/Settings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace drovanev2
{
/** What the engine sounds on one grid pitch. */
struct NoteSlot
{
    std::int32_t note = -1;      // 36 + grid index while sounding, -1 when empty
    std::int32_t channel = 1;    // channel the note-on went out on; its note-off uses it too
    bool drone = false;          // held as a locked pitch, not part of a chord or voice
    std::int32_t velocity = 0;
};

/** One independent voice (used while notes do not move as chords). */
struct Voice
{
    std::int64_t time = 0;       // clock time of the voice's next event
    std::int32_t note = -1;      // the note it sounds, -1 while resting or free
};

/** Counts a held note without wrapping past either end. */
template <typename Count>
void countUp (Count& count) noexcept
{
    if (count < std::numeric_limits<Count>::max())
        ++count;
}

template <typename Count>
void countDown (Count& count) noexcept
{
    if (count > 0)
        --count;
}

/** A non-owning handle on the caller's emit callback, so that the engine's logic is
    compiled once whatever callable the caller passes. Invoked as
    emit (status, data1, data2, blockPosition). */
class MidiEmitter
{
public:
    template <typename Callback>
    explicit MidiEmitter (Callback& callback) noexcept
        : target (const_cast<void*> (static_cast<const void*> (std::addressof (callback)))),
          invoke ([] (void* t, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int position)
                  {
                      (*static_cast<Callback*> (t)) (status, data1, data2, position);
                  })
    {
    }

    void operator() (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int position) const
    {
        invoke (target, status, data1, data2, position);
    }

private:
    void* target;
    void (*invoke) (void*, std::uint8_t, std::uint8_t, std::uint8_t, int);
};

/** Turns a Settings record into sustained notes, drones and slow controller moves on one
    MIDI channel, each emitted at its exact sample position inside the host block.

    Driven only from the audio thread: it allocates nothing, takes no lock and holds only
    fixed arrays. Callers change it only through its verbs; what it shows (running, the
    sounding slots, the modulators' last values) is read through const accessors.
*/
class GenerativeEngine
{
public:
    static constexpr int numVoices = 8;
    static constexpr int numModulators = drovanev2::numModulators;
    static constexpr std::int64_t noEvent = std::numeric_limits<std::int64_t>::max();

    using CandidateList = std::array<int, gridSize>;

    /** Advances the clock by numSamples; startSample is the block position of the clock at
        entry. A call with zero samples applies starts, stops and settings changes only. */
    template <typename Emit>
    void process (int numSamples, int startSample, Settings settings, bool run, Emit&& emit, bool followTransport)
    {
        const MidiEmitter emitter (emit);
        processWith (numSamples, startSample, settings, run, emitter, followTransport);
    }

    /** Ends every sounding note and returns the modulators' controllers to their centre
        values. With suspend the clock, fade and modulator states are kept for a resume;
        with suspend or fadePending an expression modulator is left where it is. */
    template <typename Emit>
    void stop (int position, Emit&& emit, bool suspend, bool fadePending)
    {
        const MidiEmitter emitter (emit);
        stopWith (position, emitter, suspend, fadePending);
    }

    /** Emits the slot's note-off, forgets the note in every voice and empties the slot. */
    template <typename Emit>
    void releaseSlot (int index, int position, Emit&& emit)
    {
        const MidiEmitter emitter (emit);
        releaseSlotWith (index, position, emitter);
    }

    /** Ends the engine's own note on this pitch and channel (1-16), if it sounds one. */
    template <typename Emit>
    void releaseNote (int channel, int note, int position, Emit&& emit)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].note == note && slots[i].channel == channel)
                releaseSlot ((int) i, position, emit);
    }

    /** Ends every note the engine sounds on this channel (1-16). */
    template <typename Emit>
    void releaseChannel (int channel, int position, Emit&& emit)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].note >= 0 && slots[i].channel == channel)
                releaseSlot ((int) i, position, emit);
    }

    //==============================================================================
    // The player's notes at the input: a pitch the player holds on the engine's channel
    // is never started by the engine.

    /** The player starts a note: the engine's own note on it ends first, so the player's is heard. */
    template <typename Emit>
    void playerNoteOn (int channel, int note, int position, Emit&& emit)
    {
        releaseNote (channel, note, position, emit);
        countUp (heldInput[(size_t) (channel - 1)][(size_t) note]);
    }

    void playerNoteOff (int channel, int note) noexcept { countDown (heldInput[(size_t) (channel - 1)][(size_t) note]); }

    /** All notes off on a channel: the player holds nothing there and the engine's notes end. */
    template <typename Emit>
    void playerPanic (int channel, int position, Emit&& emit)
    {
        heldInput[(size_t) (channel - 1)].fill (0);
        releaseChannel (channel, position, emit);
    }

    bool isPlayerHolding (int channel, int note) const noexcept { return heldInput[(size_t) (channel - 1)][(size_t) note] != 0; }

    /** Starts afresh at the next call, dropping any suspension asked for. */
    void requestRestart() noexcept
    {
        resetPending = true;
        suspendRequested = false;
    }

    /** Pauses at the next call, keeping the clock and the fade for a resume. */
    void requestSuspend() noexcept { suspendRequested = true; }

    /** The rate the clock counts in; changing it takes effect at the next call. */
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The state of the generator that draws a fresh seed at every start while the seed setting is 0. */
    void setSeedSource (std::uint32_t state) noexcept { seedRandom = state; }

    bool isRunning() const noexcept { return running; }
    bool isSuspended() const noexcept { return suspended; }

    /** What sounds on each grid pitch. */
    const std::array<NoteSlot, gridSize>& noteSlots() const noexcept { return slots; }

    /** A modulator's glide and the last value it sent (-1 before any). */
    const ModulatorState& modulatorState (int index) const noexcept { return modulatorStates[(size_t) index]; }

    /** True while a fade-in is still rising. */
    bool fadeInProgress() const noexcept;

private:
    friend struct GenerativeEngineProbe;   // lets the engine tests look inside

    Settings current;
    std::uint32_t random = 1;            // notes, counts, durations, rests, staggering
    std::uint32_t seedRandom = 1;        // draws a fresh seed per start when seed is 0
    std::uint32_t modulatorRandom = 1;
    std::uint32_t velocityRandom = 1;
    std::array<ModulatorState, numModulators> modulatorStates {};
    std::array<NoteSlot, gridSize> slots {};
    std::array<Voice, numVoices> voices {};
    std::array<std::array<std::uint16_t, 128>, 16> heldInput {};   // [channel - 1][note]
    double sampleRate = 44100.0;
    std::int64_t now = 0;
    std::int64_t nextEventTime = 0;
    std::int64_t nextControlTime = 0;
    std::int64_t fadeLength = 0;
    std::int32_t fadeLastSent = -1;
    std::int32_t expressionValue = 0;
    std::int32_t lastNote = -1;
    bool running = false;
    bool resetPending = true;
    bool chordSounding = false;
    bool suspended = false;
    bool suspendRequested = false;

    /** Restarts note scheduling at the current clock time; what sounds keeps sounding. */
    void resetMovement() noexcept;

    // One call of process, in its steps.
    void processWith (int numSamples, int startSample, const Settings& next, bool run,
                      const MidiEmitter& emit, bool followTransport);
    void stopAsAsked (const Settings& old, const Settings& next, bool run, bool followTransport,
                      int position, const MidiEmitter& emit);
    void adoptSettings (const Settings& old, const Settings& next, int position, const MidiEmitter& emit);
    void start (int position, const MidiEmitter& emit);
    void followSettingChanges (const Settings& old, int position, const MidiEmitter& emit);
    void runClock (int numSamples, int startSample, const MidiEmitter& emit);
    void stopWith (int position, const MidiEmitter& emit, bool suspend, bool fadePending);
    void releaseSlotWith (int index, int position, const MidiEmitter& emit);

    // Notes
    void seedGenerators() noexcept;
    void startNote (int gridIndex, bool drone, int position, const MidiEmitter& emit);
    void startDrones (int position, const MidiEmitter& emit);
    int buildCandidates (CandidateList& candidates) const noexcept;

    /** Picks one of the first count entries of candidates (grid indices) within the jump
        bias of lastNote, or the nearest ones when none is within it; returns its position. */
    int chooseCandidate (const CandidateList& candidates, int count) noexcept;
    void endChord (int position, const MidiEmitter& emit);
    void startChord (int position, const MidiEmitter& emit);
    void runVoices (int position, const MidiEmitter& emit);
    void applyPitchChanges (int position, const MidiEmitter& emit);
    void releaseVoicesFrom (int firstVoice, int endVoice, int position, const MidiEmitter& emit);
    void scheduleNextVoice() noexcept;
    void rescaleNoteTimes (double ratio) noexcept;
    double drawRest() noexcept;
    double drawDuration() noexcept;
    bool isHeld (int note) const noexcept;
    std::int64_t samples (double seconds) const noexcept;
    static std::int64_t roundTime (double sampleCount) noexcept;
    int activeVoices() const noexcept;
    static int voicesOf (const Settings&) noexcept;
    int outputChannel() const noexcept;

    // Controllers (defined with the modulators)
    void controlTick (int position, const MidiEmitter& emit);
    void drawTarget (ModulatorState& state, const ModulatorSettings& modulator, double value) noexcept;
    void applyModulatorChanges (const Settings& old, const Settings& next, int position, const MidiEmitter& emit);
    void prepareModulatorsForResume (const Settings& next) noexcept;
    void rescaleModulators (double ratio) noexcept;
    void resetModulators() noexcept;
    void startFadeIn (int position, const MidiEmitter& emit);
    void sendController (int channel, int controller, int value, int position, const MidiEmitter& emit);
};
} // namespace drovanev2
