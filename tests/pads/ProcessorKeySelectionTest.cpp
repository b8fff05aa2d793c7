/*
 * Checks how the processor keeps its one selected key, its pending key request and its play state
 * in step with the host-visible pad and play parameters. A HostRecorder listens to the processor
 * as a host would and turns each parameter's value changes and gestures into a short trace, while
 * the fixture reads the parameters back and runs the processor's timer through the message loop.
 * Tests mark requestedKey as taken by storing -1, as the audio thread would, so a later value
 * shows whether a new request was made. Changes arrive either through requestKey and setPlaying or
 * as host writes through setValueNotifyingHost.
 */
#include "pads/processor/DrovaneProcessor.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what a host would see: value changes and change gestures per parameter.
struct HostRecorder : juce::AudioProcessorListener
{
    // One callback as a host would receive it; value carries meaning only for 'v' events, and
    // gestures record 0.
    struct Event
    {
        juce::String id;
        char what;   // 'b'egin, 'e'nd or 'v'alue
        float value;
    };

    // Registers on construction and unregisters on destruction, so the recorder must be destroyed
    // before the processor it refers to.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The index is turned into the parameter ID as the event arrives, so traces are keyed by
        // ID rather than by host order.
        events.push_back ({ idOf (index), 'v', value });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ idOf (index), 'b', 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ idOf (index), 'e', 0.0f });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The events of one parameter as a string such as "bv1e". */
    std::string trace (const juce::String& id) const
    {
        // Events of other parameters are skipped, so an ID with no events gives an empty trace.
        std::string result;
        for (const auto& event : events)
        {
            if (event.id != id)
                continue;
            result += event.what;
            // Values are reduced to '1' or '0' at the 0.5 threshold, so a pad switched on inside
            // its gestures reads "bv1e".
            if (event.what == 'v')
                result += event.value >= 0.5f ? '1' : '0';
        }
        return result;
    }

    juce::String idOf (int index) const
    {
        // Every processor parameter must be a RangedAudioParameter, because the result of the cast
        // is dereferenced without a check.
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};

class PadKeySelection : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }
    // Boolean parameters are normalised to 0 or 1, so 0.5 separates on from off.
    bool isOn (const juce::String& id) { return parameter (id).getValue() >= 0.5f; }

    /** The pads that are on, as key numbers. */
    std::vector<int> padsOn()
    {
        std::vector<int> keys;
        // Walks the keys in ascending order, so the result is sorted, and an empty vector means
        // that no pad is on.
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            if (isOn (DrovaneProcessor::getPadParameterID (key)))
                keys.push_back (key);
        return keys;
    }

    // Goes through setValueNotifyingHost as host automation would, so both the processor's own
    // handling and the HostRecorder see the write.
    void setFromHost (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }

    /** Lets the processor's timer run until the parameters show what it mirrors. */
    static bool timerMirrors (const std::function<bool()>& shown) { return testsupport::dispatchUntil (shown); }

    DrovaneProcessor processor;
    // Declared after the processor, so it attaches to a fully built processor and, being destroyed
    // first, detaches before the processor goes away.
    HostRecorder host { processor };
};
} // namespace

// A new instance has key 0 selected and requested, only pad C on, play off and no playback.
TEST_F (PadKeySelection, FreshInstanceSelectsC)
{
    EXPECT_EQ (padsOn(), std::vector<int> { 0 });
    EXPECT_FALSE (isOn ("play"));
    EXPECT_EQ (processor.selectedKey.load(), 0);
    EXPECT_EQ (processor.requestedKey.load(), 0);
    EXPECT_FALSE (processor.playing.load());
}

TEST_F (PadKeySelection, RequestKeySwitchesThePadsAtOnce)
{
    // Storing -1 marks the startup request as taken, so the 4 read afterwards can only have come
    // from requestKey.
    processor.requestedKey.store (-1);
    processor.requestKey (4);

    EXPECT_EQ (processor.selectedKey.load(), 4);
    EXPECT_EQ (processor.requestedKey.load(), 4);
    EXPECT_EQ (padsOn(), std::vector<int> { 4 });
    // requestKey writes both pads itself, each inside a full gesture and before any timer tick: E
    // on, C off.
    EXPECT_EQ (host.trace ("pad_e"), "bv1e");
    EXPECT_EQ (host.trace ("pad_c"), "bv0e");
}

TEST_F (PadKeySelection, RequestKeyIgnoresKeysOutsideTheOctave)
{
    processor.requestedKey.store (-1);

    // Keys just outside 0..11 on both sides, plus the smallest int; none may change the selection,
    // make a request or reach the host.
    for (const auto key : { 12, -1, 100, -2147483647 - 1 })
    {
        processor.requestKey (key);
        EXPECT_EQ (processor.selectedKey.load(), 0) << key;
        EXPECT_EQ (processor.requestedKey.load(), -1) << key;
    }

    EXPECT_EQ (padsOn(), std::vector<int> { 0 });
    // An empty event list means out-of-range keys cause no parameter writes and no gestures.
    EXPECT_TRUE (host.events.empty());
}

TEST_F (PadKeySelection, HostSwitchingAPadOnSelectsItAndTheTimerClearsTheOthers)
{
    processor.requestedKey.store (-1);
    setFromHost ("pad_e", 1.0f);

    EXPECT_EQ (processor.selectedKey.load(), 4);
    EXPECT_EQ (processor.requestedKey.load(), 4);
    EXPECT_TRUE (isOn ("pad_c"));   // still on until the timer mirrors the selection

    // The host write selects E at once, but switching C off is left to the timer, which writes
    // pad_c with its own gesture.
    EXPECT_TRUE (timerMirrors ([this] { return padsOn() == std::vector<int> { 4 }; }));
    EXPECT_EQ (host.trace ("pad_c"), "bv0e");
}

TEST_F (PadKeySelection, SwitchingTheSelectedPadOffKeepsTheSelectionAndTheTimerRestoresIt)
{
    processor.requestKey (4);
    processor.requestedKey.store (-1);   // taken by the audio thread

    // Switching the selected pad off does not deselect it, so for a moment no pad shows as on.
    setFromHost ("pad_e", 0.0f);
    EXPECT_EQ (processor.selectedKey.load(), 4);
    EXPECT_TRUE (padsOn().empty());

    EXPECT_TRUE (timerMirrors ([this] { return padsOn() == std::vector<int> { 4 }; }));
    // The timer's own write must not come back as a new key request.
    EXPECT_EQ (processor.requestedKey.load(), -1);
    EXPECT_EQ (processor.selectedKey.load(), 4);
}

TEST_F (PadKeySelection, SwitchingAnUnselectedPadOffChangesNothing)
{
    processor.requestedKey.store (-1);
    // The first write selects G; resetting requestedKey afterwards isolates the second write,
    // which must keep 7 selected and make no request.
    setFromHost ("pad_g", 1.0f);
    processor.requestedKey.store (-1);
    setFromHost ("pad_g", 0.0f);

    EXPECT_EQ (processor.selectedKey.load(), 7);
    EXPECT_EQ (processor.requestedKey.load(), -1);
}

TEST_F (PadKeySelection, SetPlayingInManualModeMirrorsIntoPlayWithAGesture)
{
    // In manual mode setPlaying sets the flag and mirrors it into play inside a gesture.
    processor.setPlaying (true);
    EXPECT_TRUE (processor.playing.load());
    EXPECT_TRUE (isOn ("play"));
    EXPECT_EQ (host.trace ("play"), "bv1e");

    processor.setPlaying (false);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (isOn ("play"));
}

TEST_F (PadKeySelection, HostPlayStartsAndStopsInManualMode)
{
    // In manual mode the host's play parameter drives the playing flag directly, in both
    // directions.
    setFromHost ("play", 1.0f);
    EXPECT_TRUE (processor.playing.load());
    setFromHost ("play", 0.0f);
    EXPECT_FALSE (processor.playing.load());
}

TEST_F (PadKeySelection, TransportModeIgnoresPlayAndSetPlaying)
{
    // 1.0 selects the last choice of playbackMode, Transport.
    setFromHost ("playbackMode", 1.0f);

    // In transport mode neither setPlaying nor a host write to play changes the flag.
    processor.setPlaying (true);
    EXPECT_FALSE (processor.playing.load());

    setFromHost ("play", 1.0f);
    EXPECT_FALSE (processor.playing.load());

    // The transport starts playback (the audio thread stores it); "play" follows on the next tick.
    processor.playing.store (true);
    EXPECT_TRUE (timerMirrors ([this] { return isOn ("play"); }));
    EXPECT_TRUE (processor.playing.load());

    processor.playing.store (false);
    // Stopping is mirrored the same way, and play goes back to off.
    EXPECT_TRUE (timerMirrors ([this] { return ! isOn ("play"); }));
}

TEST_F (PadKeySelection, ChangingThePlaybackModeStopsPlayback)
{
    // Covers both directions, into Transport and back into Manual, each time with playback
    // running.
    for (const auto mode : { 1.0f, 0.0f })
    {
        processor.playing.store (true);
        setFromHost ("playbackMode", mode);
        EXPECT_FALSE (processor.playing.load()) << "to mode " << mode;
    }
}

TEST_F (PadKeySelection, ChangesFromAnotherThreadDuringASyncAreStillHandled)
{
    // While this thread mirrors the parameters, a host thread switches a pad on:
    // only this thread's own writes are ignored.
    processor.requestedKey.store (-1);

    // Performs one host write of pad_a, key 9, on a thread of its own.
    struct HostThread : juce::Thread
    {
        explicit HostThread (juce::RangedAudioParameter& p) : juce::Thread ("host automation"), pad (p) {}
        void run() override { pad.setValueNotifyingHost (1.0f); }
        juce::RangedAudioParameter& pad;
    } automation (parameter ("pad_a"));

    // On the first value change sent during the sync, starts the host thread and waits for run to
    // return, so the host's write lands while syncControllerParameters is still running.
    struct SyncDuringHostWrite : juce::AudioProcessorListener
    {
        explicit SyncDuringHostWrite (juce::Thread& t) : thread (t) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            // The host thread's write notifies this listener again; started keeps that call from
            // starting the thread a second time.
            if (! started)
            {
                started = true;
                thread.startThread();
                // A timeout of -1 waits without a limit, and run returns right after its single
                // write.
                thread.stopThread (-1);
            }
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::Thread& thread;
        bool started = false;
    } trigger { automation };

    processor.playing.store (true);   // makes the sync write "play" and so call the trigger
    processor.addListener (&trigger);
    processor.syncControllerParameters();
    processor.removeListener (&trigger);

    EXPECT_TRUE (trigger.started);
    // The write from the other thread counts as a host request even though it arrived in the
    // middle of a sync.
    EXPECT_EQ (processor.selectedKey.load(), 9);
    EXPECT_EQ (processor.requestedKey.load(), 9);
}
