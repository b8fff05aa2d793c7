#pragma once

#include <cstdint>

// The engine's random generators: 32-bit xorshift (13, 17, 5). Every draw steps its
// generator exactly once, so with a fixed seed the order of draws decides the output.
namespace drovanev2::xorshift
{
inline std::uint32_t step (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/** A state read as a number in [0, 1). */
constexpr double toUnit (std::uint32_t state) noexcept
{
    return static_cast<double> (state) * (1.0 / 4294967296.0);
}

/** Steps once; uniform in [0, 1). */
inline double uniform (std::uint32_t& state) noexcept
{
    return toUnit (step (state));
}

/** lo + truncate((hi - lo + 1) * u). */
inline int integer (std::uint32_t& state, int lo, int hi) noexcept
{
    return lo + static_cast<int> (static_cast<double> (hi - lo + 1) * uniform (state));
}

/** a + u * (b - a). */
inline double between (std::uint32_t& state, double a, double b) noexcept
{
    return a + uniform (state) * (b - a);
}
} // namespace drovanev2::xorshift
