/*
 * Tests saving and restoring processor state through the testsupport save and load helpers, whose
 * blocks unpack with getXmlFromBinary into an XML tree. The tests cover the layout a fresh
 * instance writes, a full round trip from a scrambled instance, the editor zoom attribute,
 * restores racing the timer, the audio thread and a host thread, rejection of malformed or foreign
 * data without any change, and the conversion of older layouts and legacy modulator parameters.
 * envelope and rawEnvelope build input blocks by hand, savedXml and paramValue read a save back,
 * and scramble moves every saved aspect away from its default.
 */
#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/PitchMasks.h"
#include "tests/support/SavedState.h"
#include "tests/support/StateRestoration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testsupport::load;
using testsupport::majorPentatonic;
using testsupport::notes;
using testsupport::plain;
using testsupport::save;
using testsupport::setPlain;

namespace
{
// A hand-written state in the framework's binary envelope, as a host hands it back.
juce::MemoryBlock envelope (const char* xmlText)
{
    // The text must parse: the assertion stops debug builds, and the dereference below needs a
    // non-null element.
    const auto xml = juce::parseXML (juce::String (xmlText));
    jassert (xml != nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// The envelope around any text, well-formed or not.
juce::MemoryBlock rawEnvelope (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // A 32-bit marker and the text's byte count, then the bytes exactly as given; nothing is
    // parsed, so malformed XML or invalid UTF-8 reaches the restore path unaltered.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    return block;
}

std::unique_ptr<juce::XmlElement> savedXml (DrovaneV2Processor& processor)
{
    const auto block = save (processor);
    // Returns null if the saved block does not unpack, which the first test guards with ASSERT_NE.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::String paramValue (const juce::XmlElement& xml, const juce::String& id)
{
    // Looks only at direct children, matching on the id attribute and returning the value
    // attribute; "(missing)" is the marker tests compare against to require that a parameter was
    // dropped.
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value");
    return "(missing)";
}

// A processor moved well away from its defaults in every respect a state carries.
void scramble (DrovaneV2Processor& processor)
{
    // A fixed seed of 42 gives the same scrambled state on every run, so failures reproduce.
    juce::Random random (42);
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() != "root" && ! ranged->getParameterID().startsWith ("key_"))
                p->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));

    // run is switched on so the round trip can show it comes back off.
    setPlain (processor.parameters, "run", 1.0f);
    // Set after the random parameter writes, so the program's six ranges replace the random ones,
    // and before the random maps below, which replace the maps the program wrote.
    processor.setCurrentProgram (8);
    processor.requestRoot (9);

    for (auto& map : processor.rootMaps)
    {
        // Only the low 60 bits are kept, as the load drops higher bits (see the current-version
        // conversion case); ANDing the lock mask with the selection keeps every lock on a selected
        // pitch.
        const auto selected = (std::uint64_t) random.nextInt64() & ((std::uint64_t { 1 } << 60) - 1);
        map.selected.store (selected);
        map.locked.store (selected & (std::uint64_t) random.nextInt64());
    }
}
} // namespace

TEST (State, FreshInstanceSavesVersion12WithAllMaps)
{
    DrovaneV2Processor processor;
    const auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "DrovaneV2");   // exactly: the framework's own check ignores letter case
    EXPECT_EQ (xml->getStringAttribute ("version"), "12");
    // A fresh instance starts on program 3, Texture.
    EXPECT_EQ (xml->getStringAttribute ("program"), "3");
    EXPECT_EQ (xml->getStringAttribute ("pitches2"), "a54a54a54000");   // D major pentatonic, MIDI 50..83
    EXPECT_EQ (xml->getStringAttribute ("pitches0"), "295295295000");
    // Each of the twelve roots gets its own locked attribute, written as "0" when empty.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (xml->getStringAttribute ("locked" + juce::String (k)), "0") << k;

    // root and the key buttons are saved as ordinary parameter children: root D with only key_d
    // on.
    EXPECT_EQ (paramValue (*xml, "root"), "2");
    EXPECT_EQ (paramValue (*xml, "key_d"), "1");
    EXPECT_EQ (paramValue (*xml, "key_c"), "0");
}

TEST (State, RoundTripRestoresEverythingButRun)
{
    DrovaneV2Processor original;
    scramble (original);
    const auto block = save (original);

    DrovaneV2Processor restored;
    load (restored, block);

    // Root and program come back as scramble left them: root A (9) and program 8.
    EXPECT_EQ (restored.currentRoot.load(), 9);
    EXPECT_EQ (restored.getCurrentProgram(), 8);
    for (size_t k = 0; k < 12; ++k)
    {
        EXPECT_EQ (restored.rootMaps[k].selected.load(), original.rootMaps[k].selected.load()) << k;
        EXPECT_EQ (restored.rootMaps[k].locked.load(), original.rootMaps[k].locked.load()) << k;
    }

    // Parameters are compared by position, which relies on both instances declaring them in the
    // same order; the size check comes first so the indexing stays in bounds.
    const auto& before = original.getParameters();
    const auto& after = restored.getParameters();
    ASSERT_EQ (before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (after[i])->getParameterID();
        // run is never restored: it must read 0 whatever was saved.
        const auto expected = id == "run" ? 0.0f : before[i]->getValue();
        EXPECT_NEAR (after[i]->getValue(), expected, 1.0e-6f) << id;
    }

    // The restored root must not be overwritten by a stale parameter on the next timer tick.
    restored.syncRootButtons();
    EXPECT_EQ (restored.currentRoot.load(), 9);
    // key_a is the button for root 9.
    EXPECT_EQ (plain (restored.parameters, "key_a"), 1.0f);
}

TEST (State, TheEditorsZoomComesBackWithTheProjectAndOlderStatesHaveNone)
{
    DrovaneV2Processor original;
    original.editorZoom = 1.25f;

    DrovaneV2Processor restored;
    load (restored, save (original));
    EXPECT_FLOAT_EQ (restored.editorZoom.load(), 1.25f);

    // A state saved before the zoom was kept: none, so the editor opens at the user's.
    DrovaneV2Processor older;
    // Loading a state without the attribute resets the zoom to 0 instead of keeping 1.25, and the
    // next save then writes no attribute at all.
    load (restored, save (older));
    EXPECT_FLOAT_EQ (restored.editorZoom.load(), 0.0f);
    const auto block = save (restored);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_FALSE (xml->hasAttribute ("editorZoom"));
}

// A host reads every parameter right after a restore to refresh its controller.
TEST (State, EveryParameterReadsAsSavedAsSoonAsARestoreReturns)
{
    DrovaneV2Processor processor;
    // run is named as the one parameter not restored; the lambda hands the helper the timer step,
    // syncRootButtons.
    testsupport::expectEveryParameterRestored (processor, { "run" }, [&] { processor.syncRootButtons(); });
}

// Nothing that began before a restore (the timer mirroring the root into the key buttons,
// the audio thread's root change) may write a parameter after it returns, whichever threads run them.
TEST (State, RestoresHoldWhileTimersAudioAndOtherProcessesRun)
{
    DrovaneV2Processor processor, reference;
    testsupport::expectRestoresHoldWhileEverythingRuns (processor, reference);
}

// A host may deliver a root change on a thread of its own while another thread restores
// (a validator's queued values flushed on its message thread): a change whose parameter
// was written before the restore began must not outlast it. A listener of the test holds
// each delivery between the parameter's write and the processor hearing of it until the
// restore has begun.
TEST (State, ARootChangeDeliveredWhileARestoreRunsDoesNotOutlastIt)
{
    DrovaneV2Processor processor;
    // Root D is saved; each round then moves the root to F and writes key_a before restoring, so a
    // leftover of either change shows as a root other than 2.
    constexpr int savedRoot = 2;
    processor.requestRoot (savedRoot);
    const auto state = save (processor);

    struct HoldUntilRestoreBegins : juce::AudioProcessorValueTreeState::Listener
    {
        explicit HoldUntilRestoreBegins (DrovaneV2Processor& p) : processor (p) {}

        void parameterChanged (const juce::String&, float) override
        {
            // Only the delivery thread is held; notifications on any other thread pass straight
            // through.
            if (std::this_thread::get_id() != deliveryThread.load())
                return;
            // Spins until the restore has put root D back, capped at 5000 ms so a failed restore
            // fails the round instead of hanging.
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (processor.currentRoot.load() != savedRoot && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
        }

        DrovaneV2Processor& processor;
        // Holds no thread id until the delivery thread stores its own, so no notification matches
        // before then.
        std::atomic<std::thread::id> deliveryThread {};
    } hold { processor };

    const auto keyId = juce::String ("key_a");
    processor.parameters.addParameterListener (keyId, &hold);   // heard before the processor's own listener

    for (int round = 0; round < 20; ++round)
    {
        // Moving the root away from D first gives the restore something to undo in every round.
        processor.requestRoot (5);
        auto* key = processor.parameters.getParameter (keyId);

        // The delivery thread writes key_a; the hold listener then stalls it before the
        // processor's listener hears of the change.
        std::thread delivery ([&]
        {
            hold.deliveryThread.store (std::this_thread::get_id());
            key->setValueNotifyingHost (1.0f);
        });
        // Waits until the write has landed in the parameter, so the restore begins after the write
        // but before its delivery completes.
        while (key->getValue() < 0.5f)
            std::this_thread::yield();
        load (processor, state);
        // After the join the held delivery has finished, so any late effect of key_a has already
        // happened when the root is checked.
        delivery.join();

        EXPECT_EQ (processor.currentRoot.load(), savedRoot) << "round " << round;
        // The next tick must publish D and leave key_a off, not reinstate the delivered A.
        processor.syncRootButtons();
        EXPECT_EQ (plain (processor.parameters, "root"), (float) savedRoot) << "round " << round;
        EXPECT_EQ (plain (processor.parameters, keyId), 0.0f) << "round " << round;
    }

    processor.parameters.removeParameterListener (keyId, &hold);
}

TEST (State, DataThatIsNotOurStateChangesNothing)
{
    // One valid scrambled state supplies the header-only and truncated cases below.
    const auto valid = [] { DrovaneV2Processor p; scramble (p); return save (p); }();

    juce::MemoryBlock randomBytes (600);
    juce::Random (7).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    // The first 8 bytes are the marker and length only, with none of the text they announce.
    const juce::MemoryBlock header (valid.getData(), 8);

    struct Case { const char* name; juce::MemoryBlock data; };
    const Case cases[] = {
        { "random bytes", randomBytes },
        { "empty", {} },
        { "envelope header only", header },
        { "truncated state", truncated },
        { "another plug-in's root tag", envelope (R"(<Drovane version="12" program="0"><PARAM id="root" value="5"/></Drovane>)") },
        { "our root tag in other letter case",
          envelope (R"(<drovanev2 version="12" program="0"><PARAM id="root" value="5"/></drovanev2>)") },
        { "not XML inside the envelope", rawEnvelope ("<<<>>>&&&&&&") },
        { "text ending inside a multi-byte character", rawEnvelope ("<DrovaneV2 version=\"12\" program=\"0\"/>\xe2") },
        { "a processing instruction inside the state",
          rawEnvelope ("<?xml version=\"1.0\"?><DrovaneV2 version=\"12\" program=\"0\"><?x?>text</DrovaneV2>") },
        { "an attribute named twice", rawEnvelope ("<DrovaneV2 version=\"12\" program=\"0\" program=\"1\"/>") },
        { "an attribute named twice in a parameter",
          rawEnvelope ("<DrovaneV2 version=\"12\" program=\"0\"><PARAM id=\"root\" value=\"5\" value=\"7\"/></DrovaneV2>") },
        // Parsed as a character that the next save writes in a form no reader accepts.
        { "an overlong character in an element name",
          rawEnvelope ("<DrovaneV2 version=\"12\" program=\"0\"><PAR\xc0\xb2 id=\"cc7\"/></DrovaneV2>") },
        { "an encoded surrogate", rawEnvelope ("<DrovaneV2 version=\"12\" program=\"\xed\xa0\x80\"/>") },
    };

    for (const auto& c : cases)
    {
        DrovaneV2Processor processor;
        // A non-default program, root, jumpBias and a toggleLock call, so a partial load would
        // show in the saved bytes.
        processor.setCurrentProgram (6);
        processor.requestRoot (4);
        processor.toggleLock (64);
        setPlain (processor.parameters, "jumpBias", 13.0f);
        const auto before = save (processor);

        load (processor, c.data);

        // Each rejected input must leave every saved byte and the root exactly as before.
        EXPECT_EQ (save (processor), before) << c.name;
        EXPECT_EQ (processor.currentRoot.load(), 4) << c.name;
    }

    DrovaneV2Processor processor;
    const auto before = save (processor);
    // A null pointer with a non-zero size must also change nothing.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (save (processor), before);
}

TEST (State, OlderLayoutsAreConverted)
{
    // The expected selected and locked masks for one root after the load.
    struct RootMaps { int root; std::uint64_t selected, locked; };
    struct Case
    {
        const char* name;
        const char* xml;
        int program, root;
        std::vector<RootMaps> maps;
        std::vector<std::pair<const char*, float>> parameters;
    };

    // Expected maps from major pentatonic scales over the ranges the Texture and Texture Thick
    // programs use, 60..71 and 54..77, for pitch class k.
    const auto texture = [] (int k) { return majorPentatonic (k, 60, 71); };
    const auto thick = [] (int k) { return majorPentatonic (k, 54, 77); };

    // Each case gives the XML, the expected program and root, masks for some roots and some
    // parameter values; roots and parameters not listed are not checked.
    const Case cases[] = {
        { "current version: locks only where selected, bits above the grid dropped",
          R"(<DrovaneV2 version="12" program="4" pitches3="f0" locked3="ff" locked5="ff"
                        pitches4="f000000000000001"><PARAM id="root" value="3"/></DrovaneV2>)",
          4, 3, { { 3, 0xf0, 0xf0 }, { 5, 0, 0 }, { 4, 1, 0 }, { 0, 0, 0 } }, {} },

        { "version 9: tonic options added, its own CC pass-through kept",
          R"(<DrovaneV2 version="9" program="3"><PARAM id="passThrough" value="0"/>
                        <PARAM id="ccPassThrough" value="0"/></DrovaneV2>)",
          3, 2, {},
          { { "tonicFromMidi", 0 }, { "tonicChannel", 0 }, { "tonicOctave", 0 }, { "consumeTonic", 1 },
            { "ccPassThrough", 0 }, { "velocityMin", 90 }, { "velocityMax", 110 }, { "chordMovement", 1 } } },

        { "version 9 without CC pass-through: the default, not the note pass-through",
          R"(<DrovaneV2 version="9"><PARAM id="passThrough" value="0"/></DrovaneV2>)",
          3, 2, {}, { { "ccPassThrough", 1 }, { "passThrough", 0 } } },

        { "version 8: CC pass-through follows the note pass-through",
          R"(<DrovaneV2 version="8"><PARAM id="passThrough" value="0"/></DrovaneV2>)",
          3, 2, {}, { { "ccPassThrough", 0 }, { "passThrough", 0 } } },

        { "version 0, style 0: one locked root note, Texture elsewhere",
          R"(<DrovaneV2 pitches="12345"><PARAM id="style" value="0"/><PARAM id="root" value="4"/>
                        <PARAM id="movement" value="25"/></DrovaneV2>)",
          3, 4, { { 4, notes ({ 40 }), notes ({ 40 }) }, { 0, texture (0), 0 }, { 11, texture (11), 0 } },
          { { "movementMin", 7 }, { "movementMax", 20 }, { "densityMin", 0 }, { "densityMax", 0 } } },

        { "version 0, style 2 minor with a matching tag keeps its notes, longer movement",
          R"(<DrovaneV2 version="0" program="4" pitches="17451448556060704"><PARAM id="style" value="2.0"/>
                        <PARAM id="scale" value="1"/><PARAM id="root" value="1"/><PARAM id="movement" value="50"/>
                        <PARAM id="density" value="100"/></DrovaneV2>)",
          4, 1, { { 1, notes ({ 41 }), 0 }, { 2, thick (2), 0 } },
          { { "movementMin", 15 }, { "movementMax", 45 }, { "densityMin", 1 }, { "densityMax", 1 } } },

        { "version 1, other styles: scale from MIDI 48, density from the old value",
          R"(<DrovaneV2 version="1" pitches="77"><PARAM id="root" value="0"/><PARAM id="density" value="100"/></DrovaneV2>)",
          3, 0, { { 0, majorPentatonic (0, 48, 83), 0 } },
          { { "densityMin", 1 }, { "densityMax", 3 }, { "movementMin", 7 }, { "movementMax", 20 } } },

        { "version 6: tag moved to the top, decimal word",
          R"(<DrovaneV2 version="6" program="3" pitches="844424930148352"><PARAM id="root" value="2"/></DrovaneV2>)",
          3, 2, { { 2, notes ({ 50 }), 0 }, { 7, texture (7), 0 } }, {} },

        { "version 10, owner D, root F: F gets the selection rotated within the grid",
          R"(<DrovaneV2 version="10" program="4" pitches="3400000000044000" locked="3000000000004000">
                        <PARAM id="root" value="5"/></DrovaneV2>)",
          4, 5, { { 2, notes ({ 50, 54, 94 }), notes ({ 50 }) }, { 5, notes ({ 37, 53, 57 }), notes ({ 53 }) },
               { 0, thick (0), 0 }, { 9, thick (9), 0 } }, {} },

        { "version 5, minor scale, tag of the major scale: G minor pentatonic from MIDI 48, locks kept within it",
          R"(<DrovaneV2 version="5" pitches="2251799813701632" locked="1572864"><PARAM id="scale" value="1"/>
                        <PARAM id="root" value="7"/></DrovaneV2>)",
          3, 7, { { 7, majorPentatonic (10, 48, 83), notes ({ 55 }) },   // Bb major = G minor pentatonic
                  { 0, texture (0), 0 }, { 10, texture (10), 0 } }, {} },

        { "version 10, untagged locks, selection made for D, root F: F takes the locks as they are",
          R"(<DrovaneV2 version="10" program="4" pitches="3000000000044000" locked="24000">
                        <PARAM id="root" value="5"/></DrovaneV2>)",
          4, 5, { { 2, notes ({ 50, 54 }), 0 }, { 5, notes ({ 53, 57 }), notes ({ 53 }) }, { 0, thick (0), 0 } }, {} },

        { "version 10, owner tag 14: pentatonic 54..77 on every root, drones of the program kept where they fit",
          R"(<DrovaneV2 version="10" program="0" pitches="e000000000000000"/>)",
          0, 2, { { 0, thick (0), 0 }, { 7, thick (7), notes ({ 55 }) }, { 11, thick (11), notes ({ 59 }) }, { 2, thick (2), 0 } },
          {} },

        { "version 11, a drone program: other roots get its locked drones",
          R"(<DrovaneV2 version="11" program="0" pitches="1000000000001001"><PARAM id="root" value="0"/></DrovaneV2>)",
          0, 0, { { 0, notes ({ 36, 48 }), 0 }, { 3, notes ({ 51 }), notes ({ 51 }) } }, {} },

        { "root and program out of range are clamped, a later version reads as 12",
          R"(<DrovaneV2 version="40" program="99" pitches11="1"><PARAM id="root" value="30"/></DrovaneV2>)",
          10, 11, { { 11, 1, 0 } }, { { "root", 11 }, { "key_b", 1 }, { "key_d", 0 } } },
    };

    for (const auto& c : cases)
    {
        DrovaneV2Processor processor;
        // run is turned on first so every case also checks that a load turns it off.
        setPlain (processor.parameters, "run", 1.0f);
        load (processor, envelope (c.xml));

        EXPECT_EQ (processor.getCurrentProgram(), c.program) << c.name;
        EXPECT_EQ (processor.currentRoot.load(), c.root) << c.name;
        EXPECT_EQ (plain (processor.parameters, "run"), 0.0f) << c.name;
        for (const auto& m : c.maps)
        {
            // Only the roots a case lists are compared; the rest may hold whatever the conversion
            // filled in.
            EXPECT_EQ (processor.rootMaps[(size_t) m.root].selected.load(), m.selected) << c.name << ", root " << m.root;
            EXPECT_EQ (processor.rootMaps[(size_t) m.root].locked.load(), m.locked) << c.name << ", root " << m.root;
        }
        // A 1e-4 tolerance lets converted times and densities match their expected plain values
        // after float arithmetic.
        for (const auto& [id, value] : c.parameters)
            EXPECT_NEAR (plain (processor.parameters, id), value, 1.0e-4f) << c.name << ", " << id;
    }
}

TEST (State, LegacyModulatorsAreConvertedAndTheirOldChildrenDropped)
{
    DrovaneV2Processor processor;
    // A version 3 state with old-style lfo2 parameters, an unprefixed "base", a "cc7" switch and
    // an unknown root attribute.
    load (processor, envelope (R"(<DrovaneV2 version="3" extra="kept">
        <PARAM id="lfo2_base" value="64"/><PARAM id="lfo2_depth" value="50"/>
        <PARAM id="lfo2_variation" value="60"/><PARAM id="lfo2_movement" value="5"/>
        <PARAM id="base" value="10"/><PARAM id="cc7" value="1"/></DrovaneV2>)"));

    const std::pair<const char*, float> expected[] = {
        { "lfo2_valueMin", 0 }, { "lfo2_valueMax", 127 },   // 1.27 x 50 rounds to 64
        { "lfo2_waitMin", 60 }, { "lfo2_waitMax", 60 }, { "lfo2_glideMin", 5 }, { "lfo2_glideMax", 5 },
        { "lfo1_valueMin", 23 }, { "lfo1_valueMax", 127 },  // centre 80, depth 45
        { "lfo1_waitMin", 35 }, { "lfo1_glideMax", 25 },
        { "lfo2_enabled", 0 }, { "lfo2_cc", 1 },            // the "cc7" switch belongs to version 2 and older
    };
    // Exact comparison: converted modulator values are whole numbers.
    for (const auto& [id, value] : expected)
        EXPECT_EQ (plain (processor.parameters, id), value) << id;

    // The old lfo2 children are removed from the saved state, while the unprefixed "base" and the
    // unknown attribute extra are kept as read.
    const auto xml = savedXml (processor);
    for (auto* id : { "lfo2_base", "lfo2_depth", "lfo2_variation", "lfo2_movement" })
        EXPECT_EQ (paramValue (*xml, id), "(missing)") << id;
    EXPECT_EQ (paramValue (*xml, "base"), "10");
    EXPECT_EQ (xml->getStringAttribute ("extra"), "kept");

    DrovaneV2Processor older;
    // Version 2: cc11 off and cc7 on decide which modulators are enabled, and lfo2 takes
    // controller 7.
    load (older, envelope (R"(<DrovaneV2 version="2"><PARAM id="base" value="70"/><PARAM id="depth" value="10"/>
        <PARAM id="cc11" value="0"/><PARAM id="cc7" value="1"/></DrovaneV2>)"));

    // One base/depth pair reaches more than one modulator: both lfo1 and lfo4 take their ranges
    // from base 70 and depth 10.
    const std::pair<const char*, float> shared[] = {
        { "lfo1_enabled", 0 }, { "lfo2_enabled", 1 }, { "lfo2_cc", 7 },
        { "lfo1_valueMin", 57 }, { "lfo4_valueMax", 83 },
    };
    for (const auto& [id, value] : shared)
        EXPECT_EQ (plain (older.parameters, id), value) << id;
}
