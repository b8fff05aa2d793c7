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

    // The player takes the new streams key by key, each once it may: an audible stream is
    // never cut off. Asked every block, as a key that has fallen silent takes its new one.
    player.adopt (next->streams);
    publishLevels();

    if (next != currentBank)
    {
        bankInUse.exchange (next);
        currentBank = next;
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
