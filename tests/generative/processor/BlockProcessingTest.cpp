/*
 * Exercises single blocks of processing through ProcessorFixture and ProcessorRig, comparing the
 * output message by message, positions included. It covers the engine's notes yielding to the
 * player's, root triggers from MIDI and their channel and octave filters, and the pass-through
 * rules for notes and controllers. It also covers all-notes-off, clamping of event positions,
 * transport jumps, hosts that send no position, state loading, overlong blocks, bypass, the
 * published engine view, and the pausing of a fade-in across prepare and release. Fixture tests
 * share one processor across their steps, while table tests build a fresh ProcessorRig per case so
 * no state carries between cases.
 */
#include "BlockProcessingFixture.h"
#include "tests/support/ScopedPluginFormat.h"
#include "tests/support/SavedState.h"

#include <algorithm>

using namespace blocktest;
using Messages = std::vector<Message>;

namespace
{
// Keeps messages whose status high nibble equals type, such as 0x90 for note-ons (velocity 0
// included) and 0x80 for note-offs.
Messages withType (const Messages& messages, int type)
{
    Messages found;
    std::copy_if (messages.begin(), messages.end(), std::back_inserter (found),
                  [type] (const Message& m) { return (m.bytes[0] & 0xF0) == type; });
    return found;
}

// Returns the value of the first controller 11 at sample 0, or -1 if there is none; callers use it
// to tell a fresh fade-in (0) from a resumed one (above 0).
int firstExpressionAtStart (const Messages& messages)
{
    for (const auto& m : messages)
        if (m.position == 0 && m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 11)
            return m.bytes[2];
    return -1;
}
} // namespace

//==============================================================================
using BlockProcessing = ProcessorFixture;

TEST_F (BlockProcessing, EngineNoteGivesWayToThePlayersNote)
{
    runManually();
    playChord (0, { 60 }, 0.1f);   // a new chord every 4410 samples

    EXPECT_EQ (run (blockSize), (Messages { noteOn (1, 60, 100, 0) }));
    // The player strikes the engine's own pitch at sample 100; the engine's note ends at that
    // position, just before the player's note-on, so the two never overlap on the same key.
    EXPECT_EQ (run (blockSize, { noteOn (1, 60, 90, 100) }),
               (Messages { noteOff (1, 60, 100), noteOn (1, 60, 90, 100) }));

    // Later chords find the pitch held at the input and stay silent.
    EXPECT_EQ (runFor (4 * 4410), Messages {});

    // The player's note-off passes, and from then on the chords sound again: one note-on within
    // the next 4410 samples.
    EXPECT_EQ (run (blockSize, { noteOff (1, 60, 0) }), (Messages { noteOff (1, 60, 0) }));
    EXPECT_EQ (withType (runFor (4410), 0x90).size(), 1u);
}

// A trigger passes only when it is not consumed and note pass-through is on; in the other three
// cases it is swallowed.
TEST (BlockProcessingTable, RootTriggerMovesTheEngineAndIsSwallowedUnlessItWouldPass)
{
    struct Case { bool consume, notePass, passes; };
    const Case cases[] = { { true, true, false }, { false, true, true }, { false, false, false }, { true, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "consume " << c.consume << ", note pass-through " << c.notePass);
        ProcessorRig rig;
        rig.set ("tonicFromMidi", 1.0f);
        rig.set ("consumeTonic", c.consume ? 1.0f : 0.0f);
        rig.set ("passThrough", c.notePass ? 1.0f : 0.0f);
        rig.runManually();
        rig.playChord (0, { 60 });
        rig.select (2, { 74 });

        EXPECT_EQ (rig.run (rig.blockSize), (Messages { noteOn (1, 60, 100, 0) }));

        // The engine answers the new root at the trigger's position, after the trigger itself.
        Messages expected { noteOff (1, 60, 200), noteOn (1, 74, 100, 200) };
        if (c.passes)
            expected.insert (expected.begin(), noteOn (1, 62, 80, 200));

        // Note 62 gives 62 % 12 = 2 as the new root, and the engine answers with 74 at the same
        // sample.
        EXPECT_EQ (rig.run (rig.blockSize, { noteOn (1, 62, 80, 200) }), expected);
        EXPECT_EQ (rig.processor.currentRoot.load(), 2);

        // The trigger's note-off passes exactly when its note-on did, so a swallowed trigger never
        // leaves a stray note-off.
        EXPECT_EQ (rig.run (rig.blockSize, { noteOff (1, 62, 50) }),
                   c.passes ? Messages { noteOff (1, 62, 50) } : Messages {});
    }
}

// Channel choice 0 accepts any channel and choice n accepts channel n. Octave choice 0 accepts any
// octave, and choice n accepts notes 12 * (n - 1) to 12 * (n - 1) + 11: choice 5 covers 48 to 59,
// choice 1 covers 0 to 11, and choice 11 covers 120 and up.
TEST_F (BlockProcessing, TriggerChannelAndOctaveFilters)
{
    struct Case { int channelChoice, octaveChoice, channel, note, velocity; bool triggers; };
    const Case cases[] = {
        { 0, 0, 1, 0, 100, true },
        { 0, 0, 16, 127, 100, true },
        { 0, 0, 1, 50, 0, false },     // a note-on with velocity 0 is a note-off
        { 0, 5, 1, 47, 100, false },
        { 0, 5, 1, 48, 100, true },
        { 0, 5, 1, 59, 100, true },
        { 0, 5, 1, 60, 100, false },
        { 0, 1, 1, 11, 100, true },
        { 0, 1, 1, 12, 100, false },
        { 0, 11, 1, 120, 100, true },
        { 2, 0, 1, 50, 100, false },
        { 2, 0, 2, 50, 100, true },
    };

    set ("tonicFromMidi", 1.0f);
    set ("consumeTonic", 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channel choice " << c.channelChoice << ", octave choice " << c.octaveChoice
                                         << ", input " << c.channel << "/" << c.note);
        set ("tonicChannel", (float) c.channelChoice);
        set ("tonicOctave", (float) c.octaveChoice);
        // The root is reset to 5 in every case, so a trigger shows as note % 12 (127 gives 7) and
        // a non-trigger leaves 5.
        processor.currentRoot.store (5);

        const auto input = noteOn (c.channel, c.note, c.velocity, 0);
        const auto output = run (blockSize, { input });

        EXPECT_EQ (processor.currentRoot.load(), c.triggers ? c.note % 12 : 5);
        // consumeTonic is on, so triggers are swallowed and every other note passes unchanged.
        EXPECT_EQ (output, c.triggers ? Messages {} : Messages { input });

        // Releases the key so the next case starts with no held input.
        run (blockSize, { noteOff (c.channel, c.note, 0) });
    }
}

TEST_F (BlockProcessing, SustainReleasesAndNoteOffsOfPassedNotesAlwaysPass)
{
    // With controller pass-through off, sustain values below 64 (0 and 63) still pass as releases,
    // while 127 and controller 1 are dropped; note-ons pass because note pass-through is still on.
    set ("ccPassThrough", 0.0f);

    EXPECT_EQ (run (blockSize, { controller (1, 64, 0, 10), controller (1, 64, 127, 20), controller (1, 64, 63, 25),
                                 controller (1, 1, 50, 30), noteOn (1, 40, 100, 40), noteOn (2, 40, 100, 41) }),
               (Messages { controller (1, 64, 0, 10), controller (1, 64, 63, 25), noteOn (1, 40, 100, 40),
                           noteOn (2, 40, 100, 41) }));

    set ("passThrough", 0.0f);
    const Message pitchBend { { 0xE0, 0, 64 }, 8 };
    const Message programChange { { 0xC0, 5 }, 9 };

    // Note 40 on channel 1 passed earlier, so its note-off passes, while note 41 never passed and
    // its note-off is dropped. The new note-on, pitch bend and program change are dropped. The
    // velocity-0 note-on ends channel 2's note 40 and passes, so the later note-off has nothing
    // left to end.
    EXPECT_EQ (run (blockSize, { noteOff (1, 40, 5), noteOff (1, 41, 6), noteOn (1, 42, 100, 7), pitchBend,
                                 programChange, noteOn (2, 40, 0, 10), noteOff (2, 40, 11) }),
               (Messages { noteOff (1, 40, 5), noteOn (2, 40, 0, 10) }));
}

TEST_F (BlockProcessing, AllNotesOffEndsTheEngineNotesOfItsChannelFirst)
{
    runManually();
    set ("channel", 2.0f);
    playChord (0, { 60, 64 });
    EXPECT_EQ (withType (run (blockSize), 0x90).size(), 2u);

    for (const auto number : { 123, 120 })
    {
        SCOPED_TRACE (number);
        // The controller on channel 3 passes without touching the engine; the one on channel 2 is
        // preceded at the same sample by note-offs for the engine's chord.
        EXPECT_EQ (run (blockSize, { controller (3, number, 0, 100), controller (2, number, 0, 300) }),
                   (Messages { controller (3, number, 0, 100), noteOff (2, 60, 300), noteOff (2, 64, 300),
                               controller (2, number, 0, 300) }));

        // Stopping and restarting the engine lets it sound the chord again before the round for
        // controller 120.
        set ("run", 0.0f);
        run (blockSize);
        set ("run", 1.0f);
        run (blockSize);
    }
}

TEST (BlockProcessingTable, AllNotesOffForgetsSwallowedTriggers)
{
    // A trigger note-on is swallowed, an all-notes-off follows on its channel, and root
    // from MIDI is switched off: from then on note 62 is an ordinary note, on and off.
    // Only the released key shows a count the all-notes-off failed to clear; the note-off of
    // a key struck again passes in any case, because its note-on passed.
    struct Case { const char* what; Messages afterPanic; };
    const Case cases[] = {
        { "trigger key released", { noteOff (1, 62, 10) } },
        { "key struck again", { noteOn (1, 62, 90, 10), noteOff (1, 62, 20) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig;
        rig.set ("tonicFromMidi", 1.0f);
        rig.set ("consumeTonic", 1.0f);

        EXPECT_EQ (rig.run (rig.blockSize, { noteOn (1, 62, 80, 5) }), Messages {});
        EXPECT_EQ (rig.run (rig.blockSize, { controller (1, 123, 0, 5) }), (Messages { controller (1, 123, 0, 5) }));

        rig.set ("tonicFromMidi", 0.0f);
        EXPECT_EQ (rig.run (rig.blockSize, c.afterPanic), c.afterPanic);
    }
}

TEST_F (BlockProcessing, EventsOutsideTheBlockMoveToItsEdges)
{
    // Position -30 moves to 0 and blockSize + 70 moves to blockSize - 1; events are moved, never
    // dropped.
    EXPECT_EQ (run (blockSize, { noteOn (1, 40, 100, -30), noteOn (1, 41, 100, blockSize + 70) }),
               (Messages { noteOn (1, 40, 100, 0), noteOn (1, 41, 100, blockSize - 1) }));
}

TEST (BlockProcessingTable, TransportJumpOfMoreThanATenthOfASecondRestarts)
{
    struct Case { const char* what; std::int64_t secondBlockTime; bool restarts; };
    // A tenth of a second at 44100 Hz is 4410 samples. 441512 is where a continuous run lands
    // after the first block, and the 4410 and 4411 cases show that a jump must exceed 4410 samples
    // in either direction to restart.
    const Case cases[] = {
        { "continuous", 441512, false },
        { "4410 samples ahead", 441512 + 4410, false },
        { "4411 samples ahead", 441512 + 4411, true },
        { "4410 samples back", 441512 - 4410, false },
        { "4411 samples back", 441512 - 4411, true },
        { "back to 0", 0, true },
    };

    // A fresh start with a fade-in sends expression 0 at once and again at its first tick.
    const Messages freshStart { controller (1, 11, 0, 0), noteOn (1, 60, 100, 0), controller (1, 11, 0, 0) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig;
        rig.playChord (0, { 60 });
        rig.set ("fadeIn", 1.0f);

        rig.playHead.play (441000);
        EXPECT_EQ (rig.run (rig.blockSize), freshStart);

        rig.playHead.play (c.secondBlockTime);
        auto restarted = freshStart;
        // A restart first ends the sounding note at sample 0, then repeats the fresh start.
        restarted.insert (restarted.begin(), noteOff (1, 60, 0));
        EXPECT_EQ (rig.run (rig.blockSize), c.restarts ? restarted : Messages {});
    }
}

// An LV2 host sends its position when its transport changes, not with every block: the
// engine plays on, and the time counted meanwhile meets the host's next position.
TEST (BlockProcessingTable, APositionSentOnceHoldsOnlyWhereTheFormatSendsItOnChange)
{
    using Format = juce::AudioProcessor::WrapperType;
    struct Case { Format format; bool playsOn; };
    // Only LV2 keeps playing when the position goes missing.
    const Case cases[] = { { Format::wrapperType_LV2, true }, { Format::wrapperType_VST3, false }, { Format::wrapperType_Undefined, false } };
    constexpr int silentBlocks = 10;   // longer than the 100 ms a jump needs

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.format));
        // The plugin format is set only while the rig is built inside this lambda.
        const auto rig = [&c]
        {
            const testsupport::ScopedPluginFormat format (c.format);
            return std::make_unique<ProcessorRig>();
        }();
        rig->playChord (0, { 60 });
        rig->playHead.play (441000);
        rig->run (rig->blockSize);

        rig->playHead.hasPosition = false;
        Messages meanwhile;
        for (int i = 0; i < silentBlocks; ++i)
            for (const auto& m : rig->run (rig->blockSize))
                meanwhile.push_back (m);
        // Without a position, the other formats end the note once, while LV2 plays on silently.
        EXPECT_EQ (meanwhile, c.playsOn ? Messages {} : Messages { noteOff (1, 60, 0) });

        if (c.playsOn)
        {
            rig->playHead.hasPosition = true;
            // The new position equals the time counted since the first block (one block plus ten
            // silent ones), so the engine sees no jump.
            rig->playHead.play (441000 + (silentBlocks + 1) * rig->blockSize);
            EXPECT_EQ (rig->run (rig->blockSize), Messages {}) << "no jump, so no restart";
        }
    }
}

TEST_F (BlockProcessing, LoadingAStateRestartsTheEngineAtTheNextBlock)
{
    playChord (0, { 60 });
    set ("fadeIn", 1.0f);
    playHead.play (0);
    run (blockSize);

    // A save and load round trip on the same processor.
    testsupport::load (processor, testsupport::save (processor));

    // The block after the load ends the old note and starts afresh, with the fade-in's expression
    // 0 before and after the note-on; the block after that adds nothing.
    EXPECT_EQ (run (blockSize), (Messages { noteOff (1, 60, 0), controller (1, 11, 0, 0), noteOn (1, 60, 100, 0),
                                            controller (1, 11, 0, 0) }));
    EXPECT_EQ (run (blockSize), Messages {});
}

TEST (BlockProcessingTable, BlockLongerThanTenSecondsStopsTheEngine)
{
    struct Case { int length; bool stops; };
    // 441000 samples is ten seconds at 44100 Hz: exactly ten keeps the engine running, one sample
    // more stops it.
    const Case cases[] = { { 441000, false }, { 441001, true }, { 500000, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        ProcessorRig rig;
        rig.set ("fadeIn", 1.0f);
        rig.playChord (0, { 60 });
        rig.playHead.play (0);
        rig.run (rig.blockSize);
        // Everything below assumes the engine is running, so the test stops here if it is not.
        ASSERT_TRUE (rig.processor.publishedRunning.load());

        const auto output = rig.run (c.length);
        EXPECT_EQ (rig.processor.publishedRunning.load(), ! c.stops);

        if (c.stops)
        {
            // The fade-in was cut short, so expression goes back to full; the next block starts afresh.
            EXPECT_EQ (output, (Messages { noteOff (1, 60, 0), controller (1, 11, 127, 0) }));
            // The block after the stop starts afresh, with a new fade-in from 0.
            EXPECT_EQ (rig.run (rig.blockSize),
                       (Messages { controller (1, 11, 0, 0), noteOn (1, 60, 100, 0), controller (1, 11, 0, 0) }));
        }
        else
        {
            // A block of exactly ten seconds ends no notes.
            EXPECT_TRUE (withType (output, 0x80).empty());
        }
    }
}

TEST_F (BlockProcessing, BypassEndsTheEngineThenPassesEveryInputEvent)
{
    runManually();
    set (DrovaneV2Processor::lfoId (0, 0), 1.0f);   // controller 11, values 23 to 127: centre 75
    set ("tonicFromMidi", 1.0f);
    set ("passThrough", 0.0f);
    playChord (0, { 60 });
    select (2, { 74 });

    // Modulator 1 starts at its centre value, 75, at sample 0.
    EXPECT_EQ (run (blockSize), (Messages { noteOn (1, 60, 100, 0), controller (1, 11, 75, 0) }));
    // Note 62 moves the root to 2; the engine ends 60 and plays 74 at the trigger's sample, and
    // the trigger itself is swallowed.
    EXPECT_EQ (run (blockSize, { noteOn (1, 62, 90, 100) }), (Messages { noteOff (1, 60, 100), noteOn (1, 74, 100, 100) }));

    const Message clock { { 0xF8 }, 60 };
    // In the bypassed block the engine ends note 74 and sends controller 11 at 75 at sample 0.
    // Every input event then passes unchanged, even with note pass-through off. Note 50 moves no
    // root and currentRoot stays 2.
    EXPECT_EQ (run (blockSize, { noteOff (1, 62, 10), noteOn (1, 50, 90, 20), controller (1, 1, 64, 30),
                                 noteOn (1, 64, 90, 40), noteOff (1, 50, 50), clock },
                    true),
               (Messages { noteOff (1, 74, 0), controller (1, 11, 75, 0), noteOn (1, 50, 90, 20),
                           controller (1, 1, 64, 30), noteOn (1, 64, 90, 40), noteOff (1, 50, 50), clock }));
    EXPECT_EQ (processor.currentRoot.load(), 2);
    EXPECT_FALSE (processor.publishedRunning.load());

    // A bypassed block with no input outputs nothing.
    EXPECT_EQ (run (blockSize, {}, true), Messages {});

    // Leaving bypass starts afresh.
    EXPECT_EQ (run (blockSize), (Messages { noteOn (1, 74, 100, 0), controller (1, 11, 75, 0) }));
}

TEST_F (BlockProcessing, PublishesTheEngineViewAfterEachBlock)
{
    runManually();
    set (DrovaneV2Processor::lfoId (0, 0), 1.0f);
    playChord (0, { 60, 67 });
    run (blockSize);

    EXPECT_TRUE (processor.publishedRunning.load());
    // Modulator 1 publishes its centre value, 75; disabled modulators publish -1.
    EXPECT_EQ (processor.publishedModulatorValues[0].load(), 75);
    for (size_t m = 1; m < processor.publishedModulatorValues.size(); ++m)
        EXPECT_EQ (processor.publishedModulatorValues[m].load(), -1);
    for (size_t i = 0; i < processor.publishedVelocities.size(); ++i)
        EXPECT_EQ (processor.publishedVelocities[i].load(), i == 24 || i == 31 ? 100 : 0) << i;

    processor.releaseResources();
    EXPECT_FALSE (processor.publishedRunning.load());

    // A block without samples is ignored: its MIDI stays and nothing is published.
    EXPECT_EQ (run (0, { noteOn (1, 40, 100, 0) }), (Messages { noteOn (1, 40, 100, 0) }));
    EXPECT_FALSE (processor.publishedRunning.load());

    // The next block with samples publishes the running state again.
    run (blockSize);
    EXPECT_TRUE (processor.publishedRunning.load());
}

TEST (BlockProcessingTable, PreparingOrReleasingPausesOnlyARunningFadeInThatFollowsTheTransport)
{
    enum class Action { prepareSameRate, prepareNewRate, release, stopHostThenRelease };
    struct Case { const char* what; bool manual; double secondsBefore; Action action; bool resumes; };
    const Case cases[] = {
        { "transport, same rate, fading", false, 0.5, Action::prepareSameRate, true },
        { "transport, new rate, fading", false, 0.5, Action::prepareNewRate, false },
        { "transport, same rate, fade over", false, 3.0, Action::prepareSameRate, false },
        { "manual, same rate, fading", true, 0.5, Action::prepareSameRate, false },
        { "transport, released while fading", false, 0.5, Action::release, true },
        { "manual, released while fading", true, 0.5, Action::release, false },
        { "transport, paused by the host, released", false, 0.5, Action::stopHostThenRelease, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorRig rig;
        if (c.manual)
            rig.runManually();
        rig.set ("fadeIn", 2.0f);
        rig.playChord (0, { 60 });
        rig.playHead.play (0);

        // A fade-in always starts from expression 0.
        ASSERT_EQ (firstExpressionAtStart (rig.run (rig.blockSize)), 0);
        // Advances 0.5 s into the 2 s fade, or 3 s, which is past its end.
        rig.runFor ((int) (c.secondsBefore * rig.sampleRate));

        switch (c.action)
        {
            case Action::prepareSameRate: rig.processor.prepareToPlay (rig.sampleRate, rig.blockSize); break;
            case Action::prepareNewRate:  rig.processor.prepareToPlay (48000.0, rig.blockSize); break;
            case Action::release:         rig.processor.releaseResources(); break;
            // The host stops for one block before the release and plays from 0 afterwards; even
            // so, the fade-in resumes.
            case Action::stopHostThenRelease:
                rig.playHead.stop();
                rig.run (rig.blockSize);
                rig.processor.releaseResources();
                rig.playHead.play (0);
                break;
        }

        // A resumed fade-in picks up at its current expression; a fresh one starts from 0.
        const auto expression = firstExpressionAtStart (rig.run (rig.blockSize));
        if (c.resumes)
            EXPECT_GT (expression, 0);
        else
            EXPECT_EQ (expression, 0);
    }
}
