// DrovaneProcessor's block around its player: the transport, MIDI and the real-time rules.
#include "tests/pads/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

using testsupport::identifyingSample;
using testsupport::sineFile;
using testsupport::TestAudio;

TEST_F (PadRender, NoMidiIsPassedThrough)
{
    load (0, sineFile (48000.0));
    load (1, sineFile (48000.0));
    set ("midiTrigger", 1.0f);

    for (const auto& message : { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 61),
                                 juce::MidiMessage (0x91, 61) })
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (message, 37);
        process (buffer, midi);

        EXPECT_TRUE (midi.isEmpty()) << "nothing is passed through";
    }
}

TEST_F (PadRender, TransportModeTakesThePlayStateFromTheHost)
{
    load (0, sineFile (48000.0));
    testsupport::FakePlayHead host;

    struct Case { const char* what; bool transportMode; juce::AudioPlayHead* playHead; bool hasPosition; bool hostPlays; bool playing; };
    const Case cases[] = {
        { "host playing", true, &host, true, true, true },
        { "host stopped", true, &host, true, false, false },
        { "no position", true, &host, false, true, false },
        { "no play head", true, nullptr, true, true, false },
        { "manual mode", false, &host, true, true, false },
    };

    for (const auto& c : cases)
    {
        set ("playbackMode", c.transportMode ? 1.0f : 0.0f);
        processor.playing = ! c.playing;
        processor.setPlayHead (c.playHead);
        host.hasPosition = c.hasPosition;
        c.hostPlays ? host.play (0) : host.stop();

        render (1);
        EXPECT_EQ (processor.playing.load(), c.transportMode ? c.playing : ! c.playing) << c.what;
    }

    processor.setPlayHead (nullptr);
}

//==============================================================================
struct DropoutCase
{
    const char* mode;
    bool nonRealtime;
};

class PadRenderDropout : public PadRender, public ::testing::WithParamInterface<DropoutCase> {};

// Frames stop arriving: the last one is held and fades out over 128 samples, and the
// position waits. Exporting, the render first waits a bounded time for the disk.
TEST_P (PadRenderDropout, AStreamThatStopsDeliveringHoldsAndFadesOut)
{
    TestAudio longFile;
    longFile.frames = 10 * PadStream::pageFrames;
    load (0, longFile);
    playAtFullGain();

    // Wait for the reader to fill the pages after the head, then stop it for good.
    constexpr juce::int64 lastCachedFrame = 7 * PadStream::pageFrames - 1;
    auto* stream = probe.stream (0);
    std::array<float, 2> frame {};
    for (int tries = 0; tries < 5000 && ! stream->readFrame (lastCachedFrame, 0.0f, frame.data()); ++tries)
        juce::Thread::sleep (1);
    ASSERT_TRUE (stream->readFrame (lastCachedFrame, 0.0f, frame.data()));
    stream->stopThread (5000);

    processor.setNonRealtime (GetParam().nonRealtime);
    probe.readPosition[0] = (double) (lastCachedFrame - 63);
    const auto output = render (blockSize);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto held = identifyingSample (channel, lastCachedFrame);

        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (output.getSample (channel, n), identifyingSample (channel, lastCachedFrame - 63 + n) / keyScale);

        for (int n = 64; n < blockSize; ++n)
        {
            const auto fade = juce::jmax (0.0f, 1.0f - (float) (n - 63) / 128.0f);
            ASSERT_EQ (output.getSample (channel, n), held * fade / keyScale) << "sample " << n;
        }
    }

    EXPECT_EQ (probe.readPosition[0], (double) (lastCachedFrame + 1)) << "the position waits for the missing frame";
    EXPECT_TRUE (probe.inDropout[0]);
    EXPECT_EQ (stream->wantedPosition.load(), lastCachedFrame + 1);
}

INSTANTIATE_TEST_SUITE_P (Modes, PadRenderDropout,
                          ::testing::Values (DropoutCase { "realtime", false }, DropoutCase { "exporting", true }),
                          [] (const auto& test) { return std::string (test.param.mode); });

//==============================================================================
TEST_F (PadRender, ProcessBlockNeitherAllocatesNorFrees)
{
    load (0, sineFile (44100.0, 5.0));
    load (1, sineFile (44100.0));
    set ("midiTrigger", 1.0f);
    set ("crossfade", 0.5f);
    processor.setPlaying (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 400; ++block)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 2, (juce::uint8) 90), block % blockSize);
        if (block == 300)
            midi.addEvent (juce::MidiMessage::allSoundOff (1), 10);

        const testsupport::ScopedAllocationCounter counter;
        process (buffer, midi);
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
    }
}

