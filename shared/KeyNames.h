#pragma once

#include <array>

// The twelve keys, C = 0 to B = 11, as both plug-ins name them to the user.
namespace drovane
{
inline constexpr int numKeys = 12;

inline constexpr std::array<const char*, numKeys> keyNames {
    "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"
};
} // namespace drovane
