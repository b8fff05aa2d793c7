#pragma once

// MIDI controller numbers that both plug-ins act on.
namespace drovane::midi
{
inline constexpr int expression = 11;
inline constexpr int sustainPedal = 64;
inline constexpr int allSoundOff = 120;
inline constexpr int allNotesOff = 123;
} // namespace drovane::midi
