#pragma once

#include <array>
#include <cstdint>

// The five-octave pitch grid: grid index i is MIDI note 36 + i, pitch class i % 12.
namespace drovanev2
{
inline constexpr int gridLowNote = 36;
inline constexpr int gridSize = 60;
inline constexpr std::uint64_t gridMask = (std::uint64_t { 1 } << gridSize) - 1;

using ScaleSteps = std::array<int, 5>;
inline constexpr ScaleSteps majorPentatonic { 0, 2, 4, 7, 9 };
inline constexpr ScaleSteps minorPentatonic { 0, 3, 5, 7, 10 };

constexpr bool isGridNote (int note) noexcept { return note >= gridLowNote && note < gridLowNote + gridSize; }

/** Every grid pitch from lowNote to highNote (inclusive, MIDI notes) whose interval
    above root is one of the scale's steps. */
constexpr std::uint64_t scaleMask (int root, int lowNote, int highNote, const ScaleSteps& steps) noexcept
{
    std::uint64_t mask = 0;

    for (int note = lowNote; note <= highNote && note <= 127; ++note)
    {
        if (! isGridNote (note))
            continue;

        const auto interval = ((note - root) % 12 + 12) % 12;

        for (auto step : steps)
            if (interval == step)
                mask |= std::uint64_t { 1 } << (note - gridLowNote);
    }

    return mask;
}
} // namespace drovanev2
