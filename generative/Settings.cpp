/*
 * Turns dial values into engine timings: table divisions at a tempo, seconds into division
 * indexes, and squared fractions into wait and glide seconds.
 */
#include "Settings.h"

#include <cmath>

namespace drovanev2
{
double clamp01 (double x) noexcept
{
    // NaN fails x > 0.0 and so gives 0.
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

double divisionSeconds (int divisionIndex, double bpm) noexcept
{
    // Negative indexes give 0; indexes past the table use its last entry.
    if (divisionIndex < 0)
        return 0.0;

    const auto index = divisionIndex < (int) divisions.size() ? divisionIndex : (int) divisions.size() - 1;
    return divisions[(size_t) index].beats * 60.0 / bpm;
}

int movementDivision (double seconds) noexcept
{
    // 0.1 s gives 0, 60 s gives 12, 30 s gives 6.
    return (int) std::lround (clamp01 ((seconds - 0.1) / 59.9) * 12.0);
}

int spaceDivision (double seconds) noexcept
{
    // 0 s gives -1, which callers treat as off.
    return (int) std::lround (clamp01 (seconds / 60.0) * 13.0) - 1;
}

int modulatorDivision (double fraction) noexcept
{
    return (int) std::lround (clamp01 (fraction) * 12.0);
}

double waitSeconds (double fraction) noexcept
{
    // 0 gives 0.25 s and 1 gives 60 s.
    return 0.25 + 59.75 * fraction * fraction;
}

double glideSeconds (double fraction) noexcept
{
    return 0.15 + 7.85 * fraction * fraction;
}
} // namespace drovanev2
