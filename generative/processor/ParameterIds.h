#pragma once

#include <array>
#include <cstddef>

// Every parameter id Ostrevo declares, in one place. Hosts and saved states know the
// parameters by these ids: never rename one.
namespace drovanev2
{
/** The 22 main parameters, in the order of mainParameterIds (and of the processor's
    table of raw parameter values). */
enum class ParameterIndex : std::size_t
{
    root, movementMin, movementMax, densityMin, densityMax, spaceMin, spaceMax, sync, chordMovement, channel,
    mode, run, passThrough, ccPassThrough, tonicFromMidi, tonicChannel, tonicOctave, consumeTonic, jumpBias,
    velocityMin, velocityMax, fadeIn
};

inline constexpr std::array<const char*, 22> mainParameterIds {
    "root", "movementMin", "movementMax", "densityMin", "densityMax", "spaceMin", "spaceMax",
    "sync", "chordMovement", "channel", "mode", "run", "passThrough", "ccPassThrough",
    "tonicFromMidi", "tonicChannel", "tonicOctave", "consumeTonic", "jumpBias",
    "velocityMin", "velocityMax", "fadeIn"
};

constexpr const char* idOf (ParameterIndex parameter) noexcept
{
    return mainParameterIds[(std::size_t) parameter];
}

/** The fields of each controller modulator, in the order of modulatorFieldIds; field f of
    modulator m has the id "lfo<m + 1>_<field>". */
enum class ModulatorField : std::size_t { enabled, cc, valueMin, valueMax, waitMin, waitMax, glideMin, glideMax };

inline constexpr std::array<const char*, 8> modulatorFieldIds {
    "enabled", "cc", "valueMin", "valueMax", "waitMin", "waitMax", "glideMin", "glideMax"
};

/** The root key buttons, C to B. */
inline constexpr std::array<const char*, 12> keyParameterIds {
    "key_c", "key_cs", "key_d", "key_eb", "key_e", "key_f",
    "key_fs", "key_g", "key_ab", "key_a", "key_bb", "key_b"
};
} // namespace drovanev2
