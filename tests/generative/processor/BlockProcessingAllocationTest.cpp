/*
 * Runs 200 blocks through processBlock, each carrying 1000 mixed MIDI messages, with two
 * modulators, tonic-from-MIDI and a fade-in switched on, and requires that processBlock makes no
 * heap allocation. The counter covers only that call, so filling the buffer is not counted.
 */
#include "BlockProcessingFixture.h"
#include "tests/support/AllocationCounter.h"

using namespace blocktest;
using BlockProcessingAllocation = ProcessorFixture;

TEST_F (BlockProcessingAllocation, ThousandEventsPerBlockAllocateNothing)
{
    runManually();
    set (DrovaneV2Processor::lfoId (0, 0), 1.0f);
    set (DrovaneV2Processor::lfoId (1, 0), 1.0f);
    set ("tonicFromMidi", 1.0f);
    set ("fadeIn", 0.5f);
    playChord (0, { 48, 52, 55, 60, 64, 67 }, 0.1f);
    select (7, { 55, 59, 62, 67 });
    processor.prepareToPlay (sampleRate, blockSize);
    playHead.play (0);

    // Hosts reserve their MIDI buffer before they start; so does this one.
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::AudioBuffer<float> buffer (0, blockSize);
    juce::Random random (7);

    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        for (int i = 0; i < 1000; ++i)
        {
            const auto m = [&]
            {
                const auto channel = random.nextInt ({ 1, 3 });
                const auto note = random.nextBool() ? 43 : random.nextInt ({ 36, 96 });
                // Spreads the thousand messages across the block in order: i = 999 lands at 999 *
                // 512 / 1000 = 511.
                const auto position = i * blockSize / 1000;
                switch (i % 5)
                {
                    case 0: return noteOn (channel, note, 90, position);
                    case 1: return noteOff (channel, note, position);
                    case 2: return controller (channel, random.nextBool() ? 64 : 1, random.nextInt (128), position);
                    // Pitch bend on channel 1 with a random high byte.
                    case 3: return Message { { 0xE0, 0, (std::uint8_t) random.nextInt (128) }, position };
                    // Every 100th message (i = 4, 104, ...) is controller 123; the others in this
                    // slot are note-ons with velocity 0.
                    default: return i % 100 == 4 ? controller (channel, 123, 0, position) : noteOn (channel, note, 0, position);
                }
            }();
            midi.addEvent (m.bytes.data(), (int) m.bytes.size(), m.position);
        }

        const testsupport::ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
        playHead.advance (blockSize);
    }

    EXPECT_TRUE (processor.publishedRunning.load());
}
