#pragma once

#include "KeyPartials.h"

#include <array>

// From partials to the key a pad library names a file by: the notes sounding, the chord
// they form and its root, over the stretches of a pad.
namespace drovane::listening
{
/** What one stretch of a pad holds, after the tuning is taken off. */
struct Stretch
{
    std::array<float, 12> chroma {};   // the fundamentals' weight per pitch class
    int bass = -1;                     // the pitch class of the lowest clear fundamental, -1 if none
    float weight = 0.0f;               // how much the stretch counts: the level of its notes
};

/** The fundamentals among partials, by pitch class, with the bass: partials off the tuned
    grid are dropped, and each note's harmonics (an octave, a twelfth, two octaves, a
    major seventeenth above) are taken as its own up to about its own level, so that they
    do not count as notes of their own. */
Stretch stretchOf (const std::vector<Partial>& partials, float tuningCents);

/** How well each root's chords fit a stretch, 0 to 1, the bass note's chord counting a
    little more: a chord's root, not its lowest note, unless the notes fit a chord on the
    bass nearly as well (C-E-G over A is A minor seventh; over E it is still C). */
std::array<float, 12> rootFits (const Stretch& stretch);

/** The best fit of any chord on any root to the stretch: low for clusters and noise. */
float chordFit (const Stretch& stretch);

/** The tonic of a pad's stretches: each root's fit weighted by the stretch's loudness,
    the first stretch counting a little more (a progression starts on its tonic). */
std::array<float, 12> tonicScores (const std::vector<Stretch>& stretches);
} // namespace drovane::listening
