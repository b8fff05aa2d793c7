#pragma once

#include <cstdint>

// The pitch maps of the built-in programs and the stored form of their times,
// shared by program changes and by the conversion of older saved states.
namespace drovanev2
{
/** One root's pitch selection and drones, as masks over the pitch grid. */
struct PitchMap
{
    std::uint64_t selected = 0;
    std::uint64_t locked = 0;
};

/** The selection and drones that program `program` (0..10) installs for root `root` (0..11). */
PitchMap programMap (int program, int root) noexcept;

/** A preset time in seconds as it is stored in a time parameter: unchanged while tempo
    sync is off, else the stored form of the nearest division at 120 BPM. */
float toPresetTime (float seconds, bool isSpace, bool sync) noexcept;
} // namespace drovanev2
