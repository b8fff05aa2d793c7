/*
 * Fuzzes the processor's MIDI input handling with random blocks, random switch settings and random
 * input. After each block it checks three things: every output event lies inside the block in time
 * order; the events off the engine's channel are an in-order subsequence of the input as the
 * buffer stores it; and no note-off is dropped once its note-on has passed. asStored models the
 * input as the processor sees it, with the buffer's ordering and trimming and with positions
 * clamped to the block. A second test feeds very large sysex messages and expects the input back
 * unchanged.
 */
#include "BlockProcessingFixture.h"

#include <array>

using namespace blocktest;
using BlockProcessingInput = ProcessorFixture;

namespace
{
// One-based channel; onEngineChannel compares the status byte's low nibble with 15.
constexpr int engineChannel = 16;

// Status bytes 0x80 to 0xEF are channel voice messages; system messages from 0xF0 up have no
// channel, so they never count as on the engine's channel.
bool isChannelMessage (const Message& m) { return m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0; }
bool onEngineChannel (const Message& m) { return isChannelMessage (m) && (m.bytes[0] & 0x0F) == engineChannel - 1; }

/** Anything a host or a broken device might send: short and long messages, data bytes
    above 127, sysex, positions before and after the block. */
Message randomMessage (juce::Random& random, int numSamples)
{
    // Positions reach 100 samples before 0 and 100 past the end, so clamping to both edges is
    // exercised.
    const auto position = random.nextInt ({ -100, numSamples + 100 });
    // The upper bound of a range is excluded, so channels are 1 to 16.
    const auto channel = random.nextInt ({ 1, 17 });
    // One time in eight the note is 128 to 255, which does not fit a data byte; otherwise it is 36
    // to 47, a narrow range so note-ons and note-offs of the same key often meet.
    const auto note = random.nextInt (8) == 0 ? random.nextInt ({ 128, 256 }) : random.nextInt ({ 36, 48 });

    // Note-ons and note-offs each take two of the ten slots.
    switch (random.nextInt (10))
    {
        case 0:
        case 1: return noteOn (channel, note, random.nextInt (128), position);
        case 2:
        case 3: return noteOff (channel, note, position);
        // Half the controllers are sustain (64).
        case 4: return controller (channel, random.nextBool() ? 64 : random.nextInt (128), random.nextInt (128), position);
        // Controllers 123 and 120 are all-notes-off and all-sound-off; the test clears its counts
        // for a channel when one of them passes.
        case 5: return controller (channel, random.nextBool() ? 123 : 120, 0, position);
        case 6: return { { (std::uint8_t) (0xC0 | (channel - 1)), (std::uint8_t) random.nextInt (128) }, position };
        case 7: return { { (std::uint8_t) (0x90 | (channel - 1)) }, position };   // cut short
        // Clock or active sensing: one-byte system real-time messages.
        case 8: return { { random.nextBool() ? std::uint8_t { 0xF8 } : std::uint8_t { 0xFE } }, position };
        default:
        {
            Message sysex { { 0xF0 }, position };
            // Up to 299 data bytes, each below 128, between the opening 0xF0 and the closing 0xF7.
            for (int i = random.nextInt (300); --i >= 0;)
                sysex.bytes.push_back ((std::uint8_t) random.nextInt (128));
            sysex.bytes.push_back (0xF7);
            return sysex;
        }
    }
}

/** The input as the host's buffer holds it (in time order, each message trimmed to its
    real length), at the positions the processor moves it to. */
std::vector<Message> asStored (const std::vector<Message>& input, int numSamples)
{
    // The round trip through toBuffer and toMessages gives the buffer's time order and trimming
    // instead of the raw vector order.
    auto stored = toMessages (toBuffer (input));
    for (auto& m : stored)
        m.position = juce::jlimit (0, numSamples - 1, m.position);
    return stored;
}
} // namespace

// Every input event either comes out unchanged, in order, or is dropped; a note-off
// whose note-on came out always comes out too, whatever the switches did in between.
TEST_F (BlockProcessingInput, RandomInputKeepsOrderAndNeverStrandsAPassedNote)
{
    // Manual mode lets the engine play in every block without a transport, so engine output is
    // mixed into the checked output.
    runManually();
    set ("channel", (float) engineChannel);
    // Enables modulator 1, so the engine sends controllers as well as notes.
    set (DrovaneV2Processor::lfoId (0, 0), 1.0f);
    playChord (0, { 40, 43, 45 }, 0.1f);

    juce::Random random (20261216);
    // Indexed by the status low nibble and the note number; each count is the number of passed
    // note-ons of that key still waiting for a passed note-off.
    std::array<std::array<int, 128>, 16> sounding {};   // passed note-ons still waiting for their note-off

    for (int block = 0; block < 400; ++block)
    {
        SCOPED_TRACE (block);
        // The switches change every block, so a note-on can pass under one setting while its
        // note-off arrives under another.
        set ("passThrough", random.nextBool() ? 1.0f : 0.0f);
        set ("ccPassThrough", random.nextBool() ? 1.0f : 0.0f);
        set ("tonicFromMidi", random.nextBool() ? 1.0f : 0.0f);
        set ("consumeTonic", random.nextBool() ? 1.0f : 0.0f);
        set ("tonicChannel", (float) random.nextInt (3));
        set ("tonicOctave", (float) random.nextInt (6));

        // Block lengths from 1 to 1024 samples.
        const auto numSamples = random.nextInt ({ 1, 1025 });
        std::vector<Message> input;
        for (int i = random.nextInt (40); --i >= 0;)
            input.push_back (randomMessage (random, numSamples));

        // One block in eight runs bypassed.
        const auto output = run (numSamples, input, random.nextInt (8) == 0);

        for (size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_TRUE (output[i].position >= 0 && output[i].position < numSamples);
            if (i > 0)
            {
                ASSERT_LE (output[i - 1].position, output[i].position);
            }
        }

        // The engine plays on its own channel; follow the player's other fifteen.
        std::vector<Message> passed;
        for (const auto& m : output)
            if (! onEngineChannel (m))
                passed.push_back (m);

        // next advances only on a match, so a greedy walk in input order proves that passed is an
        // ordered subsequence of the stored input.
        auto next = passed.begin();

        for (const auto& stored : asStored (input, numSamples))
        {
            if (onEngineChannel (stored))
                continue;

            // An input event counts as passed only if it equals the next unmatched output event;
            // otherwise it is treated as dropped.
            const auto wentOut = next != passed.end() && *next == stored;
            if (wentOut)
                ++next;

            // Only three-byte messages with a note number below 128 are tracked; they are matched
            // first, so short messages, sysex and out-of-range notes still advance next.
            if (stored.bytes.size() != 3 || stored.bytes[1] >= 128)
                continue;

            const auto type = stored.bytes[0] & 0xF0;
            auto& notes = sounding[(size_t) (stored.bytes[0] & 0x0F)];
            auto& count = notes[stored.bytes[1]];

            // A note-on with velocity 0 falls to the note-off branch, as MIDI treats it.
            if (type == 0x90 && stored.bytes[2] > 0)
            {
                count += wentOut ? 1 : 0;
            }
            else if (type == 0x80 || type == 0x90)
            {
                // A note-off whose key has no passed note-on may be dropped; only one owed to a
                // passed note-on must pass, and each passed note-off cancels one passed note-on.
                if (count > 0)
                {
                    EXPECT_TRUE (wentOut) << "note-off " << (int) stored.bytes[1] << " dropped after its note-on passed";
                    count -= wentOut ? 1 : 0;
                }
            }
            else if (wentOut && type == 0xB0 && (stored.bytes[1] == 123 || stored.bytes[1] == 120))
            {
                // A passed all-notes-off ends every note on that channel, so no note-off is owed
                // there any longer.
                notes.fill (0);
            }
        }

        // Anything left in passed matched no input event, so it was either invented or moved out
        // of order.
        EXPECT_TRUE (next == passed.end()) << "not an input event: " << testing::PrintToString (*next);
    }
}

TEST_F (BlockProcessingInput, InputLargerThanTheReservedCopyStillPasses)
{
    // A sysex of 40002 bytes in all, at sample 3.
    Message sysex { { 0xF0 }, 3 };
    sysex.bytes.resize (40000, 0x11);
    sysex.bytes.push_back (0xF7);

    const std::vector<Message> input { noteOn (1, 40, 100, 0), sysex, sysex, noteOff (1, 40, 7) };
    // Note-on at 0, two sysex at 3, note-off at 7; the output must equal the input exactly.
    EXPECT_EQ (run (blockSize, input), input);
}
