// The thread that places dropped or chosen files by their names and their sound.
#include "pads/editor/PlacementJob.h"

#include "pads/editor/PadFilesGiven.h"
#include "pads/engine/PadFormats.h"

PlacementJob::PlacementJob() : juce::Thread ("Velloran listening")
{
    drovane::registerPadFormats (formats);
}

PlacementJob::~PlacementJob()
{
    // Waits with no time limit for run to return; the progress callback in run answers false once
    // the thread is asked to exit.
    stopThread (-1);
}

void PlacementJob::start (juce::Array<juce::File> given)
{
    // The previous run is stopped before files and result change, so it cannot store its placement
    // after the new files are set.
    stopThread (-1);
    {
        const juce::ScopedLock hold (lock);
        files = std::move (given);
        result.reset();
    }
    listened = 0;
    toListen = 0;   // not known until the folders are read
    // Set before startThread so isBusy is true as soon as start returns; run clears it only after
    // storing any result.
    busy = true;
    startThread();
}

std::optional<drovane::Placement> PlacementJob::takeResult()
{
    const juce::ScopedLock hold (lock);
    auto taken = std::move (result);
    // Moving out of the optional leaves it engaged, so it is reset to hand the placement over only
    // once.
    result.reset();
    return taken;
}

void PlacementJob::run()
{
    juce::Array<juce::File> given;
    {
        const juce::ScopedLock hold (lock);
        given = files;
    }

    auto placement = drovane::placeByListening (placePadFiles (given), formats, detector, [this] (int done, int all)
    {
        listened = done;
        toListen = all;
        return ! threadShouldExit();
    });

    if (placement)
    {
        const juce::ScopedLock hold (lock);
        result = std::move (placement);
    }

    busy = false;
}
