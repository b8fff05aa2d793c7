/*
 * Drives a GenerativeEngine through EngineRig, which records every MIDI message with its absolute
 * sample time, and checks chord timing, candidate choice, voice staggering, locks, tempo
 * rescaling, player input and seeding. Some tests predict the engine's random draws exactly with a
 * local copy of its generator, so they depend on the engine drawing in a fixed order.
 * changeInBlock splits one block so that settings change at a chosen position, and the helpers
 * below filter the recording by time or message type.
 */
#include "EngineTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace enginetest;
using testsupport::RecordedMidi;

namespace
{
// An independent copy of the generator, to predict the engine's draws.
std::uint32_t step (std::uint32_t& x)
{
    // Xorshift with shifts 13, 17 and 5 on a 32-bit state; the predictions below hold only while
    // this matches the engine's generator step for step.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Dividing by 2^32 maps every 32-bit output into [0, 1), so floor(n * unit) is an index from 0 to
// n - 1.
double unit (std::uint32_t& x) { return step (x) / 4294967296.0; }

std::vector<int> noteNumbers (const std::vector<RecordedMidi>& events)
{
    std::vector<int> numbers;
    for (const auto& e : events)
        numbers.push_back (e.data1);
    return numbers;
}

// A multiset, so two note-offs of one pitch at the same time count twice and tests can compare
// exactly which pitches ended.
std::multiset<int> noteOffsAt (const EngineRig& rig, std::int64_t time)
{
    std::multiset<int> found;
    for (const auto& e : rig.at (time))
        if (e.isNoteOff())
            found.insert (e.data1);
    return found;
}

int noteOnsAt (const EngineRig& rig, std::int64_t time)
{
    const auto events = rig.at (time);
    return (int) std::count_if (events.begin(), events.end(), [] (const RecordedMidi& e) { return e.isNoteOn(); });
}

// Searches every note-off recorded so far, at any time.
bool everTurnedOff (const EngineRig& rig, int note)
{
    const auto offs = rig.midi.noteOffs();
    return std::any_of (offs.begin(), offs.end(), [note] (const RecordedMidi& e) { return e.data1 == note; });
}

// One octave, 48 to 59, giving twelve distinct pitches to choose from.
const auto twelveNotes = notes ({ 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 });
} // namespace

//==============================================================================
TEST (EngineChords, DefaultStartPlaysAChordThenTheModulatorCentre)
{
    EngineRig rig;
    Settings s;   // every default: chords of 1 to 3 notes, no rest, modulator 1 on controller 11
    s.seed = 99;
    s.selected = drovanev2::scaleMask (0, 36, 95, drovanev2::majorPentatonic);
    // A single 64-sample block, so everything the start produces lands at position 0.
    rig.play (s, 64);

    const auto& first = rig.midi.events;
    ASSERT_GE (first.size(), 2u);
    // The controller message comes after every note-on of the chord; with default settings the
    // modulator's centre is expected to send 75.
    EXPECT_TRUE (first.back().isController (11));
    EXPECT_EQ (first.back().data2, 75);

    const auto chordSize = first.size() - 1;
    EXPECT_GE (chordSize, 1u);
    EXPECT_LE (chordSize, 3u);
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].position, 0);
        EXPECT_EQ (first[i].isNoteOn(), i < chordSize);
    }

    // Continues for 15.1 s more, which passes 15 s, the latest chord end the test allows.
    rig.play (s, secondsToSamples (15.1, 44100.0));
    const auto offs = rig.midi.noteOffs();
    ASSERT_FALSE (offs.empty());
    // The first note-off marks the end of the first chord.
    const auto end = offs.front().time;
    EXPECT_GE (end, secondsToSamples (5.0, 44100.0));
    EXPECT_LE (end, secondsToSamples (15.0, 44100.0));

    // No rest: the next chord starts at the same position, after the note-offs.
    std::vector<RecordedMidi> notesAtEnd;
    // Controller 11 is left out because modulator output may share this time; the old chord's
    // note-offs must come before every note-on of the next chord.
    for (const auto& e : rig.at (end))
        if (! e.isController (11))
            notesAtEnd.push_back (e);

    // More messages than the old chord had notes means at least one note-on follows its chordSize
    // note-offs.
    ASSERT_GT (notesAtEnd.size(), chordSize);
    for (size_t i = 0; i < notesAtEnd.size(); ++i)
        EXPECT_EQ (notesAtEnd[i].isNoteOff(), i < chordSize) << i;
}

TEST (EngineChords, FirstChordFollowsTheFixedOrderOfDraws)
{
    // Seeding, then chord size, each note's choice and velocity, then the duration.
    const std::array<int, 5> grid { 12, 16, 19, 24, 28 };   // notes 48 52 55 60 64

    for (int seed = 1; seed <= 24; ++seed)
    {
        auto s = quietSettings();
        s.seed = seed;
        s.densityMin = 1;
        s.densityMax = 4;
        s.jumpBias = 1.0;
        s.velocityMin = 1;
        s.velocityMax = 127;
        s.selected = notes ({ 48, 52, 55, 60, 64 });

        // Seeding is the seed plus a fixed offset, then one discarded step; v copies the state
        // here, so velocities come from a second stream that starts where the note stream does.
        auto r = (std::uint32_t) seed + 0x9E3779B9u;
        step (r);
        auto v = r;

        // The chord size is 1 + floor(4 * u), from 1 to 4; u = 0.6 gives 1 + 2 = 3 notes.
        const auto count = 1 + (int) (4 * unit (r));
        auto list = grid;
        auto remaining = 5;
        std::vector<std::pair<int, int>> expected;

        for (int i = 0; i < count; ++i)
        {
            // The prediction assumes that with jumpBias 1.0 the engine picks index floor(remaining
            // * u) among the notes not yet taken.
            const auto k = (size_t) (remaining * unit (r));
            const auto note = 36 + list[k];
            // velocityMin 1 and velocityMax 127 give 1 + floor(127 * u), from 1 to 127.
            expected.emplace_back (note, 1 + (int) (127 * unit (v)));
            // The last untaken entry replaces the chosen one: from {12, 16, 19, 24, 28}, k = 1
            // takes note 52 and leaves {12, 28, 19, 24} with remaining 4, so no note repeats
            // within a chord.
            list[k] = list[(size_t) --remaining];
        }

        // The duration is drawn after all the notes: 5 + 10u seconds, so u = 0.5 gives 10 s, or
        // 441000 samples.
        const auto end = secondsToSamples (5.0 + unit (r) * 10.0, 44100.0);

        EngineRig rig;
        // The extra 64 samples render the block in which the next chord starts.
        rig.play (s, end + 64);

        const auto ons = rig.midi.noteOns();
        ASSERT_GT (ons.size(), expected.size()) << "seed " << seed;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (ons[i].time, 0) << "seed " << seed;
            EXPECT_EQ (std::make_pair ((int) ons[i].data1, (int) ons[i].data2), expected[i]) << "seed " << seed << " note " << i;
        }

        // Both the next chord's first note-on and the first note-off land exactly at the predicted
        // end.
        EXPECT_EQ (ons[expected.size()].time, end) << "seed " << seed;
        EXPECT_EQ (rig.midi.noteOffs().front().time, end) << "seed " << seed;
    }
}

TEST (EngineChords, RootChangeEndsNonDroneNotesWhereItHappens)
{
    auto s = quietSettings();
    // Three chord notes plus the two locked pitches, which sound as drones, make up the five
    // sounding notes asserted below.
    s.densityMin = s.densityMax = 3;
    s.movementMin = s.movementMax = 10.0;
    s.jumpBias = 1.0;
    s.selected = notes ({ 38, 42, 45, 50, 54, 57, 62 });
    s.locked = notes ({ 38, 45 });

    EngineRig rig;
    rig.play (s, 44100);
    ASSERT_EQ (rig.soundingNotes().size(), 5u);

    auto moved = s;
    moved.root = 7;
    moved.selected = notes ({ 38, 43, 47, 50, 55, 59 });
    moved.locked = notes ({ 38 });   // 45 leaves the selection, 38 stays a drone

    const auto before = rig.soundingNotes();
    // Taken before changeInBlock, which advances blockStart by the whole block; the change happens
    // 200 samples into that block.
    const auto t = rig.midi.blockStart + 200;
    rig.changeInBlock (s, moved, 200);

    std::multiset<int> expectedOffs (before.begin(), before.end());
    // Every sounding note except the drone 38 must end at the change, including 45, which left the
    // selection.
    expectedOffs.erase (38);
    EXPECT_EQ (noteOffsAt (rig, t), expectedOffs);
    EXPECT_FALSE (everTurnedOff (rig, 38));
    // Slots are indexed by note minus 36.
    EXPECT_TRUE (rig.engine.noteSlots()[38 - 36].drone);

    std::vector<int> started;
    for (const auto& e : rig.at (t))
        if (e.isNoteOn())
            started.push_back (e.data1);

    ASSERT_EQ (started.size(), 3u);
    for (auto note : started)
        EXPECT_TRUE ((moved.selected & ~moved.locked & notes ({ note })) != 0) << note;
}

TEST (EngineChords, ASingleLineWithoutRestsNeverRepeatsANote)
{
    struct Case
    {
        const char* what;
        bool sync;
        double spaceMax;
        bool repeatsAllowed;
    };

    // Only a rest may let the same pitch sound twice in a row; without one, consecutive notes of a
    // single line must differ.
    const Case cases[] = {
        { "no rest", false, 0.0, false },
        { "sync, space below the first division", true, 2.3, false },
        { "rests possible", false, 0.5, true },
    };

    for (const auto& c : cases)
    {
        auto s = quietSettings();
        s.sync = c.sync;
        s.spaceMax = c.spaceMax;
        s.densityMin = s.densityMax = 1;
        // Two pitches and 0.1 s notes: 30 s yields well over 50 notes, and any repeat shows up as
        // an equal adjacent pair.
        s.movementMin = s.movementMax = 0.1;
        s.jumpBias = 1.0;
        s.selected = notes ({ 60, 62 });

        EngineRig rig;
        rig.play (s, secondsToSamples (30.0, 44100.0));

        const auto line = noteNumbers (rig.midi.noteOns());
        ASSERT_GT (line.size(), 50u) << c.what;
        const auto repeats = std::adjacent_find (line.begin(), line.end()) != line.end();
        EXPECT_EQ (repeats, c.repeatsAllowed) << c.what;
    }
}

//==============================================================================
TEST (EngineChoice, JumpBiasLimitsTheCandidatesAndFallsBackToTheNearest)
{
    struct Case
    {
        const char* what;
        double bias;
        int lastNote;
        std::vector<int> candidateNotes;
        std::set<int> allowed;
    };

    // At bias 0.5 the reach from 60 is 30 semitones, so 36 (24 away), 89 (29) and 90 (30) qualify
    // but 91 (31) does not; at bias 0, 64 and 56 are both 4 away, so both nearest notes stay
    // possible.
    const Case cases[] = {
        { "one semitone at bias 0", 0.0, 60, { 59, 62, 72 }, { 59 } },
        { "nearest when none is in reach", 0.0, 60, { 64, 56 }, { 56, 64 } },
        { "only the nearest of unequal distances", 0.0, 60, { 50, 66, 71 }, { 66 } },
        { "the default bias reaches 30 semitones", 0.5, 60, { 36, 89, 90, 91 }, { 36, 89, 90 } },
        { "full bias spans the grid", 1.0, 36, { 95, 40 }, { 95, 40 } },
        { "anything before the first note", 0.0, -1, { 36, 95 }, { 36, 95 } },
    };

    for (const auto& c : cases)
    {
        GenerativeEngine engine;
        drovanev2::GenerativeEngineProbe probe (engine);
        probe.current.jumpBias = c.bias;
        probe.lastNote = c.lastNote;

        // Entries past count hold the closest possible pitch; they must never be chosen.
        GenerativeEngine::CandidateList list;
        // Pads with lastNote's grid index, a distance of zero; for lastNote -1 the max clamps it
        // to 36, index 0.
        list.fill (std::max (c.lastNote, 36) - 36);
        for (size_t i = 0; i < c.candidateNotes.size(); ++i)
            list[i] = c.candidateNotes[i] - 36;

        const auto count = (int) c.candidateNotes.size();
        std::set<int> chosen;

        // Every allowed candidate must appear and nothing else, because chosen is compared with
        // allowed for equality.
        for (int i = 0; i < 400; ++i)
        {
            const auto k = probe.chooseCandidate (list, count);
            ASSERT_GE (k, 0) << c.what;
            ASSERT_LT (k, count) << c.what;
            chosen.insert (36 + list[(size_t) k]);
        }

        EXPECT_EQ (chosen, c.allowed) << c.what;
    }
}

//==============================================================================
TEST (EngineVoices, EntriesAreStaggeredAcrossOneDuration)
{
    struct Case
    {
        const char* what;
        bool sync;
        int voices;
        double movement;
        std::vector<std::int64_t> entries;
    };

    // Entry i comes at i * duration / voices: 4 s over 4 voices is 44100 samples apart. Synced at
    // 120 BPM, a twelfth of a beat is 1837.5 samples, rounded to 1838. With 8 voices, entry 1
    // falls half a twelfth in and rounds up to 1838, and entry 3 falls at 1.5 twelfths and rounds
    // to 2, which is 3675.
    const Case cases[] = {
        { "seconds: i x 4 s / 4", false, 4, 4.0, { 0, 44100, 88200, 132300 } },
        { "sync: twelfth-of-a-beat grid", true, 4, 0.1, { 0, 1838, 3675, 5513 } },
        { "sync: half steps round away from zero", true, 8, 0.1, { 0, 1838, 1838, 3675, 3675, 5513, 5513, 7350 } },
    };

    for (const auto& c : cases)
    {
        auto s = quietSettings();
        // Voice mode, so each voice keeps its own timing rather than moving with a chord.
        s.chordMovement = false;
        s.sync = c.sync;
        s.densityMin = s.densityMax = c.voices;
        s.movementMin = s.movementMax = c.movement;
        s.jumpBias = 1.0;
        s.selected = twelveNotes;

        EngineRig rig;
        // One sample past the last expected entry; play renders whole blocks.
        rig.play (s, c.entries.back() + 1);

        const auto ons = rig.midi.noteOns();
        ASSERT_GE (ons.size(), c.entries.size()) << c.what;
        std::vector<std::int64_t> times;
        for (size_t i = 0; i < c.entries.size(); ++i)
            times.push_back (ons[i].time);

        EXPECT_EQ (times, c.entries) << c.what;
    }
}

TEST (EngineVoices, ChangingTheVoiceCountEndsOrAddsVoicesAtOnce)
{
    auto six = quietSettings();
    six.chordMovement = false;
    six.densityMin = six.densityMax = 6;
    six.movementMin = six.movementMax = 30.0;
    six.jumpBias = 1.0;
    six.selected = twelveNotes;

    EngineRig rig;
    rig.play (six, secondsToSamples (26.0, 44100.0));   // the last voice entered at 25 s
    ASSERT_EQ (rig.soundingNotes().size(), 6u);

    std::multiset<int> upperVoices;
    // Voices 2 to 5 are the ones that lowering to two must end.
    for (size_t v = 2; v < 6; ++v)
        upperVoices.insert (rig.probe.voices[v].note);

    auto two = six;
    two.densityMin = two.densityMax = 2;
    const auto lowered = rig.midi.blockStart + 100;
    rig.changeInBlock (six, two, 100);

    // Lowering ends the four upper voices at the change and starts nothing in their place.
    EXPECT_EQ (noteOffsAt (rig, lowered), upperVoices);
    EXPECT_EQ (noteOnsAt (rig, lowered), 0);
    EXPECT_EQ (rig.soundingNotes().size(), 2u);

    const auto raised = rig.midi.blockStart + 10;
    rig.changeInBlock (two, six, 10);
    // Raising starts the four missing voices together at the change, not staggered.
    EXPECT_EQ (noteOnsAt (rig, raised), 4);
    EXPECT_EQ (rig.soundingNotes().size(), 6u);
}

//==============================================================================
TEST (EngineLocks, LockingASoundingPitchKeepsItAndUnlockingEndsItByMode)
{
    for (const bool chords : { true, false })
    {
        SCOPED_TRACE (chords ? "chords" : "voices");
        auto s = quietSettings();
        s.chordMovement = chords;
        s.densityMin = s.densityMax = chords ? 2 : 1;
        s.movementMin = s.movementMax = 10.0;
        s.jumpBias = 1.0;
        s.selected = notes ({ 48, 52, 55, 60 });

        EngineRig rig;
        rig.play (s, 44100);
        const auto note = rig.soundingNotes().front();

        auto locked = s;
        locked.locked = notes ({ note });
        const auto lockTime = rig.midi.blockStart + 32;
        rig.changeInBlock (s, locked, 32);

        // Locking a sounding pitch sends nothing at the change: no note-off and no retrigger.
        EXPECT_TRUE (rig.at (lockTime).empty());
        EXPECT_TRUE (rig.engine.noteSlots()[(size_t) (note - 36)].drone);

        // Past the first chord's end (or voice 0's next turn) the locked pitch sounds on.
        rig.playUntil (locked, secondsToSamples (12.0, 44100.0));
        EXPECT_FALSE (everTurnedOff (rig, note));
        // Chords: two notes at the start and two more at 10 s while the locked pitch sounds on;
        // voices: the first note and voice 0's next note.
        EXPECT_EQ (rig.midi.noteOns().size(), chords ? 4u : 2u);

        const auto unlockTime = rig.midi.blockStart + 32;
        rig.changeInBlock (locked, s, 32);

        // In chords the unlocked pitch ends with the chord it joined, at 20 s; a voice ends it at
        // once.
        if (chords)
        {
            EXPECT_TRUE (noteOffsAt (rig, unlockTime).empty());
            rig.playUntil (s, secondsToSamples (21.0, 44100.0));
            EXPECT_EQ (noteOffsAt (rig, secondsToSamples (20.0, 44100.0)).count (note), 1u);
        }
        else
        {
            EXPECT_EQ (noteOffsAt (rig, unlockTime), std::multiset<int> { note });
        }
    }
}

//==============================================================================
TEST (EngineTempo, SyncedTempoChangeRescalesPendingTimes)
{
    struct Case
    {
        const char* what;
        bool sync;
        double chordEnd, modulatorTarget;   // seconds, after 120 -> 60 BPM at 4 s
    };

    // Synced durations count in beats: at 4 s, 12 of the 16 s remain, and halving the tempo
    // doubles them to 24 s, so the chord ends at 28 s. Free-running keeps the 16 s.
    const Case cases[] = {
        { "sync: the 12 s still to wait become 24 s", true, 28.0, 28.0 },
        { "free-running: unchanged", false, 16.0, 60.0 },
    };

    for (const auto& c : cases)
    {
        auto s = quietSettings();
        s.sync = c.sync;
        s.densityMin = s.densityMax = 1;
        s.selected = notes ({ 60, 64 });
        s.movementMin = s.movementMax = c.sync ? 60.0 : 16.0;   // "8" = 32 beats = 16 s at 120 BPM
        s.modulators[1].enabled = true;
        s.modulators[1].cc = 1;
        // A fixed wait makes the modulator's next target time exact enough to compare.
        s.modulators[1].waitMin = s.modulators[1].waitMax = 1.0f;

        EngineRig rig;
        rig.play (s, secondsToSamples (4.0, 44100.0));

        auto slower = s;
        slower.bpm = 60.0;
        // One block at the new tempo, so the engine has handled the change before nextTarget is
        // read.
        rig.play (slower, 64);

        EXPECT_EQ (rig.engine.modulatorState (1).nextTarget, secondsToSamples (c.modulatorTarget, 44100.0)) << c.what;

        rig.playUntil (slower, secondsToSamples (30.0, 44100.0));
        EXPECT_EQ (rig.midi.noteOffs().front().time, secondsToSamples (c.chordEnd, 44100.0)) << c.what;
    }
}

//==============================================================================
TEST (EngineInput, PitchesHeldAtTheInputAreNeverStarted)
{
    auto s = quietSettings();
    s.densityMin = s.densityMax = 2;
    s.movementMin = s.movementMax = 0.5;
    s.jumpBias = 1.0;
    s.selected = notes ({ 48, 50, 52, 55 });
    s.locked = notes ({ 55 });

    EngineRig rig;
    // Notes held on channel 1 block 50 and the locked 55.
    rig.engine.playerNoteOn (1, 50, 0, rig.midi);
    rig.engine.playerNoteOn (1, 55, 0, rig.midi);
    rig.engine.playerNoteOn (2, 52, 0, rig.midi);   // another channel: no concern of the engine's
    rig.play (s, secondsToSamples (30.0, 44100.0));

    const auto started = noteNumbers (rig.midi.noteOns());
    EXPECT_EQ (std::count (started.begin(), started.end(), 50), 0);
    EXPECT_EQ (std::count (started.begin(), started.end(), 55), 0);
    EXPECT_GT (std::count (started.begin(), started.end(), 52), 0);

    // Releasing 55 must let the locked pitch start at the beginning of the next block.
    rig.engine.playerNoteOff (1, 55);
    const auto released = rig.midi.blockStart;
    rig.play (s, 64);
    const auto events = rig.at (released);
    EXPECT_TRUE (std::any_of (events.begin(), events.end(), [] (const RecordedMidi& e) { return e.isNoteOn() && e.data1 == 55; }));
}

TEST (EngineInput, APlayerTakingAVoicesPitchLetsTheVoiceStartAgainWithoutARest)
{
    auto s = quietSettings();
    s.chordMovement = false;
    s.densityMin = s.densityMax = 1;
    s.movementMin = s.movementMax = 1.0;
    s.spaceMin = s.spaceMax = 5.0;
    s.selected = notes ({ 48, 50, 52 });

    EngineRig rig;
    rig.play (s, 64);
    ASSERT_EQ (rig.soundingNotes().size(), 1u);
    const auto note = rig.soundingNotes().front();
    // The voice's next event time, read before the player takes the pitch.
    const auto due = rig.probe.voices[0].time;

    // What the block processing does when the player's note-on takes the voice's pitch.
    const auto taken = rig.midi.blockStart;
    // The player's note-on sends the voice's note-off straight into the recorder, at the current
    // block start.
    rig.engine.playerNoteOn (1, note, 0, rig.midi);
    EXPECT_EQ (noteOffsAt (rig, taken), std::multiset<int> { note });

    // The voice lost its note to the player, so it has no note to rest after.
    rig.play (s, secondsToSamples (2.0, 44100.0));
    // Exactly one note-on at due: the voice starts again at its planned time, with no 5 s rest.
    EXPECT_EQ (noteOnsAt (rig, due), 1);
}

//==============================================================================
TEST (EngineDeterminism, AFixedSeedRepeatsByteForByte)
{
    const auto render = [] (Settings s)
    {
        EngineRig rig;
        // 180 s in 256-sample blocks, with a fade-in, a lock and a second modulator, so many kinds
        // of event enter the comparison.
        rig.play (s, secondsToSamples (180.0, 44100.0), 256);
        return rig.midi.events;
    };

    for (const bool chords : { true, false })
    {
        for (const bool sync : { false, true })
        {
            SCOPED_TRACE (std::string (chords ? "chords" : "voices") + (sync ? ", sync" : ""));
            Settings s;   // modulator 1 on controller 11
            s.seed = 777;
            s.chordMovement = chords;
            s.sync = sync;
            s.densityMin = 1;
            s.densityMax = 4;
            s.movementMin = 1.0;
            s.movementMax = 4.0;
            s.spaceMax = 2.5;
            s.fadeIn = 3.0;
            s.selected = drovanev2::scaleMask (9, 36, 95, drovanev2::minorPentatonic);
            s.locked = notes ({ 45 });
            s.modulators[1].enabled = true;
            s.modulators[1].cc = 1;

            const auto first = render (s);
            EXPECT_GT (first.size(), 200u);
            // A second render with the same seed must match event for event.
            EXPECT_EQ (first, render (s));

            s.seed = 778;
            // Only the seed changed, so a different output shows that the seed feeds the draws.
            EXPECT_NE (first, render (s));
        }
    }
}

TEST (EngineDeterminism, SeedZeroDrawsAFreshSeedAtEveryStart)
{
    auto s = quietSettings();
    s.seed = 0;
    s.selected = twelveNotes;

    const auto firstChord = [&s] (EngineRig& rig)
    {
        // Clearing the recording and resetting blockStart let each call's events be compared from
        // time 0, whatever came before.
        rig.midi.clear();
        rig.midi.blockStart = 0;
        rig.engine.requestRestart();
        rig.play (s, 64);
        return rig.midi.events;
    };

    EngineRig a, b;
    // Both rigs get the same seed source, so their first fresh seeds match.
    a.engine.setSeedSource (31337);
    b.engine.setSeedSource (31337);

    const auto fromA = firstChord (a);
    EXPECT_EQ (fromA, firstChord (b));

    // Chords are small; a handful of restarts is enough to see a different one.
    bool changed = false;
    // Stops at the first restart whose chord differs; eight tries bound the loop.
    for (int restart = 0; restart < 8 && ! changed; ++restart)
        changed = firstChord (a) != fromA;

    EXPECT_TRUE (changed);
}
