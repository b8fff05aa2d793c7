// DrovaneProcessor's block around its player: the transport, MIDI and the real-time rules.
#include "tests/pads/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ScopedPluginFormat.h"

#include <gtest/gtest.h>

using testsupport::sineFile;

// With midiTrigger on and files for keys 0 and 1, each message goes into its own block, and the
// MIDI buffer must come back empty.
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
        // Offset 37 falls inside the 64-sample block.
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
        // Starting from the opposite of the expected state makes a case fail unless the block
        // itself sets the flag; in manual mode the flag must stay as it was set.
        processor.playing = ! c.playing;
        processor.setPlayHead (c.playHead);
        host.hasPosition = c.hasPosition;
        c.hostPlays ? host.play (0) : host.stop();

        // A single sample is enough for a block to read the play head.
        render (1);
        EXPECT_EQ (processor.playing.load(), c.transportMode ? c.playing : ! c.playing) << c.what;
    }

    // Cleared so the processor keeps no pointer to the local play head once it goes out of scope.
    processor.setPlayHead (nullptr);
}

// An LV2 host sends its position when its transport changes, not with every block.
TEST (PadTransport, APositionSentOnceHoldsOnlyWhereTheFormatSendsItOnChange)
{
    using Format = juce::AudioProcessor::WrapperType;
    // playsOn says whether a position the host sent once still holds after the host stops sending
    // any.
    struct Case { Format format; bool playsOn; };
    const Case cases[] = { { Format::wrapperType_LV2, true }, { Format::wrapperType_VST3, false }, { Format::wrapperType_Undefined, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.format));
        testsupport::FakePlayHead host;   // outlives the processor, which points to it
        // The format is in force only while the processor is being constructed; the scope ends
        // right after make_unique.
        const auto processor = [&c]
        {
            const testsupport::ScopedPluginFormat format (c.format);
            return std::make_unique<DrovaneProcessor>();
        }();
        processor->setPlayHead (&host);
        processor->prepareToPlay (48000.0, 512);
        testsupport::setPlain (processor->parameters, "playbackMode", 1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto block = [&] { processor->processBlock (buffer, midi); return processor->playing.load(); };

        host.play (0);
        EXPECT_TRUE (block());
        host.hasPosition = false;
        // The first block without a position is run but not checked; the second shows what holds
        // after that.
        block();
        EXPECT_EQ (block(), c.playsOn);

        host.hasPosition = true;
        host.stop();
        EXPECT_FALSE (block());
        host.hasPosition = false;
        EXPECT_FALSE (block()) << "a stop holds as well";
    }
}

//==============================================================================
TEST_F (PadRender, ProcessBlockNeitherAllocatesNorFrees)
{
    // A five-second file and a short one, alternating notes 60 and 61 and one all-sound-off at
    // block 300, so crossfades and MIDI handling occur during the measured blocks.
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

        // The counter is scoped to the process call alone, not to adding the MIDI events before
        // it.
        const testsupport::ScopedAllocationCounter counter;
        process (buffer, midi);
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
    }
}

