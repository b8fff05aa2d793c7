// PadPlayer driven on its own, block by block: crossfades, the master fade, the volume,
// levels, MIDI at its sample, resampling and the loop.
#include "tests/pads/PlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testsupport::identifyingSample;
using testsupport::sineFile;
using testsupport::TestAudio;

namespace
{
// The gain each key holds at the crossfade's midpoint: two equal gains whose squares sum to 1 are
// each √0.5.
constexpr float halfPowerGain = 0.70710678f;

// Every channel and frame reads the same value, so the output follows the gains and the volume
// alone.
TestAudio constantFile (float value)
{
    TestAudio audio;
    audio.sample = [value] (int, juce::int64) { return value; };
    return audio;
}

// The power summed over all numKeys keys; an equal-power crossfade keeps it at 1, e.g. 0.7071² +
// 0.7071² = 1.
float sumOfSquaredGains (const PadPlayer& player)
{
    auto sum = 0.0f;
    for (int key = 0; key < PadPlayer::numKeys; ++key)
        sum += player.keyGain (key) * player.keyGain (key);
    return sum;
}

// The largest jump between neighbouring samples of one channel, the size of a click; a buffer of 0
// or 1 samples gives 0.
float largestStep (const juce::AudioBuffer<float>& buffer, int channel)
{
    auto largest = 0.0f;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return largest;
}
} // namespace

//==============================================================================
TEST_F (PadPlaying, CrossfadeLengthComesFromTheParameterAndTheHostRate)
{
    // Both keys hold a file, so a request can cross from either one to the other.
    load (0, sineFile (48000.0));
    load (1, sineFile (48000.0));

    struct Case { float seconds; double rate; int samples; };
    // The length in samples is seconds × host rate: 4 × 48000 = 192000, 0.5 × 44100 = 22050, 15 ×
    // 384000 = 5760000.
    const Case cases[] = { { 4.0f, 48000.0, 192000 }, { 0.5f, 44100.0, 22050 }, { 15.0f, 384000.0, 5760000 } };

    // The requested key alternates 1, 0, 1, so each case asks for the key that is not the current
    // target and a fresh crossfade starts.
    auto key = 1;
    for (const auto& c : cases)
    {
        settings.crossfadeSeconds = c.seconds;
        prepare (c.rate);
        requestKey (key);
        // One sample is rendered, so exactly one step of the new crossfade has been done.
        render (1);

        EXPECT_EQ (player.crossfadeTarget(), key);
        EXPECT_EQ (player.crossfadeSamples(), c.samples) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (player.crossfadeSamplesDone(), 1);
        key = 1 - key;
    }
}

TEST_F (PadPlaying, AnEqualPowerCrossfadeHandsOverFromTheOldKeyToTheNew)
{
    startFourSecondCrossfadeFromCToCSharp();

    auto previousOutgoing = 1.0f;
    // 400 blocks of 480 samples cover the whole 192000-sample crossfade.
    for (int done = 0; done < 192000; done += 480)
    {
        render (480);

        EXPECT_NEAR (sumOfSquaredGains (player), 1.0f, 1.0e-5f) << "after " << done + 480;
        // The outgoing gain may hold or fall between blocks but never rise.
        EXPECT_LE (player.keyGain (0), previousOutgoing);
        previousOutgoing = player.keyGain (0);

        // 96000 is half of 192000, the midpoint where both keys are at half power.
        if (done + 480 == 96000)
        {
            EXPECT_NEAR (player.keyGain (0), halfPowerGain, 1.0e-5f);
            EXPECT_NEAR (player.keyGain (1), halfPowerGain, 1.0e-5f);
        }
    }

    EXPECT_EQ (player.crossfadeSamplesDone(), player.crossfadeSamples());
    EXPECT_EQ (player.keyGain (0), 0.0f);
    EXPECT_EQ (player.keyGain (1), 1.0f);
    EXPECT_EQ (streams[0]->wantedPosition.load(), -1) << "a silent key lets its stream go idle";
    // The sounding key's stream is asked for the frame at the player's own position.
    EXPECT_EQ (streams[1]->wantedPosition.load(), (juce::int64) player.position (1));
}

TEST_F (PadPlaying, TakingBackTheOutgoingKeyMidFadeResumesFromItsGain)
{
    startFourSecondCrossfadeFromCToCSharp();
    // Half the crossfade: both gains stand near 0.7071 when key 0 is asked for again.
    render (96000);

    const auto positionBefore = player.position (0);
    requestKey (0);

    // Sample by sample, no gain may jump: the steepest step of a 4 s crossfade is ~1.2e-5.
    std::array<float, 2> previous { player.keyGain (0), player.keyGain (1) };
    for (int i = 0; i < 1000; ++i)
    {
        render (1);
        for (size_t key = 0; key < 2; ++key)
            ASSERT_NEAR (player.keyGain ((int) key), previous[key], 1.0e-4f) << "key " << key << " at sample " << i;
        previous = { player.keyGain (0), player.keyGain (1) };
    }

    // Exactly 1000 frames further on, so key 0 was neither restarted nor moved.
    EXPECT_NEAR (player.position (0), positionBefore + 1000.0, 1.0e-6) << "the key plays on where it was";

    // A fresh crossfade from the gains of the moment: the power stays whole throughout.
    for (int done = 0; done < 192000; done += 4800)
    {
        // 40 blocks of 4800 samples cover the full 4 s of the new crossfade at 48 kHz.
        render (4800);
        ASSERT_NEAR (sumOfSquaredGains (player), 1.0f, 1.0e-5f) << "after " << done + 4800;
    }

    EXPECT_EQ (player.keyGain (0), 1.0f);
    EXPECT_EQ (player.keyGain (1), 0.0f);
}

TEST_F (PadPlaying, TheMasterFadeFollowsASmoothstepOfALinearRamp)
{
    load (0, sineFile (48000.0));
    settings.playing = true;

    // "fade" 3 s, "volume" 0.8: the ramp r rises linearly, the gain is (3 - 2r) r² × 0.8.
    auto elapsed = 0;
    // Checkpoints at each quarter of the fade and 0.5 s past its end, where the ramp stays clamped
    // at 1; each render adds only the samples since the last checkpoint. At 1.5 s, r = 0.5 and the
    // gain is (3 − 1) × 0.25 × 0.8 = 0.4.
    for (const auto seconds : { 0.75, 1.5, 2.25, 3.0, 3.5 })
    {
        render (samplesOf (seconds) - elapsed);
        elapsed = samplesOf (seconds);

        // The ramp adds a float step per sample, which drifts by a few parts in 10 000.
        const auto r = player.fadeRamp();
        EXPECT_NEAR (r, juce::jmin (seconds / 3.0, 1.0), 2.0e-3) << "at " << seconds << " s";
        // The expected gain uses the player's own ramp, so the ramp's drift cannot spoil an exact
        // float comparison.
        EXPECT_FLOAT_EQ (player.fadeGain(), (3.0f - 2.0f * r) * r * r * 0.8f) << "at " << seconds << " s";
    }

    settings.playing = false;
    // Three seconds of rendering run the master fade all the way back down.
    render (samplesOf (3.0));
    const auto stoppedAt = player.position (0);
    const auto silence = render (blockSize);

    EXPECT_EQ (player.fadeGain(), 0.0f);
    EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (player.position (0), stoppedAt) << "positions freeze while silent";
    EXPECT_EQ (streams[0]->wantedPosition.load(), -1);
    EXPECT_EQ (player.level (0), 0.0f);
}

TEST_F (PadPlaying, VolumeChangesSlewOverTwentyMilliseconds)
{
    // A constant file keeps the volume's effect visible on every sample.
    load (0, constantFile (0.5f));
    playAtFullGain();
    settings.volume = 0.8f;
    // 50 ms is longer than the slew, so the slewed volume has reached 0.8 before the drop.
    render (samplesOf (0.05));

    settings.volume = 0.0f;
    render (samplesOf (0.01));
    // The slew moves a full 1.0 in 20 ms, so 10 ms take off 0.5: 0.8 − 0.5 = 0.3; a further 10 ms
    // would go past zero and stop at 0.
    EXPECT_NEAR (player.slewedVolume(), 0.3f, 1.0e-4f);

    render (samplesOf (0.01));
    EXPECT_EQ (player.slewedVolume(), 0.0f);
    EXPECT_EQ (render (blockSize).getMagnitude (0, blockSize), 0.0f);
}

TEST_F (PadPlaying, AKeyAtFullGainOutputsTheFileScaledByRootTwelve)
{
    load (0, TestAudio {});   // 48 kHz: one frame per output sample, no interpolation
    playAtFullGain();

    // A host may also switch the output off: the key plays on, silently.
    for (const auto channels : { 2, 1, 0 })
    {
        // The key's position before the block, truncated to a whole frame.
        const auto start = (juce::int64) player.position (0);
        const auto output = render (1000, channels);

        // A mono output hears the left channel only.
        for (int channel = 0; channel < channels; ++channel)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ (output.getSample (channel, n), identifyingSample (channel, (start + n) % 48000) / keyScale)
                    << channels << " channels, channel " << channel << ", sample " << n;

        // The position advances by 1000 frames whatever the channel count, zero included.
        EXPECT_EQ ((juce::int64) player.position (0), (start + 1000) % 48000) << channels << " channels";
    }
}

TEST_F (PadPlaying, LevelMetersShowThePeakAndReleaseOverATenthOfASecond)
{
    load (0, constantFile (0.5f));
    playAtFullGain();
    render (blockSize);
    // One block at full gain and volume 1: the meter holds the constant's peak, 0.5 / √12.
    EXPECT_FLOAT_EQ (player.level (0), 0.5f / keyScale);

    // The volume falls faster than the meter may: the meter releases exponentially.
    constexpr int shortBlock = 256;
    settings.volume = 0.0f;
    render (shortBlock);
    const auto level = player.level (0);
    render (shortBlock);
    // With a 0.1 s time constant the meter falls by exp(−256 / 4800) ≈ 0.948 per 256-sample block,
    // whatever the volume does.
    EXPECT_FLOAT_EQ (player.level (0), level * (float) std::exp (-shortBlock / (hostRate * 0.1)));

    render (samplesOf (0.02));
    // Exponential release alone never reaches zero; once the output has gone silent the meter must
    // read exactly 0.
    EXPECT_EQ (player.level (0), 0.0f);
}

//==============================================================================
class PadPlayingRates : public PadPlaying, public ::testing::WithParamInterface<double> {};

// The stream serves a second of the file as a second of frames at the host's rate.
TEST_P (PadPlayingRates, AFileAtAnyRatePlaysAtItsOwnPitch)
{
    settings.mayWaitForDisk = true;   // streaming must not drop frames in a test that outruns the disk
    load (0, sineFile (GetParam()));
    playAtFullGain();
    // A second of file is 48000 frames at the host rate, whatever rate the file was written at.
    ASSERT_EQ (streams[0]->length, (juce::int64) hostRate);

    const auto start = player.position (0);
    const auto output = render (samplesOf (0.5));

    // The position advances half a second of host frames and wraps at the 48000-frame length.
    EXPECT_EQ (player.position (0), std::fmod (start + samplesOf (0.5), hostRate));
    // A 440 Hz tone measured within 0.05 Hz shows the resampling kept the file's pitch.
    EXPECT_NEAR (testsupport::measuredFrequency (output.getReadPointer (0), output.getNumSamples(), hostRate), 440.0, 0.05);
}

// One file rate just below the host's, one far below and one far above.
INSTANTIATE_TEST_SUITE_P (FileRates, PadPlayingRates, ::testing::Values (44100.0, 8000.0, 384000.0));

TEST_F (PadPlaying, ALoopingSinePassesThePageBoundaryAndTheLoopSeamWithoutAClick)
{
    // 4 s at 44.1 kHz hold 1760 whole periods of 440 Hz: the file loops on a zero crossing,
    // where the sine is steepest, and the head ends at frame 131 072 inside it.
    settings.mayWaitForDisk = true;
    load (0, sineFile (44100.0, 4.0));
    playAtFullGain();

    const auto start = player.position (0);
    const auto output = render (samplesOf (3.8));
    // A position below the start means the loop seam was crossed.
    ASSERT_LT (player.position (0), start) << "the render wrapped";

    // The largest step a 440 Hz sine of amplitude 0.5 takes between 48 kHz samples is 2 × 0.5 ×
    // sin(π × 440 / 48000) ≈ 0.0288, divided by √12.
    const auto sinesOwnStep = (float) (0.5 * 2.0 * std::sin (juce::MathConstants<double>::pi * 440.0 / hostRate)) / keyScale;
    // Allows two steps of 16-bit quantisation on top.
    const auto quantisation = 2.0f / 32768.0f / keyScale;

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LE (largestStep (output, channel), sinesOwnStep + quantisation) << "channel " << channel;
}

//==============================================================================
TEST_F (PadPlaying, AMidiNoteSelectsItsKeyAtItsSample)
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

    // The crossfade counts only from the event's sample: 64 − 37 = 27 steps done by the block's
    // end.
    constexpr int eventSample = 37;

    for (const auto& c : cases)
    {
        // Key 0 fully open, no crossfade running.
        requestKey (0);
        render (1);
        // prepare forgets any crossfade left by the last case, so each case starts from key 0
        // fully open.
        prepare (hostRate);

        settings.midiTriggers = c.trigger;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (c.message, eventSample);
        // The fixture's process keeps the key the block selected, which selectedKey then shows.
        process (buffer, midi);

        EXPECT_EQ (selectedKey, c.selects) << c.what;
        EXPECT_EQ (player.crossfadeTarget(), c.selects) << c.what;
        // Where no note takes effect, done equals the length: no crossfade is running.
        EXPECT_EQ (player.crossfadeSamplesDone(), c.selects == 1 ? 64 - eventSample : player.crossfadeSamples()) << c.what;
    }
}

TEST_F (PadPlaying, AllSoundOffSilencesFromItsSampleOnAnyChannel)
{
    load (0, sineFile (48000.0));
    playAtFullGain();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // All Sound Off on channel 7, placed at sample 200 of the block.
    midi.addEvent (juce::MidiMessage::allSoundOff (7), 200);
    process (buffer, midi);

    // Samples 100 to 199, before the event, still carry sound.
    EXPECT_GT (buffer.getMagnitude (100, 100), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (200, blockSize - 200), 0.0f);
    // The block reported a stop, which the fixture turns into playing = false.
    EXPECT_FALSE (settings.playing);
    // The master ramp is cut to 0 at once, with no fade-out.
    EXPECT_EQ (player.fadeRamp(), 0.0f);
    EXPECT_EQ (player.level (0), 0.0f);
}

//==============================================================================
struct DropoutCase
{
    const char* mode;
    // Sets mayWaitForDisk, so the realtime render never waits and the exporting one may.
    bool nonRealtime;
};

class PadPlayingDropout : public PadPlaying, public ::testing::WithParamInterface<DropoutCase> {};

// Frames stop arriving: the last one is held and fades out over 128 samples, and the
// position waits. Exporting, the render first waits a bounded time for the disk.
TEST_P (PadPlayingDropout, AStreamThatStopsDeliveringHoldsAndFadesOut)
{
    TestAudio longFile;
    // Ten pages, so the file runs well past what the reader caches ahead.
    longFile.frames = 10 * PadStream::pageFrames;
    load (0, longFile);
    playAtFullGain();

    // Wait for the reader to fill the pages after the head, then stop it for good.
    constexpr juce::int64 lastCachedFrame = 7 * PadStream::pageFrames - 1;
    auto* stream = streams[0].get();
    std::array<float, 2> frame {};
    // Polls for up to about 5 s, one millisecond at a time, until the last cached frame can be
    // read.
    for (int tries = 0; tries < 5000 && ! stream->readFrame (lastCachedFrame, 0.0f, frame.data()); ++tries)
        juce::Thread::sleep (1);
    ASSERT_TRUE (stream->readFrame (lastCachedFrame, 0.0f, frame.data()));
    // With its thread stopped, the stream receives no frame after lastCachedFrame.
    stream->stopThread (5000);

    // Play on from the cached frames, one per sample, up to 64 frames before the gap.
    render ((int) (lastCachedFrame - 63 - (juce::int64) player.position (0)));
    ASSERT_EQ (player.position (0), (double) (lastCachedFrame - 63));

    // Both modes must end in the same output: the exporting render waits for the disk, then holds
    // as the realtime one does.
    settings.mayWaitForDisk = GetParam().nonRealtime;
    const auto output = render (blockSize);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto held = identifyingSample (channel, lastCachedFrame);

        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (output.getSample (channel, n), identifyingSample (channel, lastCachedFrame - 63 + n) / keyScale);

        for (int n = 64; n < blockSize; ++n)
        {
            // The held frame fades linearly from n = 64: 127/128 there, 1/128 at n = 190, and 0
            // from n = 191 on.
            const auto fade = juce::jmax (0.0f, 1.0f - (float) (n - 63) / 128.0f);
            ASSERT_EQ (output.getSample (channel, n), held * fade / keyScale) << "sample " << n;
        }
    }

    // The position stops at the first missing frame rather than running past it.
    EXPECT_EQ (player.position (0), (double) (lastCachedFrame + 1)) << "the position waits for the missing frame";
    EXPECT_TRUE (player.isHoldingFrame (0));
    EXPECT_EQ (stream->wantedPosition.load(), lastCachedFrame + 1);
}

INSTANTIATE_TEST_SUITE_P (Modes, PadPlayingDropout,
                          ::testing::Values (DropoutCase { "realtime", false }, DropoutCase { "exporting", true }),
                          [] (const auto& test) { return std::string (test.param.mode); });

TEST_F (PadPlaying, DamagedSamplesNeverReachTheOutput)
{
    TestAudio damaged;
    // A six-value cycle of NaN, both infinities, a huge value, −7 and the valid 0.25; adding the
    // channel sets each channel one step apart in the cycle.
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
