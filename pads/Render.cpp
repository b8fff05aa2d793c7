// DrovaneProcessor: the render (transport, key changes, MIDI, master fade, crossfade, mix); audio thread.
#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double volumeSlewSeconds = 0.02;    // a full 0 → 1 change of "volume" takes 20 ms
constexpr float quarterTurn = 1.5707964f;     // π/2: the crossfade angle at its end
constexpr float keyScale = 3.4641016f;        // √12: twelve keys at full gain cannot clip
constexpr float dropoutStep = 1.0f / 128.0f;  // hold-and-fade over 128 samples
constexpr double meterReleaseSeconds = 0.1;
constexpr int allSoundOff = 120;

// Exporting faster than real time, a missing frame is waited for this long before the
// hold-and-fade covers it; an export must not carry gaps just because it outran the disk.
constexpr int offlineDiskWaitMs = 1000;

float moveTowards (float value, float target, float maxStep) noexcept
{
    return value < target ? juce::jmin (value + maxStep, target)
                          : juce::jmax (value - maxStep, target);
}

// The same as fmod (position, length) for every position, without its cost on the
// common path: position is below length plus one step, and x - length is exact there.
double wrap (double position, double length) noexcept
{
    if (position < length)
        return position;

    return position < 2.0 * length ? position - length : std::fmod (position, length);
}
} // namespace

forcedinline void DrovaneProcessor::renderKey (int key, PadStream& stream, juce::AudioBuffer<float>& buffer, int sample,
                                               bool mayWaitForDisk, float& peak) noexcept
{
    const auto slot = (size_t) key;
    auto& position = readPosition[slot];
    const auto frameIndex = (juce::int64) position;
    const auto fraction = (float) (position - (double) frameIndex);

    // A stream writes only a frame it delivers, so the held frame is simply the last one written.
    auto* frame = heldFrame[slot].data();
    const auto delivered = stream.readFrame (frameIndex, fraction, frame)
                        || (mayWaitForDisk && ! inDropout[slot]
                            && stream.waitForFrame (frameIndex, fraction, frame, offlineDiskWaitMs));

    inDropout[slot] = ! delivered;
    dropoutGain[slot] = delivered ? juce::jmin (dropoutGain[slot] + dropoutStep, 1.0f)
                                  : juce::jmax (dropoutGain[slot] - dropoutStep, 0.0f);

    // A mono output takes the left channel; every further channel the right one.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto x = frame[channel == 0 ? 0 : 1] * padGain[slot] * masterGain * dropoutGain[slot] / keyScale;
        buffer.addSample (channel, sample, x);
        peak = juce::jmax (peak, std::abs (x));
    }

    // A missing frame holds the position, so nothing is skipped once the disk catches up.
    if (delivered)
        position = wrap (position + stream.sampleRate / sampleRate, (double) stream.length);
    else
        stream.wantedPosition.exchange (frameIndex);
}

void DrovaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    followTransport();
    const auto midiTriggers = isOn (midiTrigger->load());
    acquireBank();
    takeKeyRequest();

    buffer.clear();

    const auto numSamples = buffer.getNumSamples();
    std::array<float, numKeys> blockPeak {};

    // Wake the streams that are about to sound, before the first frame is read.
    const auto sounding = playing.load() || masterGain > 0.0f;
    for (int key = 0; key < numKeys; ++key)
        tellStream (key, sounding && (padGain[(size_t) key] > 0.0f || key == activeKey));

    // Keys without a stream never sound; the rest are visited in key order.
    std::array<int, numKeys> playableKeys {};
    auto numPlayable = 0;
    for (int key = 0; key < numKeys; ++key)
        if (currentBank->streams[(size_t) key] != nullptr)
            playableKeys[(size_t) numPlayable++] = key;

    const auto targetVolume = volume->load();
    const auto masterStep = (float) (1.0 / juce::jmax ((double) fadeSeconds->load() * sampleRate, 1.0));
    const auto volumeStep = (float) (1.0 / juce::jmax (volumeSlewSeconds * sampleRate, 1.0));
    const auto mayWaitForDisk = isNonRealtime();

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    for (int sample = 0; sample < numSamples; ++sample)
    {
        for (; event != lastEvent && (*event).samplePosition <= sample; ++event)
            handleMidiEvent (*event, midiTriggers);

        masterRamp = moveTowards (masterRamp, playing.load() ? 1.0f : 0.0f, masterStep);
        smoothedVolume = moveTowards (smoothedVolume, targetVolume, volumeStep);
        masterGain = (3.0f - 2.0f * masterRamp) * masterRamp * masterRamp * smoothedVolume;

        // The crossfade runs on through silence, so it always takes its full length.
        advanceCrossfade();

        if (masterGain <= 0.0f)
            continue;

        for (int i = 0; i < numPlayable; ++i)
            if (const auto key = playableKeys[(size_t) i]; padGain[(size_t) key] > 0.0f)
                renderKey (key, *currentBank->streams[(size_t) key], buffer, sample, mayWaitForDisk, blockPeak[(size_t) key]);
    }

    publishLevels (blockPeak, numSamples);

    // Velloran makes sound only: nothing is passed through and nothing generated.
    midi.clear();
}

void DrovaneProcessor::beginTransition (int key)
{
    if (! isKey (key))
        return;

    const auto slot = (size_t) key;
    targetKey = key;
    selectedKey.exchange (key);

    // A key without a file can be selected; the previous key sounds on until it has one.
    auto* stream = currentBank != nullptr ? currentBank->streams[slot].get() : nullptr;
    if (stream == nullptr || key == activeKey)
        return;

    // A key still fading out resumes where it is; a silent one starts from the top.
    if (padGain[slot] <= 0.0f)
    {
        readPosition[slot] = 0.0;
        dropoutGain[slot] = 1.0f;
        inDropout[slot] = false;
        heldFrame[slot] = { 0.0f, 0.0f };
    }

    stream->wantedPosition.exchange ((juce::int64) readPosition[slot]);

    activeKey = key;
    fadeStartGain = padGain;
    crossfadeStep = 0;
    crossfadeLength = crossfadeSamples();
}

//==============================================================================
void DrovaneProcessor::followTransport()
{
    if (! isOn (playbackMode->load()))
        return;

    const auto* host = getPlayHead();
    const auto position = host != nullptr ? host->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    playing.store (position.hasValue() && position->getIsPlaying());
}

void DrovaneProcessor::takeKeyRequest()
{
    // Re-taking the last target each block starts its crossfade as soon as its file arrives.
    if (const auto request = requestedKey.exchange (-1); request >= 0)
        beginTransition (request);
    else if (isKey (targetKey))
        beginTransition (targetKey);
}

void DrovaneProcessor::handleMidiEvent (const juce::MidiMessageMetadata& event, bool midiTriggers)
{
    if (event.numBytes != 3)
        return;

    const auto type = event.data[0] & 0xf0;

    // Note-offs and zero-velocity note-ons leave the key selected.
    if (type == 0x90 && event.data[2] != 0)
    {
        if (midiTriggers)
            beginTransition (event.data[1] % numKeys);
    }
    else if (type == 0xb0 && event.data[1] == allSoundOff)
    {
        masterGain = 0.0f;
        masterRamp = 0.0f;
        playing.store (false);
    }
}

// Equal power: the keys that were sounding fall with a cosine from where they were,
// the active key rises with a sine from where it was.
void DrovaneProcessor::advanceCrossfade() noexcept
{
    if (activeKey < 0 || crossfadeStep >= crossfadeLength)
        return;

    ++crossfadeStep;

    auto rising = 1.0f;
    auto falling = 0.0f;

    if (crossfadeStep < crossfadeLength)
    {
        const auto t = (float) crossfadeStep / (float) crossfadeLength;
        const auto angle = (3.0f - 2.0f * t) * t * t * quarterTurn;
        rising = std::sin (angle);
        falling = std::cos (angle);
    }

    for (size_t key = 0; key < (size_t) numKeys; ++key)
    {
        const auto gain = fadeStartGain[key] * falling;
        padGain[key] = (int) key == activeKey ? std::sqrt (gain * gain + rising * rising) : gain;
    }
}

void DrovaneProcessor::publishLevels (const std::array<float, numKeys>& blockPeak, int numSamples)
{
    const auto decay = (float) std::exp (-(double) numSamples / (sampleRate * meterReleaseSeconds));

    for (int key = 0; key < numKeys; ++key)
    {
        const auto slot = (size_t) key;
        const auto audible = masterGain > 0.0f && padGain[slot] > 0.0f;

        padLevel[slot].store (audible ? juce::jmax (padLevel[slot].load() * decay, blockPeak[slot]) : 0.0f);
        tellStream (key, audible);
    }
}

// Tells a key's stream where it is read, or that it may go idle.
void DrovaneProcessor::tellStream (int key, bool wanted) noexcept
{
    if (auto* stream = currentBank != nullptr ? currentBank->streams[(size_t) key].get() : nullptr)
        stream->wantedPosition.exchange (wanted ? (juce::int64) readPosition[(size_t) key] : -1);
}

int DrovaneProcessor::crossfadeSamples() const noexcept
{
    const auto samples = (double) crossfadeSeconds->load() * sampleRate;
    return samples < 2.0 ? 1 : (int) juce::jmin (samples, (double) std::numeric_limits<int>::max());
}
