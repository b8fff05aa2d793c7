#pragma once

#include "Options.h"
#include "RenderMeter.h"

#include <optional>
#include <ostream>

/** What a render did, for the user to check: its length, each key section as the key
    sequence wrote it with the file heard, its time, peak and RMS; the note count and the
    notes' level against the pads when notes were made; a warning when an integer file
    clipped. */
void printSummary (std::ostream& out, const RenderMeter& meter, const Options& options, std::optional<int> noteCount);

/** Seconds with one decimal, or as many more (up to microseconds) as it takes to tell
    the time apart from a rounded one: "5.0", "4.99". */
juce::String secondsText (double seconds);
