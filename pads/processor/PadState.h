#pragma once

#include "pads/engine/PadPlayer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

/** Velloran's saved state: the twelve pad files, the selected key, the play state,
    the parameter tree and the editor's zoom. The processor saves and restores it; projects made by hand, as
    tests and the render tool make them, are written with the same pair of functions. */
struct PadState
{
    std::array<juce::File, PadPlayer::numKeys> files;   // juce::File() for a key without one
    int selectedKey = 0;
    bool playing = false;
    juce::ValueTree parameters;   // as saved; invalid when the state holds none
    float editorZoom = 0.0f;      // the project's zoom of the editor; 0 for none

    /** The tag of the parameter tree inside the state. */
    static const juce::Identifier parametersType;
};

/** The state in the framework's binary envelope, replacing what destData held. */
void writePadState (const PadState& state, juce::MemoryBlock& destData);

/** The state saved in these bytes, or nothing when they hold none. Only absolute paths
    are taken, and the key is read into 0..11. */
std::optional<PadState> readPadState (const void* data, int sizeInBytes);
