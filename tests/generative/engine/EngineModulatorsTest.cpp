/*
 * Tests the engine's modulators, which glide controllers toward random targets, together with the
 * expression fade-in on controller 11 and how both behave across suspension. EngineRig plays
 * settings for a number of samples and records every message with its sample time. modulatorState
 * and probe expose the engine's state, so the tests can check when targets are drawn and how long
 * glides last. Targets are picked up on a 75 ms tick: 3308 samples at 44.1 kHz and 3600 at 48 kHz.
 */
#include "EngineTestRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace enginetest;
using testsupport::RecordedMidi;

namespace
{
using Controller = std::pair<int, int>;   // number, value

// Returns the controller messages stamped at exactly this sample time, in the order they were
// sent.
std::vector<Controller> controllersAt (const EngineRig& rig, std::int64_t time)
{
    std::vector<Controller> found;
    for (const auto& e : rig.at (time))
        if (e.type() == 0xB0)
            found.emplace_back (e.data1, e.data2);
    return found;
}

// Keeps only events strictly later than time.
std::vector<RecordedMidi> after (const std::vector<RecordedMidi>& events, std::int64_t time)
{
    std::vector<RecordedMidi> later;
    for (const auto& e : events)
        if (e.time > time)
            later.push_back (e);
    return later;
}
} // namespace

//==============================================================================
TEST (EngineModulators, DefaultModulatorStartsAtItsCentreAndGlidesWithinItsRanges)
{
    constexpr double rate = 44100.0;
    // 75 ms at 44.1 kHz is 3307.5 samples, held here as 3308.
    constexpr std::int64_t tick = 3308;
    Settings s;   // modulator 1 at its defaults; nothing selected, so no notes
    s.seed = 5;

    EngineRig rig;
    rig.play (s, 64);

    const auto first = rig.midi.controllers (11);
    ASSERT_EQ (first.size(), 1u);
    // The first value is the centre of 23..127: (23 + 127) / 2 = 75, sent at time 0.
    EXPECT_EQ (first[0].data2, 75);
    EXPECT_EQ (first[0].time, 0);

    const auto& state = rig.engine.modulatorState (0);
    EXPECT_GE (state.glideEnd - state.glideStart, std::llround (drovanev2::glideSeconds (0.15) * rate));
    EXPECT_LE (state.glideEnd - state.glideStart, std::llround (drovanev2::glideSeconds (0.35) * rate));

    // Each later target is taken up at the first tick at or after it falls due.
    int targets = 0;
    // state is a reference, so it changes after every play, while previous keeps the copy from the
    // last target.
    for (auto previous = state; rig.midi.blockStart < secondsToSamples (120.0, rate);)
    {
        EXPECT_GE (state.nextTarget - state.glideStart, std::llround (drovanev2::waitSeconds (0.25) * rate));
        EXPECT_LE (state.nextTarget - state.glideStart, std::llround (drovanev2::waitSeconds (0.45) * rate));

        rig.play (s, 64);

        // A changed glideStart marks a new target. It must land on a tick, at or after its due
        // time, and less than one tick late.
        if (state.glideStart != previous.glideStart)
        {
            ++targets;
            EXPECT_EQ (state.glideStart % tick, 0);
            EXPECT_GE (state.glideStart, previous.nextTarget);
            EXPECT_LT (state.glideStart, previous.nextTarget + tick);
            previous = state;
        }
    }

    EXPECT_GE (targets, 9);
    for (auto value : rig.midi.controllerValues (11))
    {
        EXPECT_GE (value, 23);
        EXPECT_LE (value, 127);
    }
}

TEST (EngineModulators, FirstTargetFollowsTheSeedAndTheFixedOrderOfDraws)
{
    // A 32-bit xorshift with shifts 13, 17 and 5 whose state is scaled into [0, 1). The test uses
    // it to predict the engine's draws.
    const auto step = [] (std::uint32_t& x)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x / 4294967296.0;
    };

    for (const bool sync : { false, true })
    {
        SCOPED_TRACE (sync ? "sync" : "seconds");
        Settings s;   // modulator 1: controller 11, values 23..127, wait 0.25..0.45, glide 0.15..0.35
        s.seed = 2024;
        s.sync = sync;

        // Rebuilds the seeding: one step of a stream derived from the seed, scaled to 31 bits and
        // offset, starts the modulator's stream y.
        auto note = (std::uint32_t) s.seed + 0x9E3779B9u;
        step (note);
        auto y = (std::uint32_t) (note / 4294967296.0 * 2147483647.0) + 0x9E3779B9u;
        // The draws come in a fixed order: u1 sets the target, u2 the glide and u3 the wait. In
        // sync mode two more draws add 0 to 2 divisions.
        const auto u1 = step (y), u2 = step (y), u3 = step (y);
        const auto& m = s.modulators[0];
        const auto lerp = [u2, u3] (float lo, float hi, bool wait) { return lo + (wait ? u3 : u2) * ((double) hi - lo); };
        const auto glideDivision = drovanev2::modulatorDivision (m.glideMin);   // 2..4
        const auto waitDivision = drovanev2::modulatorDivision (m.waitMin);     // 3..5

        double glide = drovanev2::glideSeconds (lerp (m.glideMin, m.glideMax, false));
        double wait = drovanev2::waitSeconds (lerp (m.waitMin, m.waitMax, true));
        if (sync)
        {
            glide = drovanev2::divisionSeconds (glideDivision + (int) (3 * step (y)), 120.0);
            wait = drovanev2::divisionSeconds (waitDivision + (int) (3 * step (y)), 120.0);
        }

        EngineRig rig;
        rig.play (s, 64);
        const auto& state = rig.engine.modulatorState (0);
        // The target spans the value range: 23 + u1 × 104, where 104 = 127 - 23.
        EXPECT_DOUBLE_EQ (state.to, 23.0 + u1 * 104.0);
        EXPECT_EQ (state.glideEnd, secondsToSamples (glide, 44100.0));
        EXPECT_EQ (state.nextTarget, secondsToSamples (wait, 44100.0));
    }
}

TEST (EngineModulators, SyncedTargetsAreDrawnExactlyWhenTheirWaitEnds)
{
    auto s = quietSettings();
    s.sync = true;   // 120 BPM
    auto& m = s.modulators[1];
    m.enabled = true;
    m.cc = 1;
    m.waitMin = m.waitMax = 0.25f;   // "1/8D": 0.375 s, 16537.5 samples

    EngineRig rig;
    std::set<std::int64_t> targetTimes;
    while (rig.midi.blockStart < 4 * 16538 + 64)
    {
        rig.play (s, 64);
        targetTimes.insert (rig.engine.modulatorState (1).glideStart);
    }

    // 4 × 16537.5 would give 66150, but 66152 = 4 × 16538: each rounded wait is added to the
    // previous target time.
    EXPECT_EQ (targetTimes, (std::set<std::int64_t> { 0, 16538, 33076, 49614, 66152 }));
}

TEST (EngineModulators, AnUnchangedValueIsNotSentAgain)
{
    auto s = quietSettings();
    auto& m = s.modulators[1];
    m.enabled = true;
    m.cc = 1;
    // With the range pinned at 64, every target is 64, so in a whole minute only the first value
    // is sent.
    m.valueMin = m.valueMax = 64;

    EngineRig rig;
    rig.play (s, secondsToSamples (60.0, 44100.0));
    EXPECT_EQ (rig.midi.controllerValues (1), std::vector<int> { 64 });
}

TEST (EngineModulators, SwitchingAModulatorOffReturnsItsControllerToCentre)
{
    auto base = quietSettings();
    base.modulators[1].enabled = true;
    base.modulators[1].cc = 1;
    base.modulators[1].valueMin = 0;
    base.modulators[1].valueMax = 127;   // an odd span: the centre rounds up to 64

    struct Case
    {
        const char* what;
        void (*change) (Settings&);
        // atChange lists the controllers expected exactly at the change time. stateKept tells
        // whether the modulator's next target survives the change.
        std::vector<Controller> atChange;
        bool stateKept;
    };

    // Leaving a controller sends it back to centre (64) unless another modulator takes it over in
    // the same change. A range change alone sends nothing and keeps the schedule.
    const Case cases[] = {
        { "disabled", [] (Settings& s) { s.modulators[1].enabled = false; }, { { 1, 64 } }, false },
        { "moved to controller 74", [] (Settings& s) { s.modulators[1].cc = 74; }, { { 1, 64 } }, false },
        { "controller taken over by modulator 3",
          [] (Settings& s)
          {
              s.modulators[1].enabled = false;
              s.modulators[2].enabled = true;
              s.modulators[2].cc = 1;
          },
          {}, false },
        { "range changed only", [] (Settings& s) { s.modulators[1].valueMax = 90; }, {}, true },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.play (base, 44100);   // 44100 is no tick time, so only the change speaks there
        const auto before = rig.engine.modulatorState (1);

        auto changed = base;
        c.change (changed);
        // t is the first sample played with the changed settings.
        const auto t = rig.midi.blockStart;
        rig.play (changed, secondsToSamples (1.0, 44100.0));

        EXPECT_EQ (controllersAt (rig, t), c.atChange) << c.what;
        EXPECT_EQ (rig.engine.modulatorState (1).nextTarget == before.nextTarget, c.stateKept) << c.what;
    }

    // A moved modulator starts over from its centre on the new controller.
    auto moved = base;
    moved.modulators[1].cc = 74;
    EngineRig rig;
    rig.play (base, 44100);
    rig.play (moved, 44100);
    ASSERT_FALSE (rig.midi.controllerValues (74).empty());
    // On its new controller the moved modulator starts again from its centre, 64.
    EXPECT_EQ (rig.midi.controllerValues (74).front(), 64);
}

//==============================================================================
TEST (EngineFadeIn, ExpressionRisesOneTickAtATimeToFullAtTheFadeEnd)
{
    auto s = quietSettings();
    s.fadeIn = 2.0;

    EngineRig rig (48000.0);
    rig.play (s, 4 * 48000);
    // 2 s at 48 kHz gives a fade length of 96000 samples.
    EXPECT_EQ (rig.probe.fadeLength, 96000);

    const auto fade = rig.midi.controllers (11);
    ASSERT_GE (fade.size(), 8u);

    // Pairs here are (value, time), not (number, value). The fade sends round (127 × t / 96000):
    // 127 × 3600 / 96000 = 4.76 gives 5, and 9.53 gives 10.
    const std::vector<Controller> head { { 0, 0 }, { 0, 0 }, { 5, 3600 }, { 10, 7200 }, { 14, 10800 } };
    const std::vector<Controller> tail { { 119, 90000 }, { 124, 93600 }, { 127, 96000 } };
    std::vector<Controller> gotHead, gotTail;
    for (size_t i = 0; i < head.size(); ++i)
        gotHead.emplace_back (fade[i].data2, (int) fade[i].time);
    for (size_t i = fade.size() - tail.size(); i < fade.size(); ++i)
        gotTail.emplace_back (fade[i].data2, (int) fade[i].time);

    EXPECT_EQ (gotHead, head);
    EXPECT_EQ (gotTail, tail);

    // One step per 75 ms tick in between, always rising.
    for (size_t i = 2; i < fade.size(); ++i)
    {
        EXPECT_GT (fade[i].data2, fade[i - 1].data2);
        // Two messages come at time 0, so message i falls on tick i - 1. The last message lands at
        // 96000, which is not a multiple of 3600, hence the exception.
        const auto onTick = i + 1 == fade.size() || fade[i].time == 3600 * (std::int64_t) (i - 1);
        EXPECT_TRUE (onTick) << fade[i];
    }
}

TEST (EngineFadeIn, AnExpressionModulatorIsScaledByTheFade)
{
    auto s = quietSettings();
    s.modulators[0].enabled = true;   // controller 11, values 23 to 127
    s.fadeIn = 2.0;

    EngineRig rig (48000.0);
    rig.play (s, 6 * 48000);

    const auto values = rig.midi.controllers (11);
    ASSERT_GE (values.size(), 3u);
    EXPECT_EQ (controllersAt (rig, 0), (std::vector<Controller> { { 11, 0 }, { 11, 0 } }));

    for (const auto& e : values)
    {
        if (e.time < 96000)
        {
            // During the fade the modulator's value is scaled by the fade's progress, so it never
            // exceeds 127 × t / 96000.
            EXPECT_LE (e.data2, std::lround (127.0 * (double) e.time / 96000.0)) << e;
        }
        else
        {
            EXPECT_GE (e.data2, 23) << e;
        }
    }

    EXPECT_EQ (rig.probe.fadeLastSent, -1);
}

TEST (EngineFadeIn, MovingTheExpressionModulatorAwayLeavesExpressionToTheFade)
{
    auto s = quietSettings();
    s.modulators[0].enabled = true;   // controller 11
    s.fadeIn = 4.0;

    EngineRig rig;
    rig.play (s, 44100);

    auto moved = s;
    moved.modulators[0].cc = 74;
    const auto t = rig.midi.blockStart;
    rig.play (moved, 44100);

    // Moving the modulator off controller 11 emits nothing at the change itself.
    EXPECT_TRUE (rig.at (t).empty());

    const auto to74 = rig.midi.controllers (74);
    ASSERT_FALSE (to74.empty());
    EXPECT_EQ (to74.front().data2, 75);

    // From the next tick on the fade itself drives controller 11.
    const auto fade = after (rig.midi.controllers (11), t);
    ASSERT_FALSE (fade.empty());
    // The fade takes over controller 11 at the same tick that controller 74 gets its first value,
    // at its linear level for that time.
    EXPECT_EQ (fade.front().time, to74.front().time);
    EXPECT_EQ (fade.front().data2, std::lround (127.0 * (double) fade.front().time / (4.0 * 44100.0)));
}

//==============================================================================
TEST (EngineSuspension, StoppingWithTheTransportDuringTheFadeKeepsClockAndFade)
{
    auto s = quietSettings();
    s.fadeIn = 2.0;
    s.selected = notes ({ 48, 52, 55, 60 });
    s.modulators[1].enabled = true;
    s.modulators[1].cc = 1;
    s.modulators[1].valueMin = 0;
    s.modulators[1].valueMax = 100;

    EngineRig rig;
    rig.play (s, 22050, 64, true, true);
    const auto clock = rig.probe.now;
    const auto expression = rig.probe.expressionValue;
    ASSERT_GT (expression, 0);
    ASSERT_LT (expression, 127);
    const auto sounding = rig.soundingNotes().size();

    const auto stopTime = rig.midi.blockStart;
    // With follow on, run turning off is a transport stop, which suspends the engine instead of
    // ending the run.
    rig.play (s, 640, 64, false, true);

    std::vector<RecordedMidi> offs;
    for (const auto& e : rig.at (stopTime))
        if (e.isNoteOff())
            offs.push_back (e);
    EXPECT_EQ (offs.size(), sounding);
    // At the stop, sounding notes are released and controller 1 returns to 50, the centre of
    // 0..100, while expression keeps its value.
    EXPECT_EQ (controllersAt (rig, stopTime), (std::vector<Controller> { { 1, 50 } }));   // expression untouched
    EXPECT_EQ (rig.midi.events.back().time, stopTime);
    EXPECT_TRUE (rig.engine.isSuspended());
    // The engine clock does not advance while suspended.
    EXPECT_EQ (rig.probe.now, clock);

    const auto resumeTime = rig.midi.blockStart;
    rig.play (s, 2 * 44100, 64, true, true);

    const auto atResume = rig.at (resumeTime);
    ASSERT_FALSE (atResume.empty());
    EXPECT_TRUE (atResume.front().isController (11));
    // On resume the first message restores expression to its value before the stop, then notes
    // start again.
    EXPECT_EQ (atResume.front().data2, expression);
    EXPECT_TRUE (std::any_of (atResume.begin(), atResume.end(), [] (const RecordedMidi& e) { return e.isNoteOn(); }));

    // The fade goes on from where it was and reaches full level on its own schedule.
    const auto fade = after (rig.midi.controllers (11), resumeTime);
    ASSERT_FALSE (fade.empty());
    EXPECT_GT (fade.front().data2, expression);
    EXPECT_EQ (fade.back().data2, 127);
    // The fade ends at 88200 samples (2 s × 44.1 kHz) of engine clock, and the clock paused, so it
    // ends 88200 - clock samples after resume.
    EXPECT_EQ (fade.back().time, resumeTime + (88200 - clock));
}

TEST (EngineSuspension, AModulatorMovedOffExpressionWhileSuspendedResumesFromItsCentre)
{
    auto s = quietSettings();
    s.modulators[0].enabled = true;   // controller 11, values 23 to 127: centre 75
    s.fadeIn = 2.0;
    s.selected = notes ({ 48, 52, 55, 60 });

    EngineRig rig;
    rig.play (s, 22050, 64, true, true);
    rig.play (s, 640, 64, false, true);
    ASSERT_TRUE (rig.engine.isSuspended());

    auto moved = s;
    moved.modulators[0].cc = 74;
    // While suspended, the move to controller 74 sends nothing yet.
    rig.play (moved, 640, 64, false, true);
    ASSERT_TRUE (rig.midi.controllerValues (74).empty());

    rig.play (moved, 44100, 64, true, true);
    const auto values = rig.midi.controllerValues (74);
    ASSERT_FALSE (values.empty());
    // On resume the moved modulator starts on controller 74 at its centre, 75.
    EXPECT_EQ (values.front(), 75);
}

TEST (EngineSuspension, ARequestedSuspensionResumesInTheSameCall)
{
    auto s = quietSettings();
    s.modulators[0].enabled = true;   // on controller 11: left alone by the suspension
    s.fadeIn = 2.0;
    s.selected = notes ({ 48, 52, 55, 60 });

    EngineRig rig;
    rig.play (s, 22050, 64, true, true);
    const auto clock = rig.probe.now;
    const auto expression = rig.probe.expressionValue;
    const auto sounding = rig.soundingNotes().size();

    rig.engine.requestSuspend();
    rig.midi.clear();
    // A zero-length call takes up the request: it sends note-offs for every sounding note, then
    // the expression restore, and resumes in the same call without advancing the clock.
    rig.engine.process (0, 0, s, true, rig.midi, true);

    ASSERT_EQ (rig.midi.events.size(), sounding + 1);
    for (size_t i = 0; i < sounding; ++i)
        EXPECT_TRUE (rig.midi.events[i].isNoteOff());
    EXPECT_TRUE (rig.midi.events.back().isController (11));
    EXPECT_EQ (rig.midi.events.back().data2, expression);
    EXPECT_TRUE (rig.engine.isRunning());
    EXPECT_EQ (rig.probe.now, clock);
}

TEST (EngineSuspension, AStopThatDoesNotSuspendRestoresFullExpression)
{
    struct Case
    {
        const char* what;
        bool followAtStop, followAfter;
        std::vector<Controller> atStop, afterwards;
    };

    // A manual stop sends full expression at once. A transport stop suspends first, and full
    // expression is sent when following ends; either way the engine ends up not suspended.
    const Case cases[] = {
        { "manual stop", false, false, { { 11, 127 } }, {} },
        { "transport stop, then following ends", true, false, {}, { { 11, 127 } } },
    };

    for (const auto& c : cases)
    {
        auto s = quietSettings();
        s.fadeIn = 2.0;

        EngineRig rig;
        rig.play (s, 22050, 64, true, c.followAtStop);

        const auto stopTime = rig.midi.blockStart;
        rig.play (s, 64, 64, false, c.followAtStop);
        EXPECT_EQ (controllersAt (rig, stopTime), c.atStop) << c.what;

        const auto laterTime = rig.midi.blockStart;
        rig.play (s, 64, 64, false, c.followAfter);
        EXPECT_EQ (controllersAt (rig, laterTime), c.afterwards) << c.what;
        EXPECT_FALSE (rig.engine.isSuspended()) << c.what;
        EXPECT_EQ (rig.probe.expressionValue, 127) << c.what;
    }
}
