// GenerativeEngine's notes: starts and stops, chords, voices and drones; audio thread.
#include "generative/engine/GenerativeEngine.h"
#include "generative/engine/Xorshift.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace drovanev2
{
namespace
{
constexpr std::uint8_t noteOffStatus = 0x80;
constexpr std::uint8_t noteOnStatus = 0x90;
// Added to each seed before it becomes generator state, so neighbouring seeds do not start from
// neighbouring states.
constexpr std::uint32_t goldenRatio = 0x9E3779B9u;

constexpr std::uint64_t bit (int gridIndex) noexcept
{
    return std::uint64_t { 1 } << gridIndex;
}

constexpr std::uint8_t channelStatus (std::uint8_t type, int channel) noexcept
{
    // Channels 1-16 go into the low four bits; channel 10 note-on, for example, gives 0x90 | 9 =
    // 0x99.
    return static_cast<std::uint8_t> (type | ((channel - 1) & 0x0F));
}

constexpr std::uint8_t dataByte (int value) noexcept
{
    return static_cast<std::uint8_t> (value & 0x7F);
}

// A xorshift state of zero would stay zero forever, so zero is replaced by 1.
std::uint32_t nonZero (std::uint32_t state) noexcept
{
    return state != 0 ? state : 1u;
}
} // namespace

//==============================================================================
void GenerativeEngine::processWith (int numSamples, int startSample, const Settings& next, bool run,
                                    const MidiEmitter& emit, bool followTransport)
{
    // A copy is kept because adoptSettings overwrites current, and followSettingChanges later
    // compares the new settings against the old.
    const Settings old = current;

    // Stopping comes before the new settings are adopted, so note-offs and controller resets still
    // use the old channel and modulators held in current.
    stopAsAsked (old, next, run, followTransport, startSample, emit);

    // While suspended and not running, the new settings are not adopted either; current keeps the
    // values the suspension began with.
    if (! run && suspended)
        return;   // the clock stays frozen until the transport plays again

    adoptSettings (old, next, startSample, emit);

    if (run && ! running)
        start (startSample, emit);

    if (! running)
        return;

    followSettingChanges (old, startSample, emit);

    // A call with zero samples still applies starts, stops and setting changes, but starts no
    // drones and runs no clock.
    if (numSamples <= 0)
        return;

    startDrones (startSample, emit);
    runClock (numSamples, startSample, emit);
}

void GenerativeEngine::stopAsAsked (const Settings& old, const Settings& next, bool run, bool followTransport,
                                    int position, const MidiEmitter& emit)
{
    // A seed or channel change forces a full stop, and a suspension is only taken when the fade-in
    // has not finished. fadePending marks a run that will restart a fade on the same channel.
    const bool restart = resetPending || old.channel != next.channel || old.seed != next.seed;
    const bool suspendNow = followTransport && ! restart && fadeInProgress() && (! run || suspendRequested);
    const bool fadePending = run && next.fadeIn > 0.0 && old.channel == next.channel;

    // A suspended engine is stopped completely when a restart is due or when it no longer follows
    // the transport.
    if (suspended && (restart || ! followTransport))
        stopWith (position, emit, false, fadePending);

    if (running && (! run || restart || suspendRequested))
        stopWith (position, emit, suspendNow, fadePending);

    // A suspend request is consumed by every call, whether or not it was acted on.
    suspendRequested = false;
}

void GenerativeEngine::adoptSettings (const Settings& old, const Settings& next, int position, const MidiEmitter& emit)
{
    if (running)
        applyModulatorChanges (old, next, position, emit);

    if (running && old.sync && next.sync && std::abs (old.bpm - next.bpm) > 0.001)
    {
        // Pending times scale by old/new tempo. Going from 120 to 60 BPM gives a ratio of 2, so a
        // note due 1000 samples ahead moves to 2000. Setting nextControlTime to now makes the
        // controllers catch up at once.
        const auto ratio = old.bpm / next.bpm;
        rescaleNoteTimes (ratio);
        rescaleModulators (ratio);
        nextControlTime = now;
    }

    if (suspended)
        prepareModulatorsForResume (next);

    current = next;
    resetPending = false;
}

void GenerativeEngine::start (int position, const MidiEmitter& emit)
{
    running = true;

    if (suspended)
    {
        // The clock, the seeds and the fade carry on where they stopped.
        if (fadeLength > 0)
            sendController (outputChannel(), expressionController, expressionValue, position, emit);
    }
    else
    {
        now = 0;
        nextControlTime = 0;
        seedGenerators();
        resetModulators();
        startFadeIn (position, emit);
    }

    suspended = false;
    // Both paths restart note scheduling from the current clock time; notes still sounding are
    // left alone.
    resetMovement();
}

void GenerativeEngine::followSettingChanges (const Settings& old, int position, const MidiEmitter& emit)
{
    // Voice counts are clamped values of densityMax, taken here from the old settings.
    const auto oldVoices = voicesOf (old);

    // Switching between chords and voices, or changing the root, releases every non-drone note and
    // restarts scheduling.
    if (old.chordMovement != current.chordMovement || old.root != current.root)
    {
        for (int i = 0; i < gridSize; ++i)
            if (slots[(size_t) i].note >= 0 && ! slots[(size_t) i].drone)
                releaseSlotWith (i, position, emit);

        resetMovement();
    }
    else if (! current.chordMovement && oldVoices > activeVoices())
    {
        releaseVoicesFrom (activeVoices(), oldVoices, position, emit);
    }

    if (old.selected != current.selected || old.locked != current.locked)
        applyPitchChanges (position, emit);

    // Changes to voices or pitches can move the earliest due voice, so nextEventTime is
    // recomputed.
    if (! current.chordMovement)
        scheduleNextVoice();
}

void GenerativeEngine::runClock (int numSamples, int startSample, const MidiEmitter& emit)
{
    // Events exactly at blockEnd belong to the next call, so input the processor
    // handles at that position goes out before the engine's own events there.
    const auto blockStart = now;
    const auto blockEnd = now + numSamples;

    // Each pass jumps to the earliest note or control event. Position is that time's offset in the
    // block: with startSample 64 and the block starting at clock 1000, an event at 1010 goes out
    // at position 74.
    for (auto t = std::min (nextEventTime, nextControlTime); t < blockEnd; t = std::min (nextEventTime, nextControlTime))
    {
        now = t;
        const auto position = startSample + static_cast<int> (t - blockStart);

        // When a note event and a control event fall on the same sample, the note event runs first
        // and the control tick after it.
        if (nextEventTime <= nextControlTime)
        {
            if (! current.chordMovement)
                runVoices (position, emit);
            else if (chordSounding)
                endChord (position, emit);
            else
                startChord (position, emit);
        }

        if (nextControlTime == now)
            controlTick (position, emit);
    }

    // The clock advances to the block's end even when no event fell inside it.
    now = blockEnd;
}

void GenerativeEngine::stopWith (int position, const MidiEmitter& emit, bool suspend, bool fadePending)
{
    // An expression modulator keeps its value when the fade-in carries on (suspension)
    // or starts again at once (fresh start with a fade).
    const bool keepExpression = suspend || fadePending;

    for (int i = 0; i < gridSize; ++i)
        if (slots[(size_t) i].note >= 0)
            releaseSlotWith (i, position, emit);

    // Controller resets and the expression repair are sent only when the engine was running or
    // suspended.
    if (running || suspended)
    {
        for (const auto& modulator : current.modulators)
            if (modulator.enabled && ! (keepExpression && modulator.cc == expressionController))
                sendController (outputChannel(), modulator.cc, centreValue (modulator), position, emit);

        // A fade-in cut short would leave the instrument quiet.
        if (! keepExpression && fadeLastSent >= 0 && fadeLastSent <= 126)
            sendController (outputChannel(), expressionController, 127, position, emit);
    }

    running = false;
    suspended = suspend;

    // Modulator states survive only a suspension; a full stop resets them.
    if (! suspend)
        resetModulators();
}

void GenerativeEngine::releaseSlotWith (int index, int position, const MidiEmitter& emit)
{
    // The index is range-checked because callers pass a voice's note minus gridLowNote.
    if (index < 0 || index >= gridSize)
        return;

    auto& slot = slots[(size_t) index];

    if (slot.note < 0)
        return;

    // The note-off goes to the channel stored in the slot, which can differ from the current
    // output channel after a channel change.
    emit (channelStatus (noteOffStatus, slot.channel), dataByte (slot.note), 0, position);

    for (auto& voice : voices)
        if (voice.note == slot.note)
            voice.note = -1;

    slot.note = -1;
}

//==============================================================================
void GenerativeEngine::resetMovement() noexcept
{
    chordSounding = false;
    lastNote = -1;
    nextEventTime = now;

    for (auto& voice : voices)
        voice = { now, -1 };

    const auto n = activeVoices();

    // Staggering applies only in voice mode with at least two voices.
    if (current.chordMovement || n < 2)
        return;

    // Stagger the voices' entries across one drawn duration, voice 0 at once.
    for (int i = 1; i < n; ++i)
    {
        std::int64_t offset = 0;

        if (current.sync)
        {
            // One grid step is a twelfth of a beat, so a division spans beats × 12 steps;
            // counting in steps keeps half steps exact for the rounding.
            const auto index = xorshift::integer (random, movementDivision (current.movementMin),
                                                  movementDivision (current.movementMax));
            const auto steps = divisions[(size_t) std::clamp (index, 0, (int) divisions.size() - 1)].beats * 12.0;
            // One step lasts 5/BPM seconds. For example, with 4 voices, a one-beat division (12
            // steps), voice 1 at 120 BPM and 48 kHz: q = 3, giving 3 × 5 × 48000 / 120 = 6000
            // samples, a quarter beat.
            const auto q = std::max (1L, std::lround ((double) i * steps / (double) n));
            offset = std::max (std::int64_t { 1 }, roundTime ((double) q * 5.0 * sampleRate / current.bpm));
        }
        else
        {
            // In free time, voice i enters at i/n of one drawn duration.
            const auto d = xorshift::between (random, current.movementMin, current.movementMax);
            offset = samples ((double) i * d / (double) n);
        }

        voices[(size_t) i].time = now + offset;
    }
}

int GenerativeEngine::chooseCandidate (const CandidateList& candidates, int count) noexcept
{
    count = std::min (count, gridSize);

    // Returns 0 when nothing can be chosen; callers only call with a positive count.
    if (count <= 0)
        return 0;

    const auto distance = [this, &candidates] (int p) { return std::abs (gridLowNote + candidates[(size_t) p] - lastNote); };
    // jumpBias is clamped to 0..1 and scaled to 0..58 semitones. A bias of 0.5 gives 29, and the
    // test below allows one more, 30. With no previous note, every candidate is eligible.
    const auto maxJump = (int) std::lround (clamp01 (current.jumpBias) * 58.0);

    CandidateList eligible;
    int numEligible = 0;

    for (int p = 0; p < count; ++p)
        if (lastNote < 0 || distance (p) <= maxJump + 1)
            eligible[(size_t) numEligible++] = p;

    // When nothing is within reach, all candidates at the smallest distance qualify, so ties are
    // kept together.
    if (numEligible == 0)
    {
        int nearest = distance (0);

        for (int p = 1; p < count; ++p)
            nearest = std::min (nearest, distance (p));

        for (int p = 0; p < count; ++p)
            if (distance (p) == nearest)
                eligible[(size_t) numEligible++] = p;
    }

    const auto u = xorshift::uniform (random);
    // One eligible candidate is picked by scaling the uniform draw by the number of eligible
    // entries.
    return eligible[(size_t) (int) ((double) numEligible * u)];
}

//==============================================================================
void GenerativeEngine::seedGenerators() noexcept
{
    auto seed = static_cast<std::uint32_t> (current.seed);

    // A seed of 0 draws a new seed from seedRandom, so each fresh start differs; any other seed
    // repeats the same sequence.
    if (current.seed == 0)
        seed = static_cast<std::uint32_t> (xorshift::uniform (seedRandom) * 2147483647.0);

    auto state = nonZero (seed + goldenRatio);
    random = xorshift::step (state);

    modulatorRandom = nonZero (static_cast<std::uint32_t> (xorshift::toUnit (random) * 2147483647.0) + goldenRatio);
    // velocityRandom starts from the same state as random but then advances on its own, so
    // velocity draws do not shift the note sequence.
    velocityRandom = random;
}

void GenerativeEngine::startNote (int gridIndex, bool drone, int position, const MidiEmitter& emit)
{
    auto& slot = slots[(size_t) gridIndex];
    slot.note = gridLowNote + gridIndex;
    slot.channel = outputChannel();
    slot.drone = drone;

    // Drones leave lastNote alone, so the jump bias follows only moving notes.
    if (! drone)
        lastNote = slot.note;

    // Velocity is clamped to 1..127, so a note-on never carries velocity 0, which MIDI treats as a
    // note-off.
    slot.velocity = xorshift::integer (velocityRandom,
                                       std::clamp (current.velocityMin, 1, 127),
                                       std::clamp (current.velocityMax, 1, 127));

    emit (channelStatus (noteOnStatus, slot.channel), dataByte (slot.note), dataByte (slot.velocity), position);
}

void GenerativeEngine::startDrones (int position, const MidiEmitter& emit)
{
    // A drone needs its pitch both locked and selected. Pitches already sounding or held by the
    // player are skipped.
    const auto locked = current.locked & current.selected & gridMask;

    for (int i = 0; i < gridSize; ++i)
        if ((locked & bit (i)) != 0 && slots[(size_t) i].note < 0 && ! isHeld (gridLowNote + i))
            startNote (i, true, position, emit);
}

int GenerativeEngine::buildCandidates (CandidateList& candidates) const noexcept
{
    const auto selected = current.selected & gridMask;
    int count = 0;

    for (int i = 0; i < gridSize; ++i)
        if ((selected & bit (i)) != 0 && (current.locked & bit (i)) == 0
            && slots[(size_t) i].note < 0 && ! isHeld (gridLowNote + i))
            candidates[(size_t) count++] = i;

    // A single line without rests would otherwise be able to repeat a note back to back.
    const bool noRest = current.sync ? spaceDivision (current.spaceMax) == -1 : current.spaceMax <= 0.0;

    if (count >= 2 && current.densityMax == 1 && noRest)
    {
        for (int p = 0; p < count; ++p)
        {
            if (gridLowNote + candidates[(size_t) p] == lastNote)
            {
                // Removal swaps in the last entry, so candidate order is not kept.
                candidates[(size_t) p] = candidates[(size_t) (count - 1)];
                --count;
                break;
            }
        }
    }

    return count;
}

void GenerativeEngine::endChord (int position, const MidiEmitter& emit)
{
    for (int i = 0; i < gridSize; ++i)
        if (slots[(size_t) i].note >= 0 && ! slots[(size_t) i].drone)
            releaseSlotWith (i, position, emit);

    const auto rest = drawRest();
    chordSounding = false;

    // With no rest, the next chord starts at this same position.
    if (rest > 0.0)
        nextEventTime = now + samples (rest);
    else
        startChord (position, emit);
}

void GenerativeEngine::startChord (int position, const MidiEmitter& emit)
{
    CandidateList candidates;
    auto remaining = buildCandidates (candidates);
    // The chord may have fewer notes than the drawn count when candidates run out.
    const auto count = xorshift::integer (random, current.densityMin, current.densityMax);

    // Each note is chosen within the jump bias of the one chosen just before it.
    for (int started = 0; started < count && remaining > 0; ++started)
    {
        const auto k = (size_t) chooseCandidate (candidates, remaining);
        startNote (candidates[k], false, position, emit);
        // The chosen entry is overwritten by the last remaining one, so it cannot be chosen twice.
        candidates[k] = candidates[(size_t) --remaining];
    }

    chordSounding = true;
    nextEventTime = now + samples (drawDuration());
}

// Only voices that are due act. A voice that was sounding ends its note and may rest; otherwise it
// takes a fresh note or stays silent for a drawn duration.
void GenerativeEngine::runVoices (int position, const MidiEmitter& emit)
{
    const auto n = activeVoices();

    for (int v = 0; v < n; ++v)
    {
        auto& voice = voices[(size_t) v];

        if (voice.time > now)
            continue;

        if (voice.note >= 0)
        {
            releaseSlotWith (voice.note - gridLowNote, position, emit);

            const auto rest = drawRest();

            if (rest > 0.0)
            {
                voice.time = now + samples (rest);
                continue;
            }
        }

        // Rebuilt per voice, so a note a lower voice just started is no candidate here.
        CandidateList candidates;
        const auto available = buildCandidates (candidates);
        const auto count = xorshift::integer (random, current.densityMin, current.densityMax);

        // A new count is drawn for each voice, and voice v plays only if v is below it. With
        // density 1..4, voice 3 sounds only when 4 is drawn.
        if (v < count && available > 0)
        {
            const auto k = (size_t) chooseCandidate (candidates, available);
            startNote (candidates[k], false, position, emit);
            voice.note = gridLowNote + candidates[k];
        }

        voice.time = now + samples (drawDuration());
    }

    scheduleNextVoice();
}

void GenerativeEngine::applyPitchChanges (int position, const MidiEmitter& emit)
{
    const auto selected = current.selected & gridMask;
    const auto locked = current.locked & selected;

    for (int i = 0; i < gridSize; ++i)
    {
        auto& slot = slots[(size_t) i];

        if (slot.note < 0)
            continue;

        // Deselected pitches end; newly locked ones turn into drones.
        if ((selected & bit (i)) == 0)
        {
            releaseSlotWith (i, position, emit);
        }
        else if ((locked & bit (i)) != 0)
        {
            // Locking a sounding pitch keeps it going as a drone, owned by no voice.
            slot.drone = true;

            for (auto& voice : voices)
                if (voice.note == slot.note)
                    voice.note = -1;
        }
        else if (slot.drone)
        {
            // In chord mode, an unlocked drone becomes an ordinary note, so endChord releases it;
            // in voice mode it ends at once.
            if (current.chordMovement)
                slot.drone = false;   // ends with the current chord
            else
                releaseSlotWith (i, position, emit);
        }
    }
}

void GenerativeEngine::releaseVoicesFrom (int firstVoice, int endVoice, int position, const MidiEmitter& emit)
{
    for (int v = firstVoice; v < endVoice; ++v)
    {
        auto& voice = voices[(size_t) v];

        if (voice.note >= 0)
            releaseSlotWith (voice.note - gridLowNote, position, emit);

        // Released voices become free and due at the current time.
        voice = { now, -1 };
    }
}

void GenerativeEngine::scheduleNextVoice() noexcept
{
    const auto n = activeVoices();
    // With no active voices, nextEventTime stays noEvent and the clock runs only controller ticks.
    nextEventTime = noEvent;

    for (int v = 0; v < n; ++v)
        nextEventTime = std::min (nextEventTime, std::max (voices[(size_t) v].time, now));
}

void GenerativeEngine::rescaleNoteTimes (double ratio) noexcept
{
    const auto rescale = [this, ratio] (std::int64_t time)
    {
        // Times are never moved before now.
        return std::max (now, now + roundTime ((double) (time - now) * ratio));
    };

    if (nextEventTime != noEvent)
        nextEventTime = rescale (nextEventTime);

    for (auto& voice : voices)
        voice.time = rescale (voice.time);
}

double GenerativeEngine::drawRest() noexcept
{
    if (current.sync)
        return divisionSeconds (xorshift::integer (random, spaceDivision (current.spaceMin), spaceDivision (current.spaceMax)),
                                current.bpm);

    return xorshift::between (random, current.spaceMin, current.spaceMax);
}

double GenerativeEngine::drawDuration() noexcept
{
    if (current.sync)
        return divisionSeconds (xorshift::integer (random, movementDivision (current.movementMin),
                                                   movementDivision (current.movementMax)),
                                current.bpm);

    return xorshift::between (random, current.movementMin, current.movementMax);
}

bool GenerativeEngine::isHeld (int note) const noexcept
{
    return heldInput[(size_t) (outputChannel() - 1)][(size_t) note] != 0;
}

std::int64_t GenerativeEngine::samples (double seconds) const noexcept
{
    // At least one sample, so a zero duration still moves nextEventTime past now and runClock
    // cannot repeat the same instant forever.
    return std::max (std::int64_t { 1 }, roundTime (seconds * sampleRate));
}

std::int64_t GenerativeEngine::roundTime (double sampleCount) noexcept
{
    return static_cast<std::int64_t> (std::llround (sampleCount));
}

int GenerativeEngine::activeVoices() const noexcept
{
    return voicesOf (current);
}

int GenerativeEngine::voicesOf (const Settings& settings) noexcept
{
    // The voice count is densityMax clamped to 0..8.
    return std::clamp (settings.densityMax, 0, numVoices);
}

int GenerativeEngine::outputChannel() const noexcept
{
    // Out-of-range channel settings are pinned to 1..16.
    return std::clamp (current.channel, 1, 16);
}
} // namespace drovanev2
