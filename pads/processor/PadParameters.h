#pragma once

#include "shared/KeyNames.h"

#include <array>

/** Velloran's parameters as hosts see them: ids, names, plain ranges and defaults, for
    the processor's layout and for every caller that sets them by id. */
namespace padparameters
{
struct Continuous
{
    const char* id;
    const char* name;
    float minimum, maximum, step, defaultValue;
};

struct Switch
{
    const char* id;
    const char* name;
    bool defaultValue;
};

inline constexpr Continuous crossfade { "crossfade", "Crossfade (seconds)", 0.5f, 15.0f, 0.1f, 4.0f };
inline constexpr Continuous fade { "fade", "Master fade (seconds)", 0.1f, 15.0f, 0.1f, 3.0f };
inline constexpr Continuous volume { "volume", "Volume", 0.0f, 1.0f, 0.001f, 0.8f };
inline constexpr Switch play { "play", "Start / Stop", false };
inline constexpr Switch midiTrigger { "midiTrigger", "Trigger via MIDI note", false };
/** Keys without a file play the nearest file transposed. Last in the layout, after
    playbackMode, so that the parameters before it keep their host indices. */
inline constexpr Switch fillKeys { "fillKeys", "Fill missing keys", true };

/** A choice of "Manual" (0, the default) or "Transport" (1). */
inline constexpr const char* playbackMode = "playbackMode";
inline constexpr std::array<const char*, 2> playbackModes { "Manual", "Transport" };

/** One switch per key, "Pad C" … "Pad B"; together an exclusive choice, C at first. */
inline constexpr std::array<const char*, drovane::numKeys> padIds {
    "pad_c", "pad_cs", "pad_d", "pad_eb", "pad_e", "pad_f",
    "pad_fs", "pad_g", "pad_ab", "pad_a", "pad_bb", "pad_b"
};
} // namespace padparameters
