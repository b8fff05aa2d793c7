/*
 * Soaks GenerativeEngine with randomised settings and block splits, and checks every MIDI message
 * as it comes out. The first test changes settings only in ways the processor's snapshot allows,
 * splits each block at up to two player notes, and requires every message to fall inside its
 * call's stretch and note-ons to pair with note-offs. The second runs process, releaseSlot and
 * stop under ScopedAllocationCounter and requires that they make no allocation.
 */
#include "EngineTestRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace enginetest;

namespace
{
using Rng = std::mt19937;

// uniform_int_distribution includes both ends, so pick (rng, 0, 11) has 12 outcomes.
int pick (Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
double pickReal (Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); }
bool chance (Rng& rng, double p) { return std::bernoulli_distribution (p) (rng); }

template <typename Type>
void ordered (Type a, Type b, Type& low, Type& high)
{
    low = std::min (a, b);
    high = std::max (a, b);
}

/** Changes one group of settings at random, keeping what the processor's snapshot guarantees:
    ordered ranges, locks within the selection, no controller shared by two enabled modulators. */
void mutate (Settings& s, Rng& rng)
{
    // A random 64-bit number cut down to gridMask, so only existing grid slots can be set.
    const auto mask = [&rng] { return std::uniform_int_distribution<std::uint64_t>() (rng) & drovanev2::gridMask; };

    // Cases 0 to 10 each have their own branch; outcome 11 falls to the default branch.
    switch (pick (rng, 0, 11))
    {
        case 0: ordered (pick (rng, 0, 8), pick (rng, 0, 8), s.densityMin, s.densityMax); break;
        case 1: ordered (pickReal (rng, 0.1, 6.0), pickReal (rng, 0.1, 6.0), s.movementMin, s.movementMax); break;
        // Half the time the lower space bound is 0, so ranges that include no rest get exercised.
        case 2: ordered (chance (rng, 0.5) ? 0.0 : pickReal (rng, 0.0, 3.0), pickReal (rng, 0.0, 3.0), s.spaceMin, s.spaceMax); break;
        case 3: s.sync = ! s.sync; break;
        case 4: s.chordMovement = ! s.chordMovement; break;
        case 5: s.bpm = pickReal (rng, 40.0, 240.0); break;
        case 6:
            // One time in ten nothing is selected, so the engine also runs with nothing to play.
            s.selected = chance (rng, 0.1) ? 0 : mask();
            // ANDing with three more random masks locks about one selected slot in eight, and
            // locks stay a subset of the selection.
            s.locked = s.selected & mask() & mask() & mask();
            break;
        case 7: s.root = pick (rng, 0, 11); break;
        case 8: s.jumpBias = pickReal (rng, 0.0, 1.0); break;
        case 9:
            s.fadeIn = chance (rng, 0.5) ? pickReal (rng, 0.0, 3.0) : 0.0;
            ordered (pick (rng, 1, 127), pick (rng, 1, 127), s.velocityMin, s.velocityMax);
            break;
        case 10:
        {
            std::set<int> claimed;
            for (auto& m : s.modulators)
            {
                // Controller 11 appears twice so that collisions are common. insert fails for a
                // controller an earlier enabled modulator holds, which leaves this one disabled,
                // and short-circuiting means a disabled modulator claims nothing.
                static constexpr int controllers[] = { 1, 11, 74, 11, 7 };
                m.cc = controllers[pick (rng, 0, 4)];
                m.enabled = chance (rng, 0.6) && claimed.insert (m.cc).second;
                ordered (pick (rng, 0, 127), pick (rng, 0, 127), m.valueMin, m.valueMax);
                ordered ((float) pickReal (rng, 0, 0.3), (float) pickReal (rng, 0, 0.3), m.waitMin, m.waitMax);
                ordered ((float) pickReal (rng, 0, 1), (float) pickReal (rng, 0, 1), m.glideMin, m.glideMax);
            }
            break;
        }
        default:
            if (chance (rng, 0.5))
                s.channel = pick (rng, 1, 16);
            else
                s.seed = pick (rng, 0, 3);
            break;
    }
}

/** The engine's output, checked message by message. */
struct CheckedOutput
{
    // Called once for each message the engine emits. The position must lie inside the stretch set
    // by expect, and both data bytes must be 7-bit.
    void operator() (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int position)
    {
        ++messages;
        EXPECT_GE (position, first);
        EXPECT_LE (position, last);
        EXPECT_LT (data1, 128);
        EXPECT_LT (data2, 128);

        // The key pairs the channel nibble with the note, so the same pitch on two channels is
        // tracked separately.
        const auto key = std::make_pair (status & 0x0F, (int) data1);

        switch (status & 0xF0)
        {
            case 0x90:
                EXPECT_GE (data1, 36);
                EXPECT_LE (data1, 95);
                // A note-on with velocity 0 would mean note-off in MIDI, so every real note-on
                // needs at least 1.
                EXPECT_GE (data2, 1);
                EXPECT_TRUE (sounding.insert (key).second) << "note-on for a sounding pitch " << (int) data1;
                break;
            case 0x80:
                EXPECT_EQ (sounding.erase (key), 1u) << "note-off for a silent pitch " << (int) data1;
                break;
            case 0xB0:
                break;
            default:
                ADD_FAILURE() << "unexpected status " << (int) status;
        }
    }

    /** Positions this call may use: the stretch [start, start + numSamples), or start alone. */
    void expect (int start, int numSamples)
    {
        first = start;
        // A zero-length call can emit only at start. expect (100, 0) allows 100..100, while expect
        // (0, 256) allows 0..255.
        last = start + std::max (numSamples, 1) - 1;
    }

    std::set<std::pair<int, int>> sounding;   // channel index, note
    int first = 0, last = 0;
    long messages = 0;
};
} // namespace

TEST (EngineInvariants, RandomisedRunsKeepNotesPairedAndMessagesInsideTheirStretch)
{
    for (unsigned trial = 0; trial < 8; ++trial)
    {
        SCOPED_TRACE ("trial " + std::to_string (trial));
        // Each trial seeds its own generator, so a failing trial repeats exactly. Even trials run
        // at 44.1 kHz and odd ones at 96 kHz.
        Rng rng (trial);
        GenerativeEngine engine;
        engine.setSampleRate (trial % 2 == 0 ? 44100.0 : 96000.0);
        engine.setSeedSource (trial + 1);

        Settings s;
        s.seed = 0;
        for (int i = 0; i < 12; ++i)
            mutate (s, rng);

        CheckedOutput out;
        bool run = true, follow = false;

        // Runs 300 seconds of audio at the trial's rate, in blocks of 1 to 2048 samples.
        for (std::int64_t elapsed = 0; elapsed < (std::int64_t) (300.0 * engine.getSampleRate());)
        {
            const auto blockSize = pick (rng, 1, 2048);

            if (chance (rng, 0.03))
                mutate (s, rng);
            if (chance (rng, 0.003))
                run = ! run;
            if (chance (rng, 0.003))
                follow = ! follow;
            if (chance (rng, 0.002))
            {
                if (chance (rng, 0.5))
                    engine.requestRestart();
                else
                    engine.requestSuspend();
            }

            // Each block starts with a zero-length call at offset 0, whose messages may only land
            // at 0.
            out.expect (0, 0);
            engine.process (0, 0, s, run, out, follow);

            // Up to two input events split the block, as the block processing would.
            auto last = 0;
            // Split points are drawn from last upward, so they ascend and may repeat, which gives
            // zero-length stretches.
            for (int split = pick (rng, 0, 2); split > 0; --split)
            {
                const auto p = pick (rng, last, blockSize - 1);
                out.expect (last, p - last);
                engine.process (p - last, last, s, run, out, follow);
                last = p;

                // A player's note on the engine's channel takes that pitch from the engine.
                const auto note = pick (rng, 36, 95);
                // The player's note-on may only emit at its own position p.
                out.expect (p, 0);

                // Pressing a note the player already holds releases it instead, so on and off stay
                // paired on the player side too. playerNoteOff has no output.
                if (! engine.isPlayerHolding (s.channel, note))
                    engine.playerNoteOn (s.channel, note, p, out);
                else
                    engine.playerNoteOff (s.channel, note);
            }

            out.expect (last, blockSize - last);
            engine.process (blockSize - last, last, s, run, out, follow);
            elapsed += blockSize;
        }

        out.expect (0, 0);
        // After stop, every note the engine started must have been released. More than 1000
        // messages shows the run really played.
        engine.stop (0, out, false, false);
        EXPECT_TRUE (out.sounding.empty());
        EXPECT_GT (out.messages, 1000);
    }
}

TEST (EngineRealtime, ProcessAndStopAllocateNothing)
{
    Rng rng (7);
    // All settings are built before counting starts, so their own construction is not counted.
    std::vector<Settings> variants (256);
    for (auto& s : variants)
    {
        s.selected = drovanev2::gridMask;
        for (int i = 0; i < 6; ++i)
            mutate (s, rng);
    }

    GenerativeEngine engine;
    long messages = 0;
    const auto count = [&messages] (std::uint8_t, std::uint8_t, std::uint8_t, int) { ++messages; };

    // From here on, any heap allocation counts against the engine.
    testsupport::ScopedAllocationCounter allocations;

    for (int block = 0; block < 20000; ++block)
    {
        // The settings change every 64 blocks, cycling through all 256 variants.
        const auto& s = variants[(size_t) (block / 64) % variants.size()];
        // Run is off for 100 of every 3000 blocks, which takes the engine through its stop and
        // restart paths.
        const bool run = block % 3000 < 2900;
        engine.process (0, 0, s, run, count, true);
        engine.process (100, 0, s, run, count, true);
        // Each 512-sample block is split at 100 with a slot release, and the slot cycles through
        // the grid.
        engine.releaseSlot (block % drovanev2::gridSize, 100, count);
        engine.process (412, 100, s, run, count, true);
    }

    engine.stop (0, count, false, false);

    EXPECT_EQ (allocations.allocations(), 0u);
    EXPECT_GT (messages, 1000);
}
