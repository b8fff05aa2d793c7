// PadPlayer: key changes, MIDI, master fade, crossfade, mix and levels over a block; audio thread.
#include "pads/engine/PadPlayer.h"

#include "shared/MidiNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double volumeSlewSeconds = 0.02;    // a full 0 → 1 change of "volume" takes 20 ms
constexpr float quarterTurn = 1.5707964f;     // π/2: the crossfade angle at its end
constexpr float keyScale = 3.4641016f;        // √12: twelve keys at full gain cannot clip
constexpr float dropoutStep = 1.0f / 128.0f;  // hold-and-fade over 128 samples
constexpr double meterReleaseSeconds = 0.1;

// Exporting faster than real time, a missing frame is waited for this long before the
// hold-and-fade covers it; an export must not carry gaps just because it outran the disk.
constexpr int offlineDiskWaitMs = 1000;

float moveTowards (float value, float target, float maxStep) noexcept
{
    return value < target ? juce::jmin (value + maxStep, target)
                          : juce::jmax (value - maxStep, target);
}

// sin and cos of an angle from 0 to a quarter turn: Taylor series whose first omitted
// terms stay below 1e-9 there, summed in float to within 2e-7 of the exact values.
// Plain arithmetic, so that tracing a crossfade over a stretch vectorises.
float sinOfAngle (float x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f
                + x2 * (-1.0f / 39916800.0f + x2 * (1.0f / 6227020800.0f)))))));
}

float cosOfAngle (float x) noexcept
{
    const auto x2 = x * x;
    return 1.0f + x2 * (-1.0f / 2.0f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f
                + x2 * (-1.0f / 3628800.0f + x2 * (1.0f / 479001600.0f + x2 * (-1.0f / 87178291200.0f)))))));
}

// The largest |x|, in independent lanes so that the comparisons need not wait on each other.
float largestMagnitude (const float* samples, int count) noexcept
{
    constexpr int lanes = 8;
    std::array<float, lanes> largest {};
    int i = 0;

    for (; i + lanes <= count; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
        {
            const auto magnitude = std::abs (samples[i + lane]);
            largest[(size_t) lane] = largest[(size_t) lane] < magnitude ? magnitude : largest[(size_t) lane];
        }

    for (; i < count; ++i)
        largest[0] = juce::jmax (largest[0], std::abs (samples[i]));

    return *std::max_element (largest.begin(), largest.end());
}
} // namespace

PadPlayer::BlockOutcome PadPlayer::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                            const BlockSettings& settings) noexcept
{
    BlockOutcome outcome;
    playing = settings.playing;
    crossfadeSeconds = settings.crossfadeSeconds;

    followStreams();

    // Re-taking the last target each block starts its crossfade as soon as its file arrives.
    if (isKey (settings.requestedKey))
        selectKey (settings.requestedKey);
    else if (isKey (targetKey) && targetKey != activeKey && streamOf (targetKey) != nullptr)
        crossfadeTo (targetKey);

    buffer.clear();

    const auto numSamples = buffer.getNumSamples();
    std::array<float, numVoices> blockPeak {};

    // Wake the streams that are about to sound, before the first frame is read.
    const auto sounding = playing || masterGain > 0.0f;
    for (int voice = 0; voice < numVoices; ++voice)
        tellStream (voice, sounding && (padGain[(size_t) voice] > 0.0f || voice == activeKey));

    const auto masterStep = (float) (1.0 / juce::jmax ((double) settings.fadeSeconds * sampleRate, 1.0));
    const auto volumeStep = (float) (1.0 / juce::jmax (volumeSlewSeconds * sampleRate, 1.0));

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    // The block goes in stretches that end where a MIDI event is due. Within one, the
    // gains are worked out sample by sample first, then each voice is mixed over the whole
    // stretch in voice order, which adds to every output sample in the same order as
    // mixing sample by sample would.
    for (int start = 0; start < numSamples;)
    {
        for (; event != lastEvent && (*event).samplePosition <= start; ++event)
            handleMidiEvent (*event, settings, outcome);

        auto end = juce::jmin (numSamples, start + stretchCapacity);
        if (event != lastEvent)
            end = juce::jmin (end, (*event).samplePosition);

        const auto length = end - start;
        const auto keyGainsMove = advanceGains (length, settings.volume, masterStep, volumeStep);

        for (int voice = 0; voice < numVoices; ++voice)
            if (auto* stream = streamOf (voice))
                mixKey (voice, *stream, buffer, start, length, keyGainsMove, settings.mayWaitForDisk, blockPeak[(size_t) voice]);

        start = end;
    }

    updateLevels (blockPeak, numSamples);

    outcome.selectedKey = targetKey;
    return outcome;
}

// A key chosen (by a request or a note), whether or not it sounds already.
void PadPlayer::selectKey (int key) noexcept
{
    targetKey = key;

    if (streamOf (key) != nullptr)
    {
        // Chosen again, a key still playing an outdated stream takes its new one.
        if (key != activeKey || isStale (key))
            crossfadeTo (key);
        return;
    }

    // A key without a file leaves the key before it sounding, as long as that key still
    // plays what it should: otherwise that key crossfades to its new stream, or to silence.
    if (isKey (activeKey) && isStale (activeKey))
    {
        const auto previous = activeKey;
        crossfadeTo (newestStream (previous) != nullptr ? previous : -1);
    }
}

// Starts a crossfade from whatever sounds to a key, or to silence for -1.
void PadPlayer::crossfadeTo (int key) noexcept
{
    if (isKey (key) && isStale (key))
        retire (key);

    if (isKey (key) && streamOf (key) == nullptr)
        key = -1;

    if (isKey (key))
    {
        // A key still fading out resumes where it is; a silent one starts from the top.
        const auto slot = (size_t) key;
        if (padGain[slot] <= 0.0f)
        {
            readPosition[slot] = 0.0;
            dropoutGain[slot] = 1.0f;
            inDropout[slot] = false;
            heldFrame[slot] = { 0.0f, 0.0f };
        }

        streamOf (key)->wantedPosition.exchange ((juce::int64) readPosition[slot]);
    }

    activeKey = key;
    fadeStartGain = padGain;
    crossfadeStep = 0;

    const auto samples = (double) crossfadeSeconds * sampleRate;

    // Short of the largest int by a stretch, so that counting a stretch's steps cannot overflow.
    constexpr auto longest = (double) (std::numeric_limits<int>::max() - stretchCapacity);
    crossfadeLength = samples < 2.0 ? 1 : (int) juce::jmin (samples, longest);
}

//==============================================================================
void PadPlayer::handleMidiEvent (const juce::MidiMessageMetadata& event, const BlockSettings& settings,
                                 BlockOutcome& outcome) noexcept
{
    if (event.numBytes != 3)
        return;

    const auto type = event.data[0] & 0xf0;

    // Note-offs and zero-velocity note-ons leave the key selected.
    if (type == 0x90 && event.data[2] != 0)
    {
        if (settings.midiTriggers)
            selectKey (event.data[1] % numKeys);
    }
    else if (type == 0xb0 && event.data[1] == drovane::midi::allSoundOff)
    {
        masterGain = 0.0f;
        masterRamp = 0.0f;
        playing = false;
        outcome.stopped = true;
    }
}
// Equal power: the keys that were sounding fall with a cosine from where they were,
// the active key rises with a sine from where it was. The curve is traced for a whole
// stretch at once; the keys' gains are set to where it ends.
void PadPlayer::advanceCrossfade (int length) noexcept
{
    const auto fadeLength = (float) crossfadeLength;
    const auto remaining = crossfadeLength - crossfadeStep;

    // In plain loops that vectorise: the angles first, then their sine and cosine.
    std::array<float, stretchCapacity> angles;
    for (int i = 0; i < length; ++i)
    {
        const auto t = (float) (crossfadeStep + 1 + i) / fadeLength;
        angles[(size_t) i] = (3.0f - 2.0f * t) * t * t * quarterTurn;
    }

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        stretchFalling[i] = cosOfAngle (angles[i]);
        stretchRising[i] = sinOfAngle (angles[i]);
    }

    // The last step lands exactly on the end.
    for (int i = juce::jmax (remaining - 1, 0); i < length; ++i)
    {
        stretchRising[(size_t) i] = 1.0f;
        stretchFalling[(size_t) i] = 0.0f;
    }

    crossfadeStep = length < remaining ? crossfadeStep + length : crossfadeLength;

    const auto rising = stretchRising[(size_t) length - 1];
    const auto falling = stretchFalling[(size_t) length - 1];

    for (size_t voice = 0; voice < (size_t) numVoices; ++voice)
    {
        const auto gain = fadeStartGain[voice] * falling;
        padGain[voice] = (int) voice == activeKey ? std::sqrt (gain * gain + rising * rising) : gain;
    }
}

// A key's gain at each sample of a stretch: its own gain held, or, where a crossfade
// runs, the curve advanceCrossfade works out; null for a key silent throughout.
const float* PadPlayer::keyGainsOverStretch (int key, int length, bool keyGainsMove) noexcept
{
    const auto slot = (size_t) key;

    if (! keyGainsMove)
    {
        if (padGain[slot] <= 0.0f)
            return nullptr;

        std::fill (stretchKeyGain.begin(), stretchKeyGain.begin() + length, padGain[slot]);
        return stretchKeyGain.data();
    }

    const auto from = fadeStartGain[slot];

    // The usual crossfade, from silence to a key that was fully open: the curve itself
    // (a rounded square's root is the number squared, so √(0 + s²) is s exactly).
    if (from == 0.0f)
        return key == activeKey ? stretchRising.data() : nullptr;

    if (from == 1.0f && key != activeKey)
        return stretchFalling.data();

    auto* gains = stretchKeyGain.data();

    for (int i = 0; i < length; ++i)
    {
        const auto gain = from * stretchFalling[(size_t) i];
        const auto rising = stretchRising[(size_t) i];
        gains[i] = key == activeKey ? std::sqrt (gain * gain + rising * rising) : gain;
    }

    return gains;
}

// The master fade, the volume slew and the crossfade over a stretch; returns whether
// the keys' gains move in it (a crossfade is running).
bool PadPlayer::advanceGains (int length, float targetVolume, float masterStep, float volumeStep) noexcept
{
    // The crossfade runs on through silence, so it always takes its full length.
    const auto keyGainsMove = crossfadeStep < crossfadeLength;
    if (keyGainsMove)
        advanceCrossfade (length);

    // Within a block only MIDI changes the play state, and a stretch ends before every MIDI event.
    const auto rampTarget = playing ? 1.0f : 0.0f;

    if (masterRamp == rampTarget && smoothedVolume == targetVolume)
    {
        masterGain = (3.0f - 2.0f * masterRamp) * masterRamp * masterRamp * smoothedVolume;
        std::fill (stretchMasterGain.begin(), stretchMasterGain.begin() + length, masterGain);
        return keyGainsMove;
    }

    auto ramp = masterRamp;
    auto slewedVolume = smoothedVolume;
    auto gain = masterGain;

    for (int i = 0; i < length; ++i)
    {
        ramp = moveTowards (ramp, rampTarget, masterStep);
        slewedVolume = moveTowards (slewedVolume, targetVolume, volumeStep);
        gain = (3.0f - 2.0f * ramp) * ramp * ramp * slewedVolume;
        stretchMasterGain[(size_t) i] = gain;
    }

    masterRamp = ramp;
    smoothedVolume = slewedVolume;
    masterGain = gain;
    return keyGainsMove;
}

// Adds one key to the output over a stretch: its frames are read first, in runs from
// one region of memory where they can be, then scaled and added to the output over the
// whole stretch, which gives the same sums in the same order as going sample by sample.
void PadPlayer::mixKey (int key, PadStream& stream, juce::AudioBuffer<float>& buffer, int start, int length,
                        bool keyGainsMove, bool mayWaitForDisk, float& peak) noexcept
{
    const auto* keyGains = keyGainsOverStretch (key, length, keyGainsMove);
    if (keyGains == nullptr)
        return;

    readKeyFrames (key, stream, keyGains, length, mayWaitForDisk);
    addToOutput (buffer, start, length, keyGains, peak);
}

// Each sample at which both the master and the key are open reads one frame and moves
// the key's position on; the others read silence and leave it where it is.
void PadPlayer::readKeyFrames (int key, PadStream& stream, const float* keyGains, int length, bool mayWaitForDisk) noexcept
{
    const auto slot = (size_t) key;
    KeyReading reading { (juce::int64) readPosition[slot], dropoutGain[slot], inDropout[slot], heldFrame[slot] };
    const auto* masterGains = stretchMasterGain.data();
    const auto isOpen = [&] (int i) { return masterGains[i] > 0.0f && keyGains[i] > 0.0f; };

    // Read through a lease, a cache page is pinned once for the stretch, not once a frame.
    PadStream::PageLease lease (stream);

    for (int i = 0; i < length;)
    {
        if (! isOpen (i))
        {
            stretchFrames[0][(size_t) i] = 0.0f;
            stretchFrames[1][(size_t) i] = 0.0f;
            stretchDropout[(size_t) i] = 0.0f;
            ++i;
            continue;
        }

        auto openEnd = i + 1;
        while (openEnd < length && isOpen (openEnd))
            ++openEnd;

        readOpenFrames (stream, lease, reading, i, openEnd, mayWaitForDisk);
        i = openEnd;
    }

    readPosition[slot] = (double) reading.position;
    dropoutGain[slot] = reading.dropout;
    inDropout[slot] = reading.missing;
    heldFrame[slot] = reading.held;
}

// Frames for samples from .. to - 1 of the stretch: as many at once as one region of
// memory holds, then the frame past it (the next region, the loop point or a miss) on its
// own. A frame the stream does not deliver is covered by the last one it did, faded out,
// and holds the position, so nothing is skipped once the disk catches up.
void PadPlayer::readOpenFrames (PadStream& stream, PadStream::PageLease& lease, KeyReading& reading, int from, int to,
                                bool mayWaitForDisk) noexcept
{
    auto* left = stretchFrames[0].data();
    auto* right = stretchFrames[1].data();
    auto* dropouts = stretchDropout.data();

    for (int i = from; i < to;)
    {
        if (const auto run = lease.readRun (reading.position, to - i, left + i, right + i); run > 0)
        {
            if (reading.position == stream.length)
                reading.position = 0;

            reading.missing = false;

            for (int j = i; j < i + run; ++j)
            {
                if (reading.dropout < 1.0f)
                    reading.dropout = juce::jmin (reading.dropout + dropoutStep, 1.0f);

                dropouts[j] = reading.dropout;
            }

            i += run;
            reading.held = { left[i - 1], right[i - 1] };

            if (i == to)
                break;
        }

        // A stream writes only a frame it delivers, so the held frame is simply the last one written.
        auto* frame = reading.held.data();
        const auto delivered = lease.readFrame (reading.position, 0.0f, frame)
                            || (mayWaitForDisk && ! reading.missing
                                && lease.waitForFrame (reading.position, 0.0f, frame, offlineDiskWaitMs));

        reading.missing = ! delivered;

        if (! delivered)
            reading.dropout = juce::jmax (reading.dropout - dropoutStep, 0.0f);
        else if (reading.dropout < 1.0f)
            reading.dropout = juce::jmin (reading.dropout + dropoutStep, 1.0f);

        left[i] = frame[0];
        right[i] = frame[1];
        dropouts[i] = reading.dropout;
        ++i;

        if (delivered)
            reading.position = reading.position + 1 < stream.length ? reading.position + 1 : 0;
        else
            stream.wantedPosition.exchange (reading.position);
    }
}

// The read frames scaled by every gain in the same order as ever (silent samples add
// zero) and added to the output; the key's peak taken from what it added.
void PadPlayer::addToOutput (juce::AudioBuffer<float>& buffer, int start, int length, const float* keyGains,
                             float& peak) noexcept
{
    auto* left = stretchFrames[0].data();
    auto* right = stretchFrames[1].data();
    const auto* dropouts = stretchDropout.data();
    const auto* masterGains = stretchMasterGain.data();

    for (int i = 0; i < length; ++i)
    {
        left[i] = left[i] * keyGains[i] * masterGains[i] * dropouts[i] / keyScale;
        right[i] = right[i] * keyGains[i] * masterGains[i] * dropouts[i] / keyScale;
    }

    // A mono output takes the left channel; every further channel the right one.
    const auto numChannels = buffer.getNumChannels();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* scaled = channel == 0 ? left : right;
        juce::FloatVectorOperations::add (buffer.getWritePointer (channel, start), scaled, length);

        if (channel < 2)
            peak = juce::jmax (peak, largestMagnitude (scaled, length));
    }
}

void PadPlayer::updateLevels (const std::array<float, numVoices>& blockPeak, int numSamples) noexcept
{
    const auto decay = (float) std::exp (-(double) numSamples / (sampleRate * meterReleaseSeconds));

    for (int voice = 0; voice < numVoices; ++voice)
    {
        const auto slot = (size_t) voice;
        const auto audible = masterGain > 0.0f && padGain[slot] > 0.0f;

        levels[slot] = audible ? juce::jmax (levels[slot] * decay, blockPeak[slot]) : 0.0f;
        tellStream (voice, audible);
    }
}

// Tells a voice's stream where it is read, or that it may go idle.
void PadPlayer::tellStream (int voice, bool wanted) noexcept
{
    if (auto* stream = streamOf (voice))
        stream->wantedPosition.exchange (wanted ? (juce::int64) readPosition[(size_t) voice] : -1);
}

// A stream plays only at the rate it serves its frames at: after a host's rate change,
// a key is silent until the loader has converted its file for the new rate.
PadStream* PadPlayer::streamOf (int voice) const noexcept
{
    auto* stream = voiceStreams[(size_t) voice].load();
    return stream != nullptr && stream->sampleRate == sampleRate ? stream : nullptr;
}
