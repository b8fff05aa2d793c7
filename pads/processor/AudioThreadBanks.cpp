// DrovaneProcessor's side of the bank hand-over, and the player's preparation; audio thread.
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

    // An audible stream is never cut off: the bank waits until the player may adopt it.
    if (next != currentBank && player.mayAdopt (next->streams))
    {
        player.adopt (next->streams);
        bankInUse.exchange (next);
        currentBank = next;
        publishLevels();
    }

    bankBeingAcquired.exchange (nullptr);
}

//==============================================================================
void DrovaneProcessor::prepareToPlay (double newSampleRate, int)
{
    // The loader converts the files for a new rate; until a key's stream is ready at it,
    // the player keeps that key silent.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != playbackRate.load())
        changePlaybackRate (newSampleRate);

    player.prepare (newSampleRate, volume->load());
    publishLevels();
    acquireBank();
    player.resumeActiveKey();
}

void DrovaneProcessor::releaseResources()
{
    player.release();
    publishLevels();

    currentBank = nullptr;
    bankInUse.exchange (nullptr);
    bankBeingAcquired.exchange (nullptr);
}
