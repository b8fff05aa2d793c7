#pragma once

#include "pads/engine/KeysByListening.h"
#include "shared/KeyNames.h"

#include <juce_core/juce_core.h>

#include <array>

/** What the window says after files were dropped or chosen: a line for the file button,
    a second line with the reasons files were not placed, and, for its tooltip, a line per
    file placed, found or refused. Empty when there is nothing to say. */
struct PlacementReport
{
    juce::String text;
    juce::String notPlaced;   // "Not placed: a.wav, no key in the name; …", or empty
    juce::String details;

    bool isEmpty() const noexcept { return text.isEmpty(); }
};

/** One file for one key, as a drop on a key button or a single chosen file gives it. */
drovane::Placement placedOnKey (int key, const juce::File& file);

/** The report of files placed on keys, by name or by listening, of names the sound
    disagrees with, and of missing files found beside them. */
PlacementReport describePlacement (const drovane::Placement& placement,
                                   const std::array<juce::File, drovane::numKeys>& found);

/** What the window says while it listens to files before placing them; toListen is 0
    until it knows how many. */
PlacementReport describeListening (int listened, int toListen);
