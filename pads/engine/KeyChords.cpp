// Notes, chords and their roots in a pad's partials.
#include "KeyChords.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace drovane::listening
{
namespace
{
constexpr float widestOffGrid = 30.0f;   // cents: partials further off the tuned grid are no notes
constexpr float clearBass = 0.25f;       // of the strongest fundamental, for the bass note
constexpr float bassBonus = 0.12f;       // what the bass adds to its chord's fit
constexpr float firstStretchBonus = 0.35f;
constexpr float nearBest = 0.3f;         // a root's fit this far below a stretch's best counts nothing
constexpr float soundingRoot = 0.25f;    // of the strongest pitch class: a quieter root fits less
constexpr float soundingStretch = 0.25f; // of the loudest stretch's weight, for the first that counts

// Harmonics by their distance from the fundamental in semitones, with the most of the
// fundamental's level each may take: brass, reeds and bright pads carry their second to
// fifth harmonics nearly as loud as the fundamental.
struct Harmonic
{
    int semitones;
    float share;
};
constexpr Harmonic harmonics[] { { 12, 1.0f }, { 19, 0.6f }, { 24, 0.7f }, { 28, 0.5f }, { 31, 0.5f }, { 36, 0.5f } };

// Chords a pad is built of: each interval above the root with its weight (the root most).
struct Chord
{
    const char* name;
    std::array<float, 12> weights;
};

constexpr float R = 1.0f, T = 0.8f, X = 0.6f;   // root, third and fifth, further notes
constexpr Chord chords[] {
    { "drone",  { R, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "fifth",  { R, 0, 0, 0, 0, 0, 0, T, 0, 0, 0, 0 } },
    { "major",  { R, 0, 0, 0, T, 0, 0, T, 0, 0, 0, 0 } },
    { "minor",  { R, 0, 0, T, 0, 0, 0, T, 0, 0, 0, 0 } },
    { "sus2",   { R, 0, T, 0, 0, 0, 0, T, 0, 0, 0, 0 } },
    { "sus4",   { R, 0, 0, 0, 0, T, 0, T, 0, 0, 0, 0 } },
    { "maj7",   { R, 0, 0, 0, T, 0, 0, T, 0, 0, 0, X } },
    { "7",      { R, 0, 0, 0, T, 0, 0, T, 0, 0, X, 0 } },
    { "min7",   { R, 0, 0, T, 0, 0, 0, T, 0, 0, X, 0 } },
    { "add9",   { R, 0, X, 0, T, 0, 0, T, 0, 0, 0, 0 } },
    { "madd9",  { R, 0, X, T, 0, 0, 0, T, 0, 0, 0, 0 } },
    { "maj9",   { R, 0, X, 0, T, 0, 0, T, 0, 0, 0, X } },
    { "min9",   { R, 0, X, T, 0, 0, 0, T, 0, 0, X, 0 } },
};

float norm (const std::array<float, 12>& values)
{
    return std::sqrt (std::inner_product (values.begin(), values.end(), values.begin(), 0.0f));
}

// The cosine between the stretch's chroma and a chord on a root, less where the root
// itself hardly sounds: E-G-B is an E minor chord, not a C major seventh without its C.
float fitOf (const std::array<float, 12>& chroma, float chromaNorm, const Chord& chord, int root)
{
    auto dot = 0.0f;
    for (int interval = 0; interval < 12; ++interval)
        dot += chord.weights[(size_t) interval] * chroma[(size_t) ((root + interval) % 12)];
    const auto rootSounds = juce::jmin (1.0f, chroma[(size_t) root] / soundingRoot);
    return chromaNorm > 0.0f ? rootSounds * dot / (chromaNorm * norm (chord.weights)) : 0.0f;
}

std::array<float, 12> plainRootFits (const Stretch& stretch)
{
    std::array<float, 12> fits {};
    const auto chromaNorm = norm (stretch.chroma);

    for (int root = 0; root < 12; ++root)
        for (const auto& chord : chords)
            fits[(size_t) root] = std::max (fits[(size_t) root], fitOf (stretch.chroma, chromaNorm, chord, root));

    return fits;
}
} // namespace

Stretch stretchOf (const std::vector<Partial>& partials, float tuningCents)
{
    std::array<float, 128> notes {};

    for (const auto& partial : partials)
    {
        const auto fromA = (float) centsFromA440 (partial.hz) - tuningCents;
        const auto note = (int) std::lround (69.0f + fromA / 100.0f);
        if (std::abs (fromA - 100.0f * (float) (note - 69)) <= widestOffGrid && note >= 0 && note < (int) notes.size())
            notes[(size_t) note] += partial.amplitude;
    }

    // Lowest first, each note claims the part of its harmonics a harmonic series would give them.
    for (int note = 0; note < (int) notes.size(); ++note)
    {
        const auto level = notes[(size_t) note];
        for (const auto& harmonic : harmonics)
        {
            const auto above = note + harmonic.semitones;
            if (level > 0.0f && above < (int) notes.size())
                notes[(size_t) above] = std::max (0.0f, notes[(size_t) above] - level * harmonic.share);
        }
    }

    Stretch stretch;
    const auto strongest = *std::max_element (notes.begin(), notes.end());
    if (strongest <= 0.0f)
        return stretch;

    stretch.weight = std::accumulate (notes.begin(), notes.end(), 0.0f);

    for (int note = 0; note < (int) notes.size(); ++note)
    {
        stretch.chroma[(size_t) (note % 12)] += notes[(size_t) note] / strongest;
        if (stretch.bass < 0 && notes[(size_t) note] >= clearBass * strongest)
            stretch.bass = note % 12;
    }

    const auto top = *std::max_element (stretch.chroma.begin(), stretch.chroma.end());
    for (auto& weight : stretch.chroma)
        weight /= top;

    return stretch;
}

std::array<float, 12> rootFits (const Stretch& stretch)
{
    auto fits = plainRootFits (stretch);
    if (stretch.bass >= 0)
        fits[(size_t) stretch.bass] += bassBonus;
    return fits;
}

float chordFit (const Stretch& stretch)
{
    const auto fits = plainRootFits (stretch);
    return *std::max_element (fits.begin(), fits.end());
}

std::array<float, 12> tonicScores (const std::vector<Stretch>& stretches)
{
    std::array<float, 12> scores {};
    if (stretches.empty())
        return scores;

    const auto loudest = std::max_element (stretches.begin(), stretches.end(), [] (const Stretch& a, const Stretch& b) { return a.weight < b.weight; })->weight;
    const auto first = std::find_if (stretches.begin(), stretches.end(), [&] (const Stretch& s) { return s.weight >= soundingStretch * loudest; });
    auto total = 0.0f;

    // A root counts in a stretch as far as it comes near the stretch's best: the fifth of
    // a tonic chord fits it partly, and must not gather that over a progression.
    for (const auto& stretch : stretches)
    {
        const auto fits = rootFits (stretch);
        const auto best = *std::max_element (fits.begin(), fits.end());
        for (int root = 0; root < 12; ++root)
            scores[(size_t) root] += stretch.weight * fits[(size_t) root] * juce::jlimit (0.0f, 1.0f, 1.0f - (best - fits[(size_t) root]) / nearBest);
        total += stretch.weight;
    }

    const auto firstFits = rootFits (*first);
    for (int root = 0; root < 12; ++root)
        scores[(size_t) root] = (scores[(size_t) root] / juce::jmax (total, 1.0e-30f) + firstStretchBonus * firstFits[(size_t) root]) / (1.0f + firstStretchBonus);

    return scores;
}
} // namespace drovane::listening
