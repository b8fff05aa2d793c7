#pragma once

#include "generative/engine/Settings.h"

#include <cstdint>

// Run-time state of one controller modulator: a smoothstep glide from one random
// target to the next, with a new target drawn whenever its wait has passed.
namespace drovanev2
{
struct ModulatorState
{
    double from = 0.0;               // value where the current glide began
    double to = 0.0;                 // target of the current glide, not rounded
    std::int64_t glideStart = 0;     // engine clock times
    std::int64_t glideEnd = 0;
    std::int64_t nextTarget = 0;
    std::int32_t lastSent = -1;      // -1: nothing emitted since the last reset
};

/** Where a modulator starts from and what its controller returns to when it stops. */
int centreValue (const ModulatorSettings& modulator) noexcept;

/** The value of a glide at a clock time: smoothstep from `from` to `to`. */
double glideValue (const ModulatorState& state, std::int64_t time) noexcept;
} // namespace drovanev2
