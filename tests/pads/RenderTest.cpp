#include "tests/pads/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testsupport::identifyingSample;
using testsupport::quantisedSine;
using testsupport::TestAudio;

namespace
{
constexpr float halfPowerGain = 0.70710678f;

TestAudio sineFile (double fileRate, double seconds = 1.0)
{
    TestAudio audio;
    audio.sampleRate = fileRate;
    audio.frames = (juce::int64) std::lround (fileRate * seconds);
    audio.sample = quantisedSine (440.0, fileRate);
    return audio;
}

TestAudio constantFile (float value)
{
    TestAudio audio;
    audio.sample = [value] (int, juce::int64) { return value; };
    return audio;
}

float sumOfSquaredGains (const ProcessorProbe& probe)
{
    auto sum = 0.0f;
    for (const auto gain : probe.padGain)
        sum += gain * gain;
    return sum;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int channel)
{
    auto largest = 0.0f;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return largest;
}
} // namespace

//==============================================================================
TEST_F (PadRender, CrossfadeLengthComesFromTheParameterAndTheHostRate)
{
    load (0, sineFile (48000.0));
    load (1, sineFile (48000.0));

    struct Case { float seconds; double rate; int samples; };
    const Case cases[] = { { 4.0f, 48000.0, 192000 }, { 0.5f, 44100.0, 22050 }, { 15.0f, 384000.0, 5760000 } };

    auto key = 1;
    for (const auto& c : cases)
    {
        set ("crossfade", c.seconds);
        processor.prepareToPlay (c.rate, blockSize);
        processor.requestKey (key);
        render (1);

        EXPECT_EQ (probe.activeKey, key);
        EXPECT_EQ (probe.crossfadeLength, c.samples) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (probe.crossfadeStep, 1);
        key = 1 - key;
    }
}

TEST_F (PadRender, AnEqualPowerCrossfadeHandsOverFromTheOldKeyToTheNew)
{
    startFourSecondCrossfadeFromCToCSharp();

    auto previousOutgoing = 1.0f;
    for (int done = 0; done < 192000; done += 480)
    {
        render (480);

        EXPECT_NEAR (sumOfSquaredGains (probe), 1.0f, 1.0e-5f) << "after " << done + 480;
        EXPECT_LE (probe.padGain[0], previousOutgoing);
        previousOutgoing = probe.padGain[0];

        if (done + 480 == 96000)
        {
            EXPECT_NEAR (probe.padGain[0], halfPowerGain, 1.0e-5f);
            EXPECT_NEAR (probe.padGain[1], halfPowerGain, 1.0e-5f);
        }
    }

    EXPECT_EQ (probe.crossfadeStep, probe.crossfadeLength);
    EXPECT_EQ (probe.padGain[0], 0.0f);
    EXPECT_EQ (probe.padGain[1], 1.0f);
    EXPECT_EQ (probe.stream (0)->wantedPosition.load(), -1) << "a silent key lets its stream go idle";
    EXPECT_EQ (probe.stream (1)->wantedPosition.load(), (juce::int64) probe.readPosition[1]);
}

TEST_F (PadRender, TakingBackTheOutgoingKeyMidFadeResumesFromItsGain)
{
    startFourSecondCrossfadeFromCToCSharp();
    render (96000);

    const auto positionBefore = probe.readPosition[0];
    processor.requestKey (0);

    // Sample by sample, no gain may jump: the steepest step of a 4 s crossfade is ~1.2e-5.
    auto previous = probe.padGain;
    for (int i = 0; i < 1000; ++i)
    {
        render (1);
        for (size_t key = 0; key < 2; ++key)
            ASSERT_NEAR (probe.padGain[key], previous[key], 1.0e-4f) << "key " << key << " at sample " << i;
        previous = probe.padGain;
    }

    EXPECT_NEAR (probe.readPosition[0], positionBefore + 1000.0, 1.0e-6) << "the key plays on where it was";

    // A fresh crossfade from the gains of the moment: the power stays whole throughout.
    for (int done = 0; done < 192000; done += 4800)
    {
        render (4800);
        ASSERT_NEAR (sumOfSquaredGains (probe), 1.0f, 1.0e-5f) << "after " << done + 4800;
    }

    EXPECT_EQ (probe.padGain[0], 1.0f);
    EXPECT_EQ (probe.padGain[1], 0.0f);
}

TEST_F (PadRender, TheMasterFadeFollowsASmoothstepOfALinearRamp)
{
    load (0, sineFile (48000.0));
    processor.setPlaying (true);

    // "fade" 3 s, "volume" 0.8: the ramp r rises linearly, the gain is (3 - 2r) r² × 0.8.
    auto elapsed = 0;
    for (const auto seconds : { 0.75, 1.5, 2.25, 3.0, 3.5 })
    {
        render (samplesOf (seconds) - elapsed);
        elapsed = samplesOf (seconds);

        // The ramp adds a float step per sample, which drifts by a few parts in 10 000.
        const auto r = probe.masterRamp;
        EXPECT_NEAR (r, juce::jmin (seconds / 3.0, 1.0), 2.0e-3) << "at " << seconds << " s";
        EXPECT_FLOAT_EQ (probe.masterGain, (3.0f - 2.0f * r) * r * r * 0.8f) << "at " << seconds << " s";
    }

    processor.setPlaying (false);
    render (samplesOf (3.0));
    const auto stoppedAt = probe.readPosition[0];
    const auto silence = render (blockSize);

    EXPECT_EQ (probe.masterGain, 0.0f);
    EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (probe.readPosition[0], stoppedAt) << "positions freeze while silent";
    EXPECT_EQ (probe.stream (0)->wantedPosition.load(), -1);
    EXPECT_EQ (processor.padLevel[0].load(), 0.0f);
}

TEST_F (PadRender, VolumeChangesSlewOverTwentyMilliseconds)
{
    load (0, constantFile (0.5f));
    playAtFullGain();
    set ("volume", 0.8f);
    render (samplesOf (0.05));

    set ("volume", 0.0f);
    render (samplesOf (0.01));
    EXPECT_NEAR (probe.smoothedVolume, 0.3f, 1.0e-4f);

    render (samplesOf (0.01));
    EXPECT_EQ (probe.smoothedVolume, 0.0f);
    EXPECT_EQ (render (blockSize).getMagnitude (0, blockSize), 0.0f);
}

TEST_F (PadRender, AKeyAtFullGainOutputsTheFileScaledByRootTwelve)
{
    load (0, TestAudio {});   // 48 kHz: one frame per output sample, no interpolation
    playAtFullGain();

    // A host may also switch the output off: the key plays on, silently.
    for (const auto channels : { 2, 1, 0 })
    {
        const auto start = (juce::int64) probe.readPosition[0];
        const auto output = render (1000, channels);

        // A mono output hears the left channel only.
        for (int channel = 0; channel < channels; ++channel)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ (output.getSample (channel, n), identifyingSample (channel, (start + n) % 48000) / keyScale)
                    << channels << " channels, channel " << channel << ", sample " << n;

        EXPECT_EQ ((juce::int64) probe.readPosition[0], (start + 1000) % 48000) << channels << " channels";
    }
}

TEST_F (PadRender, LevelMetersShowThePeakAndReleaseOverATenthOfASecond)
{
    load (0, constantFile (0.5f));
    playAtFullGain();
    render (blockSize);
    EXPECT_FLOAT_EQ (processor.padLevel[0].load(), 0.5f / keyScale);

    // The volume falls faster than the meter may: the meter releases exponentially.
    constexpr int shortBlock = 256;
    set ("volume", 0.0f);
    render (shortBlock);
    const auto level = processor.padLevel[0].load();
    render (shortBlock);
    EXPECT_FLOAT_EQ (processor.padLevel[0].load(), level * (float) std::exp (-shortBlock / (hostRate * 0.1)));

    render (samplesOf (0.02));
    EXPECT_EQ (processor.padLevel[0].load(), 0.0f);
}

//==============================================================================
struct RateCase
{
    double fileRate;
    double framesPerSample;
};

class PadRenderRates : public PadRender, public ::testing::WithParamInterface<RateCase> {};

TEST_P (PadRenderRates, AFileAtAnyRatePlaysAtItsOwnPitch)
{
    const auto [fileRate, framesPerSample] = GetParam();
    processor.setNonRealtime (true);   // streaming must not drop frames in a test that outruns the disk
    load (0, sineFile (fileRate));
    playAtFullGain();

    const auto start = probe.readPosition[0];
    const auto output = render (samplesOf (0.5));

    EXPECT_NEAR (probe.readPosition[0], std::fmod (start + samplesOf (0.5) * framesPerSample, fileRate), 1.0e-5);
    EXPECT_NEAR (testsupport::measuredFrequency (output.getReadPointer (0), output.getNumSamples(), hostRate), 440.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P (FileRates, PadRenderRates,
                          ::testing::Values (RateCase { 44100.0, 0.91875 }, RateCase { 8000.0, 1.0 / 6.0 },
                                             RateCase { 384000.0, 8.0 }));

TEST_F (PadRender, ALoopingSinePassesThePageBoundaryAndTheLoopSeamWithoutAClick)
{
    // 4 s at 44.1 kHz hold 1760 whole periods of 440 Hz: the file loops on a zero crossing,
    // where the sine is steepest, and the head ends at frame 131 072 inside it.
    processor.setNonRealtime (true);
    load (0, sineFile (44100.0, 4.0));
    playAtFullGain();

    const auto start = probe.readPosition[0];
    const auto output = render (samplesOf (3.8));
    ASSERT_LT (probe.readPosition[0], start) << "the render wrapped";

    const auto sinesOwnStep = (float) (0.5 * 2.0 * std::sin (juce::MathConstants<double>::pi * 440.0 / hostRate)) / keyScale;
    const auto quantisation = 2.0f / 32768.0f / keyScale;

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LE (largestStep (output, channel), sinesOwnStep + quantisation) << "channel " << channel;
}

//==============================================================================
TEST_F (PadRender, AMidiNoteSelectsItsKeyAtItsSample)
{
    load (0, sineFile (48000.0));
    load (1, sineFile (48000.0));

    struct Case { const char* what; bool trigger; juce::MidiMessage message; int selects; };
    const Case cases[] = {
        { "note 61 (C#)", true, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 1 },
        { "note 13 on channel 16", true, juce::MidiMessage::noteOn (16, 13, (juce::uint8) 1), 1 },
        { "note-off", true, juce::MidiMessage::noteOff (1, 61), 0 },
        { "velocity 0", true, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0), 0 },
        { "trigger off", false, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0 },
        { "two bytes", true, juce::MidiMessage (0x91, 61), 0 },
    };

    constexpr int eventSample = 37;

    for (const auto& c : cases)
    {
        // Key 0 fully open, no crossfade running.
        processor.requestKey (0);
        render (1);
        processor.prepareToPlay (hostRate, blockSize);

        set ("midiTrigger", c.trigger ? 1.0f : 0.0f);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (c.message, eventSample);
        process (buffer, midi);

        EXPECT_EQ (processor.selectedKey.load(), c.selects) << c.what;
        EXPECT_EQ (probe.activeKey, c.selects) << c.what;
        EXPECT_EQ (probe.crossfadeStep, c.selects == 1 ? 64 - eventSample : probe.crossfadeLength) << c.what;
        EXPECT_TRUE (midi.isEmpty()) << "nothing is passed through";
    }
}

TEST_F (PadRender, AllSoundOffSilencesFromItsSampleOnAnyChannel)
{
    load (0, sineFile (48000.0));
    playAtFullGain();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::allSoundOff (7), 200);
    process (buffer, midi);

    EXPECT_GT (buffer.getMagnitude (100, 100), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (200, blockSize - 200), 0.0f);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (probe.masterRamp, 0.0f);
    EXPECT_EQ (processor.padLevel[0].load(), 0.0f);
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

TEST_F (PadRender, DamagedSamplesNeverReachTheOutput)
{
    TestAudio damaged;
    damaged.sample = [] (int channel, juce::int64 frame)
    {
        const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1.0e30f, -7.0f, 0.25f };
        return values[(frame + channel) % 6];
    };
    load (0, damaged);
    playAtFullGain();

    const auto output = render (samplesOf (0.5));
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < output.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, n)) && std::abs (output.getSample (channel, n)) <= 1.0f / keyScale);
}
