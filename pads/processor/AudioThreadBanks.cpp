// DrovaneProcessor's side of the bank hand-over and its per-key playback state; audio thread.
#include "pads/processor/DrovaneProcessor.h"

#include <cmath>

void DrovaneProcessor::acquireBank()
{
    // Announce the bank before trusting it: once the announcement is seen with the
    // bank still published, the loader will not free it. The loader does the mirror
    // image (publish, then read the announcement); a write then a read on each side is
    // safe only with sequentially consistent atomics, so they must stay that way.
    auto* next = publishedBank.load();
    for (;;)
    {
        bankBeingAcquired.exchange (next);
        auto* confirmed = publishedBank.load();
        if (confirmed == next)
            break;
        next = confirmed;
    }

    if (next != currentBank)
    {
        const auto swapsAudibleStream = [this, next]
        {
            if (currentBank == nullptr || masterGain <= 0.0f)
                return false;

            for (size_t key = 0; key < (size_t) numKeys; ++key)
                if (padGain[key] > 0.0f && next->streams[key] != currentBank->streams[key])
                    return true;

            return false;
        };

        // An audible stream is never cut off: the swap waits until that key has
        // faded out or the master fade has reached silence.
        if (! swapsAudibleStream())
        {
            for (int key = 0; key < numKeys; ++key)
            {
                auto* previous = currentBank != nullptr ? currentBank->streams[(size_t) key].get() : nullptr;

                if (currentBank != nullptr && previous == next->streams[(size_t) key].get())
                    continue;

                if (previous != nullptr)
                    previous->wantedPosition.exchange (-1);

                resetKeyPlayback (key);
            }

            bankInUse.exchange (next);
            currentBank = next;
        }
    }

    bankBeingAcquired.exchange (nullptr);
}

void DrovaneProcessor::resetKeyPlayback (int key)
{
    const auto slot = (size_t) key;
    readPosition[slot] = 0.0;
    padGain[slot] = 0.0f;
    fadeStartGain[slot] = 0.0f;
    dropoutGain[slot] = 1.0f;
    inDropout[slot] = false;
    heldFrame[slot] = { 0.0f, 0.0f };
    padLevel[slot].store (0.0f);

    if (activeKey == key)
        activeKey = -1;
}

//==============================================================================
void DrovaneProcessor::prepareToPlay (double newSampleRate, int)
{
    // A host that reports no usable rate keeps the previous one rather than
    // turning every read position into NaN.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    for (size_t key = 0; key < (size_t) numKeys; ++key)
    {
        padLevel[key].store (0.0f);
        readPosition[key] = 0.0;
        padGain[key] = 0.0f;
        fadeStartGain[key] = 0.0f;
        dropoutGain[key] = 1.0f;
        inDropout[key] = false;
    }

    masterGain = 0.0f;
    masterRamp = 0.0f;
    smoothedVolume = volume->load();

    acquireBank();

    if (activeKey >= 0 && currentBank != nullptr && currentBank->streams[(size_t) activeKey] != nullptr)
        padGain[(size_t) activeKey] = 1.0f;

    fadeStartGain = padGain;
    crossfadeStep = crossfadeLength;
}

void DrovaneProcessor::releaseResources()
{
    if (currentBank != nullptr)
        for (auto& stream : currentBank->streams)
            if (stream != nullptr)
                stream->wantedPosition.exchange (-1);

    currentBank = nullptr;
    bankInUse.exchange (nullptr);
    bankBeingAcquired.exchange (nullptr);

    for (auto& level : padLevel)
        level.store (0.0f);
}
