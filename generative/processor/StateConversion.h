#pragma once

#include "generative/processor/Presets.h"
#include "shared/KeyNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Reading a saved state without a processor: any layout written so far becomes a
// parameter tree of the current layout plus what lives beside it.
namespace drovanev2
{
/** The layout Ostrevo writes. What changed on the way:
     0-2  expression and volume switched by "cc11" and "cc7"
     0-3  modulators as a centre and a depth, one "variation" and "movement" each
     0-4  one selection word tagged with style, scale and mode; single movement and density
       5  selection and drone words tagged with the root
     7    a 60-pitch grid, the owner tag moved to the top four bits
     9    "ccPassThrough" apart from "passThrough"
    10    the root taken from MIDI notes ("tonicFromMidi" and its companions)
    12    one selection and drone map per root key */
inline constexpr int stateVersion = 12;

struct LoadedState
{
    juce::ValueTree tree;   // ready for replaceState, "run" off
    int program = 3;
    int root = 2;
    std::array<PitchMap, drovane::numKeys> maps {};
};

/** Converts a saved "DrovaneV2" tree of any version; the caller has checked the tag. */
LoadedState convertSavedState (juce::ValueTree tree);
} // namespace drovanev2
