#pragma once

#include <cstdint>
#include <initializer_list>

// Pitch masks written out by hand in tests: bit i is MIDI note 36 + i.
namespace testsupport
{
inline std::uint64_t notes (std::initializer_list<int> midiNotes)
{
    std::uint64_t mask = 0;
    for (auto n : midiNotes)
        mask |= std::uint64_t { 1 } << (n - 36);
    return mask;
}

/** Major pentatonic on root over the MIDI notes low..high. */
inline std::uint64_t majorPentatonic (int root, int low, int high)
{
    std::uint64_t mask = 0;
    for (int n = low; n <= high; ++n)
        for (int step : { 0, 2, 4, 7, 9 })
            if (((n - root) % 12 + 12) % 12 == step)
                mask |= notes ({ n });
    return mask;
}
} // namespace testsupport
