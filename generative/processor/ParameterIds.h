#pragma once

#include <cstddef>

/** Positions of the 22 main parameters in DrovaneV2Processor::ids, and so in its
    table of raw parameter values. */
enum class ParameterIndex : std::size_t
{
    root, movementMin, movementMax, densityMin, densityMax, spaceMin, spaceMax, sync, chordMovement, channel,
    mode, run, passThrough, ccPassThrough, tonicFromMidi, tonicChannel, tonicOctave, consumeTonic, jumpBias,
    velocityMin, velocityMax, fadeIn
};
