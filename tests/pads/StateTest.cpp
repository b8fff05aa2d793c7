/*
 * Checks that a saved processor state comes back in full in a fresh instance (files, selected key,
 * editor zoom and parameters) while playback always returns stopped. It also checks that
 * malformed, older or foreign data is clamped, defaulted or ignored. `edited` rewrites a saved
 * state's XML to stand in for states written elsewhere. The PadState fixture restores into its own
 * processor and builds states whose selectedKey attribute holds any text.
 */
#include "tests/pads/RenderFixture.h"
#include "tests/pads/StatusTexts.h"
#include "tests/support/SavedState.h"
#include "tests/support/StateRestoration.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using testsupport::save;
using testsupport::TestAudio;

using namespace statustext;

namespace
{

/** A saved state changed by hand, as an older version or another program might have written it. */
juce::MemoryBlock edited (const juce::MemoryBlock& state, const std::function<void (juce::XmlElement&)>& edit)
{
    // getXmlFromBinary gives null for data that is not binary XML, and the edit dereferences it,
    // so only states made by save are passed in.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    edit (*xml);
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// Reads a parameter as a switch: a normalised value of 0.5 or more counts as on.
bool isOn (DrovaneProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getValue() >= 0.5f;
}

class PadState : public PadRender
{
protected:
    // Restores over whatever the test has already built up in the fixture's processor.
    void restore (const juce::MemoryBlock& state) { testsupport::load (processor, state); }

    /** A state of this processor whose selectedKey attribute reads as given. */
    juce::MemoryBlock withSelectedKey (const juce::String& text)
    {
        // Starts from a real saved state, so selectedKey is the only attribute that differs from
        // valid data.
        return edited (save (processor), [&] (juce::XmlElement& xml) { xml.setAttribute ("selectedKey", text); });
    }
};
} // namespace

TEST_F (PadState, FilesAndKeyComeBackInAFreshInstanceStopped)
{
    load (0, TestAudio {});
    load (4, TestAudio {});
    processor.requestKey (4);
    playAtFullGain();

    // The state is saved while playing, so that the test can show a restore does not bring
    // playback back.
    const auto state = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Drovane"));
    EXPECT_EQ (xml->getIntAttribute ("playing"), 1);
    EXPECT_EQ (xml->getIntAttribute ("selectedKey"), 4);
    // The only child is PARAMETERS, holding 19 parameter elements; adding a parameter changes this
    // count.
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildByName ("PARAMETERS")->getNumChildElements(), 19);

    // A separate instance, so nothing left in the first processor's memory can make the checks
    // pass.
    DrovaneProcessor fresh;
    ProcessorProbe freshProbe (fresh);
    testsupport::load (fresh, state);

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        // Only keys 0 and 4 had files, so every other key settles at Unassigned; only pad 4's
        // switch is on, matching the selected key.
        EXPECT_EQ (freshProbe.settledStatus (key), key == 0 || key == 4 ? ready : unassigned) << key;
        EXPECT_EQ (fresh.getFileName (key), processor.getFileName (key)) << key;
        EXPECT_EQ (isOn (fresh, DrovaneProcessor::getPadParameterID (key)), key == 4) << key;
    }

    EXPECT_EQ (fresh.selectedKey.load(), 4);
    // The state was saved with playing at 1, yet the fresh instance stays stopped.
    EXPECT_FALSE (fresh.playing.load());
    EXPECT_FALSE (isOn (fresh, "play"));

    // The audio thread takes the restored key as its first crossfade.
    fresh.prepareToPlay (hostRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    fresh.processBlock (block, midi);
    // After a single block the restored key is already the active one.
    EXPECT_EQ (freshProbe.activeKey, 4);
}

// A host reads every parameter right after a restore to refresh its controller.
TEST (PadStateRestoration, EveryParameterReadsAsSavedAsSoonAsARestoreReturns)
{
    DrovaneProcessor processor;
    // play is named apart from the other parameters, since a restore turns playback off instead of
    // bringing back its saved value.
    testsupport::expectEveryParameterRestored (processor, { "play" }, [&] { processor.syncControllerParameters(); });
}

// Nothing that began before a restore (the timer mirroring the selected key into the pads,
// the audio thread taking a key request) may write a parameter after it returns, whichever threads run them.
TEST (PadStateRestoration, RestoresHoldWhileTimersAudioAndOtherProcessesRun)
{
    DrovaneProcessor processor, reference;
    testsupport::expectRestoresHoldWhileEverythingRuns (processor, reference);
}

TEST_F (PadState, RestoringWhilePlayingStopsWithTheMasterFade)
{
    load (0, TestAudio {});
    playAtFullGain();
    const auto state = save (processor);

    restore (state);
    EXPECT_FALSE (processor.playing.load());

    render (blockSize);
    // One block after the restore the master fade is still above 0.9, so the stop ramps down; 0.1
    // s later the gain is exactly zero.
    EXPECT_GT (probe.player.fadeGain(), 0.9f) << "fading out, not cut";
    render (samplesOf (0.1));
    EXPECT_EQ (probe.player.fadeGain(), 0.0f);
}

TEST_F (PadState, TheEditorsZoomComesBackWithTheProjectAndOlderStatesHaveNone)
{
    processor.editorZoom = 1.5f;
    const auto state = save (processor);

    DrovaneProcessor restored;
    testsupport::load (restored, state);
    EXPECT_FLOAT_EQ (restored.editorZoom.load(), 1.5f);

    // A state saved before the zoom was kept: none, so the editor opens at the user's.
    testsupport::load (restored, edited (state, [] (juce::XmlElement& xml) { xml.removeAttribute ("editorZoom"); }));
    EXPECT_FLOAT_EQ (restored.editorZoom.load(), 0.0f);
}

TEST_F (PadState, StatesFromBeforeTheNewerParametersRestoreTheirDefaults)
{
    for (const auto* id : { "midiTrigger", "playbackMode", "fillKeys" })
    {
        set (id, 1.0f);
        // The parameter is set to 1 and its element is removed, so only a default can turn it off
        // again.
        const auto older = edited (save (processor), [id] (juce::XmlElement& xml)
        {
            auto* tree = xml.getChildByName ("PARAMETERS");
            tree->removeChildElement (tree->getChildByAttribute ("id", id), true);
        });

        restore (older);
        EXPECT_FALSE (isOn (processor, id)) << id;
        // The parameter must still be in the value tree after the restore, so the next save writes
        // it again.
        EXPECT_TRUE (processor.parameters.copyState().getChildWithProperty ("id", id).isValid()) << id;
    }
}

TEST_F (PadState, TheSelectedKeyIsClampedForTheKeyAndThePadsAlike)
{
    struct Case { const char* text; int key; };
    // 7 is in range and kept; 15 clamps to the last key, 11; negatives clamp to 0; non-numbers
    // give 0; the twenty-digit values overflow int and must still land at the nearest end.
    const Case cases[] = { { "7", 7 }, { "15", 11 }, { "-3", 0 }, { "abc", 0 }, { "", 0 },
                           { "99999999999999999999", 11 }, { "-99999999999999999999", 0 } };

    for (const auto& c : cases)
    {
        // Selecting key 5 first means each expected key can only come from the restore, not from
        // the previous case.
        processor.requestKey (5);
        restore (withSelectedKey (c.text));

        EXPECT_EQ (processor.selectedKey.load(), c.key) << c.text;
        // requestedKey must agree too, or the audio thread would switch back to the key requested
        // before.
        EXPECT_EQ (processor.requestedKey.load(), c.key) << c.text;
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            EXPECT_EQ (isOn (processor, DrovaneProcessor::getPadParameterID (key)), key == c.key) << c.text << " pad " << key;
    }
}

TEST_F (PadState, DataThatIsNotOurStateChangesNothing)
{
    load (3, TestAudio {});
    processor.requestKey (3);
    set ("volume", 0.3f);

    const auto ours = save (processor);
    const auto foreignTag = [&] (const char* tag) { return edited (ours, [tag] (juce::XmlElement& xml) { xml.setTagName (tag); }); };

    juce::MemoryBlock garbage (300);
    // A fixed seed makes the random bytes the same on every run.
    juce::Random (3).fillBitsRandomly (garbage.getData(), garbage.getSize());

    struct Case { const char* what; juce::MemoryBlock data; };
    // Tag matching is case-sensitive, so both altered tags must be refused like truncated, random
    // or empty data.
    const Case cases[] = {
        { "another plug-in's tag", foreignTag ("DrovaneV2") },
        { "our tag in other letter case", foreignTag ("dROVANE") },
        { "cut short", juce::MemoryBlock (ours.getData(), ours.getSize() / 2) },
        { "garbage", garbage },
        { "nothing", juce::MemoryBlock() },
    };

    const auto before = probe.restoredState();

    for (const auto& c : cases)
    {
        restore (c.data);
        EXPECT_EQ (probe.restoredState(), before) << c.what;
        // Re-saving must give the original bytes, which shows nothing was partly applied.
        EXPECT_EQ (save (processor), ours) << c.what;
    }
}

TEST_F (PadState, PathsThatCannotBePlayedFailAtOnceAndAreKept)
{
    const auto pipe = folder.path ("pipe.wav");
    // Opening a FIFO for reading blocks until a writer appears, so the loader must refuse it
    // without waiting on it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Four paths that cannot be played: a file that does not exist, a directory, the FIFO, and a
    // device whose data never ends.
    const juce::String paths[] = { folder.path ("gone.wav").getFullPathName(), folder.folder().getFullPathName(),
                                   pipe.getFullPathName(), "/dev/zero" };

    const auto state = edited (save (processor), [&] (juce::XmlElement& xml)
    {
        for (int key = 0; key < 4; ++key)
            xml.setAttribute ("file" + juce::String (key), paths[key]);
        xml.setAttribute ("file4", "relative/pad.wav");
    });

    restore (state);
    const auto resaved = juce::AudioProcessor::getXmlFromBinary (save (processor).getData(), (int) save (processor).getSize());

    for (int key = 0; key < 4; ++key)
    {
        // Each settles at Missing within the longer wait, and its path stays in the re-saved
        // state.
        EXPECT_EQ (probe.settledStatus (key, 2000), missing) << paths[key];
        EXPECT_EQ (resaved->getStringAttribute ("file" + juce::String (key)), paths[key]);
    }

    // A relative path would name another file wherever the host runs; it is not followed.
    EXPECT_EQ (probe.settledStatus (4, 2000), unassigned);
}

TEST_F (PadState, ParameterValuesThatAreNotNumbersKeepTheCurrentValue)
{
    set ("volume", 0.3f);

    // 1e999 is beyond the range of a double, so it reads as infinity, like inf.
    for (const auto* value : { "nan", "inf", "-inf", "1e999" })
    {
        restore (edited (save (processor), [value] (juce::XmlElement& xml)
        {
            xml.getChildByName ("PARAMETERS")->getChildByAttribute ("id", "volume")->setAttribute ("value", value);
        }));

        // The raw value stays at 0.3 for every case.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("volume")->load(), 0.3f) << value;
    }
}
