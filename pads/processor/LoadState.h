#pragma once

#include <juce_core/juce_core.h>

/** Where a key's pad file stands, from the request to load it to its stream playing. */
enum class LoadState
{
    none,             // nothing asked for yet
    loading,
    unassigned,
    missing,
    emptyOrBadRate,
    noMemory,
    undecodable,
    ready,
    diskFailed
};

/** What the editor shows for a state, exactly as the user reads it. */
juce::String loadStateText (LoadState state);

/** Whether the state says the key's own file cannot play: missing, damaged or failed. */
bool isFailure (LoadState state);
