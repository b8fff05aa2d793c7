// PadPlayer's preparation and the hand-over of its streams, key by key; audio thread.
#include "pads/engine/PadPlayer.h"

#include <cmath>

void PadPlayer::prepare (double newSampleRate, float volume) noexcept
{
    // A host that reports no usable rate keeps the previous one rather than
    // turning every read position into NaN.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    for (int voice = 0; voice < numVoices; ++voice)
    {
        // Every voice starts again from silence; the next block wakes the ones that sound.
        if (auto* stream = voiceStreams[(size_t) voice].load())
            stream->wantedPosition.exchange (-1);

        const auto slot = (size_t) voice;
        levels[slot] = 0.0f;
        readPosition[slot] = 0.0;
        padGain[slot] = 0.0f;
        fadeStartGain[slot] = 0.0f;
        dropoutGain[slot] = 1.0f;
        inDropout[slot] = false;
    }

    masterGain = 0.0f;
    masterRamp = 0.0f;
    smoothedVolume = volume;
}

void PadPlayer::resumeActiveKey() noexcept
{
    followStreams();

    if (activeKey >= 0 && streamOf (activeKey) != nullptr)
        padGain[(size_t) activeKey] = 1.0f;

    fadeStartGain = padGain;
    crossfadeStep = crossfadeLength;
}

void PadPlayer::release() noexcept
{
    for (auto& voice : voiceStreams)
        if (auto* stream = voice.exchange (nullptr))
            stream->wantedPosition.exchange (-1);

    streams = nullptr;
    levels.fill (0.0f);
}

void PadPlayer::adopt (const Streams& next) noexcept
{
    streams = &next;
    followStreams();
}

PadPlayer::StreamsRead PadPlayer::streamsRead() const noexcept
{
    // In voice order: a stream handed to a key's outgoing voice is named there before
    // the key lets go of it, and the outgoing voices come last.
    StreamsRead read {};
    for (size_t voice = 0; voice < read.size(); ++voice)
        read[voice] = voiceStreams[voice].load();
    return read;
}

// Silent keys take their newest stream; the outgoing voices that have faded out let go.
// An audible key keeps an outdated stream until it is chosen again, unless that stream
// failed under the sounding key: then it crossfades at once to what replaced it.
void PadPlayer::followStreams() noexcept
{
    for (int key = 0; key < numKeys; ++key)
        if (isStale (key) && ! isAudible (key))
            takeNewest (key);

    if (isKey (activeKey) && isStale (activeKey) && voiceStreams[(size_t) outgoingVoice (activeKey)].load() == nullptr)
        if (const auto* failing = voiceStreams[(size_t) activeKey].load(); failing != nullptr && failing->readFailed.load())
            crossfadeTo (newestStream (activeKey) != nullptr ? activeKey : -1);

    for (int key = 0; key < numKeys; ++key)
    {
        const auto voice = outgoingVoice (key);
        if (voiceStreams[(size_t) voice].load() != nullptr && ! isAudible (voice))
        {
            tellStream (voice, false);
            voiceStreams[(size_t) voice].exchange (nullptr);
            resetVoice (voice);
        }
    }
}

// An audible key's outdated stream goes on fading in the key's outgoing voice, and the
// key starts again, silent, from its newest stream. While that voice is still busy with
// an older one, the key holds on to its stream until it is silent.
void PadPlayer::retire (int key) noexcept
{
    if (! isAudible (key))
    {
        takeNewest (key);
        return;
    }

    const auto from = (size_t) key;
    const auto to = (size_t) outgoingVoice (key);
    if (voiceStreams[to].load() != nullptr)
        return;

    // Named by the outgoing voice before the key lets go of it: see streamsRead.
    voiceStreams[to].exchange (voiceStreams[from].load());
    readPosition[to] = readPosition[from];
    padGain[to] = padGain[from];
    fadeStartGain[to] = fadeStartGain[from];
    dropoutGain[to] = dropoutGain[from];
    heldFrame[to] = heldFrame[from];
    inDropout[to] = inDropout[from];
    levels[to] = levels[from];

    voiceStreams[from].exchange (newestStream (key));
    resetVoice (key);
}

// A silent key drops its stream and takes its newest one, to start from its first frame.
void PadPlayer::takeNewest (int key) noexcept
{
    tellStream (key, false);
    voiceStreams[(size_t) key].exchange (newestStream (key));
    resetVoice (key);
}

bool PadPlayer::isAudible (int voice) const noexcept
{
    return streamOf (voice) != nullptr && padGain[(size_t) voice] > 0.0f && masterGain > 0.0f;
}

PadStream* PadPlayer::newestStream (int key) const noexcept
{
    return streams != nullptr ? (*streams)[(size_t) key].get() : nullptr;
}

void PadPlayer::resetVoice (int voice) noexcept
{
    const auto slot = (size_t) voice;
    readPosition[slot] = 0.0;
    padGain[slot] = 0.0f;
    fadeStartGain[slot] = 0.0f;
    dropoutGain[slot] = 1.0f;
    inDropout[slot] = false;
    heldFrame[slot] = { 0.0f, 0.0f };
    levels[slot] = 0.0f;

    if (activeKey == voice)
        activeKey = -1;
}
