// PadPlayer's preparation and the hand-over of its streams; audio thread.
#include "pads/engine/PadPlayer.h"

#include <cmath>

void PadPlayer::prepare (double newSampleRate, float volume) noexcept
{
    // A host that reports no usable rate keeps the previous one rather than
    // turning every read position into NaN.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    for (size_t key = 0; key < (size_t) numKeys; ++key)
    {
        // Every key starts again from silence; the next block wakes the ones that sound.
        if (auto* stream = streamAt ((int) key))
            stream->wantedPosition.exchange (-1);

        levels[key] = 0.0f;
        readPosition[key] = 0.0;
        padGain[key] = 0.0f;
        fadeStartGain[key] = 0.0f;
        dropoutGain[key] = 1.0f;
        inDropout[key] = false;
    }

    masterGain = 0.0f;
    masterRamp = 0.0f;
    smoothedVolume = volume;
}

void PadPlayer::resumeActiveKey() noexcept
{
    if (activeKey >= 0 && streamOf (activeKey) != nullptr)
        padGain[(size_t) activeKey] = 1.0f;

    fadeStartGain = padGain;
    crossfadeStep = crossfadeLength;
}

void PadPlayer::release() noexcept
{
    for (int key = 0; key < numKeys; ++key)
        if (auto* stream = streamAt (key))
            stream->wantedPosition.exchange (-1);

    streams = nullptr;
    levels.fill (0.0f);
}

bool PadPlayer::mayAdopt (const Streams& next) const noexcept
{
    if (streams == nullptr || masterGain <= 0.0f)
        return true;

    // An audible stream is never cut off: the exchange waits until that key has
    // faded out or the master fade has reached silence.
    for (size_t key = 0; key < (size_t) numKeys; ++key)
        if (padGain[key] > 0.0f && next[key] != (*streams)[key])
            return false;

    return true;
}

void PadPlayer::adopt (const Streams& next) noexcept
{
    for (int key = 0; key < numKeys; ++key)
    {
        auto* previous = streamAt (key);

        if (streams != nullptr && previous == next[(size_t) key].get())
            continue;

        if (previous != nullptr)
            previous->wantedPosition.exchange (-1);

        resetKey (key);
    }

    streams = &next;
}

void PadPlayer::resetKey (int key) noexcept
{
    const auto slot = (size_t) key;
    readPosition[slot] = 0.0;
    padGain[slot] = 0.0f;
    fadeStartGain[slot] = 0.0f;
    dropoutGain[slot] = 1.0f;
    inDropout[slot] = false;
    heldFrame[slot] = { 0.0f, 0.0f };
    levels[slot] = 0.0f;

    if (activeKey == key)
        activeKey = -1;
}
