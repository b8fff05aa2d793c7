/*
 * Exercises the root key: the currentRoot atomic, the "root" parameter and the twelve key_ toggles
 * that mirror it as radio buttons. Host writes to a key or to "root" are expected to move
 * currentRoot at once, while syncRootButtons, the timer step, pushes currentRoot back out to
 * "root" and the buttons; the threaded tests check that writes arriving during that push are
 * neither lost nor undone by it. The remaining tests cover the per-root pitch maps: the grid
 * limits of togglePitch and toggleLock, locks kept within the selection, and copyRootMapToAll
 * transposing one root's map to the other keys.
 */
#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/PitchMasks.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using testsupport::notes;
using testsupport::parameter;
using testsupport::plain;
using testsupport::setPlain;

namespace
{
// Indexed by pitch class from C = 0, so keyIds[k] is the button for root k.
const char* const keyIds[] = { "key_c", "key_cs", "key_d", "key_eb", "key_e", "key_f",
                               "key_fs", "key_g", "key_ab", "key_a", "key_bb", "key_b" };

// Runs a callback whenever a watched parameter starts a gesture or changes value.
struct ParameterSpy : public juce::AudioProcessorParameter::Listener
{
    // Watches a single parameter; because the destructor unregisters, the spy must go out of scope
    // before the processor.
    explicit ParameterSpy (juce::AudioProcessorParameter& p) : watched (p) { watched.addListener (this); }
    ~ParameterSpy() override { watched.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    // Only a gesture's start is counted and runs the hook; its end is ignored.
    void parameterGestureChanged (int, bool starting) override
    {
        if (! starting)
            return;
        ++gestures;
        // The hook runs inside the parameter's own notification, in the middle of the write that
        // began the gesture, which is how tests inject a competing root change during a tick.
        if (onGestureStart)
            onGestureStart();
    }

    juce::AudioProcessorParameter& watched;
    std::function<void()> onGestureStart;
    int gestures = 0, changes = 0;
};

struct RootKey : public ::testing::Test
{
    DrovaneV2Processor processor;

    // A button counts as on above 0.5; a consistent state has exactly one on.
    int buttonsOn()
    {
        int on = 0;
        for (auto* id : keyIds)
            on += plain (processor.parameters, id) > 0.5f ? 1 : 0;
        return on;
    }

    bool buttonOn (int key) { return plain (processor.parameters, keyIds[key]) > 0.5f; }
};
} // namespace

TEST_F (RootKey, RequestRootIgnoresKeysOutOfRange)
{
    // -1 and 12 lie just outside pitch classes 0..11; both must leave the default root D (2) in
    // place, in the atomic and in the parameter.
    for (int key : { -1, 12 })
    {
        processor.requestRoot (key);
        EXPECT_EQ (processor.currentRoot.load(), 2);
        EXPECT_EQ (plain (processor.parameters, "root"), 2.0f);
    }
}

TEST_F (RootKey, RequestRootMovesRootAndButtons)
{
    processor.requestRoot (9);

    EXPECT_EQ (processor.currentRoot.load(), 9);
    EXPECT_EQ (plain (processor.parameters, "root"), 9.0f);
    EXPECT_TRUE (buttonOn (9));
    EXPECT_EQ (buttonsOn(), 1);
}

TEST_F (RootKey, HostSwitchingTheRootButtonOffIsUndoneAtTheNextTick)
{
    processor.requestRoot (4);
    // The host turns the current root's own button off; the root stays at E and the next tick
    // turns the button back on.
    setPlain (processor.parameters, "key_e", 0.0f);

    EXPECT_EQ (processor.currentRoot.load(), 4);
    processor.syncRootButtons();
    EXPECT_TRUE (buttonOn (4));
}

TEST_F (RootKey, HostSwitchingAButtonOnTakesTheRootAtOnce)
{
    ParameterSpy rootSpy (parameter (processor.parameters, "root"));

    // Switching key_g on moves currentRoot to 7 immediately, before any tick.
    setPlain (processor.parameters, "key_g", 1.0f);
    EXPECT_EQ (processor.currentRoot.load(), 7);

    // The old root's button switched off before the tick must not take the root back.
    setPlain (processor.parameters, "key_d", 0.0f);
    EXPECT_EQ (processor.currentRoot.load(), 7);

    // The tick then writes "root" in one gesture and leaves only key_g on, clearing key_d.
    processor.syncRootButtons();
    EXPECT_EQ (plain (processor.parameters, "root"), 7.0f);
    EXPECT_EQ (rootSpy.gestures, 1);
    EXPECT_TRUE (buttonOn (7));
    EXPECT_EQ (buttonsOn(), 1);
}

TEST_F (RootKey, HostRootParameterSetsTheRoot)
{
    setPlain (processor.parameters, "root", 11.0f);
    EXPECT_EQ (processor.currentRoot.load(), 11);
}

TEST_F (RootKey, AudioThreadRootChangeReachesTheParametersWithoutFeedback)
{
    // Storing from another thread stands for the audio thread changing the root: only the atomic
    // moves, and the parameters still read 2 until the tick.
    std::thread audio ([this] { processor.currentRoot.store (5); });
    audio.join();

    // While the tick pushes F out, the audio thread moves on to F#: the tick's own
    // parameter writes must not drag the root back to F.
    ParameterSpy rootSpy (parameter (processor.parameters, "root"));
    // Fires as the tick begins its gesture on "root", so the second change lands while the tick is
    // writing F.
    rootSpy.onGestureStart = [this] { processor.currentRoot.store (6); };

    processor.syncRootButtons();

    // The tick finishes publishing F (5), yet currentRoot keeps 6: the tick's own parameter writes
    // are not fed back into the root.
    EXPECT_EQ (plain (processor.parameters, "root"), 5.0f);
    EXPECT_TRUE (buttonOn (5));
    EXPECT_EQ (buttonsOn(), 1);
    EXPECT_EQ (processor.currentRoot.load(), 6);

    rootSpy.onGestureStart = nullptr;
    // A second tick without interference catches up to F#.
    processor.syncRootButtons();
    EXPECT_EQ (plain (processor.parameters, "root"), 6.0f);
    EXPECT_TRUE (buttonOn (6));
}

TEST_F (RootKey, ChangeFromAnotherThreadDuringATickIsNotLost)
{
    // With the atomic ahead of the parameter, the tick has a value to write and so starts a
    // gesture on "root".
    processor.currentRoot.store (5);

    // The host switches "key_g" on from its own thread while the tick is writing "root".
    ParameterSpy rootSpy (parameter (processor.parameters, "root"));
    rootSpy.onGestureStart = [this]
    {
        // The host thread is joined inside the hook, so its write completes while the tick is
        // still inside its "root" write.
        std::thread host ([this] { setPlain (processor.parameters, "key_g", 1.0f); });
        host.join();
    };

    processor.syncRootButtons();
    // The host's G survives the tick that was mid-write, and the next tick publishes it.
    EXPECT_EQ (processor.currentRoot.load(), 7);

    rootSpy.onGestureStart = nullptr;
    processor.syncRootButtons();
    EXPECT_EQ (plain (processor.parameters, "root"), 7.0f);
    EXPECT_TRUE (buttonOn (7));
    EXPECT_EQ (buttonsOn(), 1);
}

TEST_F (RootKey, TogglePitchAndLock)
{
    // Root 2 is the current root, so togglePitch and toggleLock act on this map; it is cleared
    // first so the masks start from zero.
    auto& map = processor.rootMaps[2];
    map.selected.store (0);
    map.locked.store (0);

    // 35 and 96 lie just outside the grid of 36..95 and are ignored, as is a lock on 35.
    processor.togglePitch (35);
    processor.togglePitch (96);
    processor.toggleLock (35);
    EXPECT_EQ (map.selected.load(), 0u);

    processor.togglePitch (36);
    processor.togglePitch (95);
    EXPECT_EQ (map.selected.load(), notes ({ 36 }) | notes ({ 95 }));

    // A lock needs a selected pitch: 60 is not selected, so nothing is locked.
    processor.toggleLock (60);   // not selected
    EXPECT_EQ (map.locked.load(), 0u);

    processor.toggleLock (36);
    EXPECT_EQ (processor.lockedPitches(), notes ({ 36 }));
    processor.toggleLock (36);
    EXPECT_EQ (processor.lockedPitches(), 0u);

    processor.toggleLock (95);
    processor.togglePitch (95);   // removes the pitch and its lock
    EXPECT_EQ (processor.selectedPitches(), notes ({ 36 }));
    EXPECT_EQ (map.locked.load(), 0u);

    processor.togglePitch (95);   // back, unlocked
    EXPECT_EQ (processor.selectedPitches(), notes ({ 36 }) | notes ({ 95 }));
    EXPECT_EQ (processor.lockedPitches(), 0u);
}

TEST_F (RootKey, LockedPitchesAreAlwaysSelected)
{
    auto& map = processor.rootMaps[2];
    map.selected.store (notes ({ 40 }));
    // The stored lock mask may hold a pitch that is not selected (50); lockedPitches() reports
    // only its intersection with the selection.
    map.locked.store (notes ({ 40 }) | notes ({ 50 }));

    EXPECT_EQ (processor.lockedPitches(), notes ({ 40 }));
}

TEST_F (RootKey, CopyRootMapShiftsTowardEachKeyAndDropsPitchesOffTheGrid)
{
    auto& d = processor.rootMaps[2];
    d.selected.store (notes ({ 90 }) | notes ({ 95 }));
    d.locked.store (notes ({ 95 }) | notes ({ 60 }));   // 60 is not selected: never copied

    // Each key receives D's map shifted upward by key minus 2: C moves down 2, C# down 1, D# up 1,
    // E up 2, and B up 9 rather than down 3.
    processor.copyRootMapToAll();

    struct Case { int key; std::uint64_t selected, locked; };
    // Shifted pitches beyond 95 are dropped: for D# 95 becomes 96 and goes, and for B both 99 and
    // 104 go, leaving nothing.
    const Case cases[] = {
        { 0, notes ({ 88 }) | notes ({ 93 }), notes ({ 93 }) },
        { 1, notes ({ 89 }) | notes ({ 94 }), notes ({ 94 }) },
        { 3, notes ({ 91 }), 0 },
        { 4, notes ({ 92 }), 0 },
        { 11, 0, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (processor.rootMaps[(size_t) c.key].selected.load(), c.selected) << "key " << c.key;
        EXPECT_EQ (processor.rootMaps[(size_t) c.key].locked.load(), c.locked) << "key " << c.key;
    }

    // The source map keeps its unselected lock on 60: the copy only reads it.
    EXPECT_EQ (d.selected.load(), notes ({ 90 }) | notes ({ 95 }));
    EXPECT_EQ (d.locked.load(), notes ({ 95 }) | notes ({ 60 }));
}

TEST_F (RootKey, CopyFromTheLowestPitchesDropsBelowTheGrid)
{
    // From root B every other key lies below, so pitches move down by 11 minus the key: key 10
    // shifts by 1, keeping 46 and losing 35.
    processor.requestRoot (11);
    processor.rootMaps[11].selected.store (notes ({ 36 }) | notes ({ 47 }));
    processor.rootMaps[11].locked.store (notes ({ 47 }));

    processor.copyRootMapToAll();

    EXPECT_EQ (processor.rootMaps[0].selected.load(), notes ({ 36 }));   // 47 - 11; 36 - 11 is dropped
    EXPECT_EQ (processor.rootMaps[0].locked.load(), notes ({ 36 }));
    EXPECT_EQ (processor.rootMaps[10].selected.load(), notes ({ 46 }));
}
