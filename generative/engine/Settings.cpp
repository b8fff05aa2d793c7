// The time controls read as seconds or divisions (declared in Settings.h); any thread.
#include "generative/engine/Settings.h"

#include <cmath>

namespace
{
// Movement spans 0.1..60 s over divisions 0..12; space 0..60 s over -1 (no rest)..12.
constexpr double movementLow = 0.1;
// 60 minus the 0.1 s low end.
constexpr double movementSpan = 59.9;
constexpr double spaceSpan = 60.0;
// 12, for the 13 divisions.
constexpr int lastDivision = (int) drovanev2::divisions.size() - 1;
} // namespace

namespace drovanev2
{
double clamp01 (double x) noexcept
{
    // NaN fails the comparison, so it gives 0.
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

double divisionSeconds (int divisionIndex, double bpm) noexcept
{
    if (divisionIndex < 0)
        return 0.0;

    const auto index = divisionIndex < (int) divisions.size() ? divisionIndex : (int) divisions.size() - 1;
    // Indexes past the table use the last division. A 1/4 note at 120 bpm lasts 1 * 60 / 120 = 0.5
    // s.
    return divisions[(size_t) index].beats * 60.0 / bpm;
}

int movementDivision (double seconds) noexcept
{
    // 15 s gives 14.9 / 59.9 * 12, about 2.98, which rounds to division 3.
    return (int) std::lround (clamp01 ((seconds - movementLow) / movementSpan) * lastDivision);
}

int spaceDivision (double seconds) noexcept
{
    // 0 s gives -1 (no rest), 10 s gives round(2.17) - 1 = 1, and 60 s gives 12.
    return (int) std::lround (clamp01 (seconds / spaceSpan) * (lastDivision + 1)) - 1;
}

float movementStoredForm (int divisionIndex) noexcept
{
    // Division 3 reads back as 3 * 59.9 / 12 + 0.1 = 15.075 s.
    return (float) divisionIndex * (float) movementSpan / (float) lastDivision + (float) movementLow;
}

float spaceStoredForm (int divisionIndex) noexcept
{
    // Division -1 stores as 0 s.
    return ((float) divisionIndex + 1.0f) * (float) spaceSpan / (float) (lastDivision + 1);
}

int modulatorDivision (double fraction) noexcept
{
    return (int) std::lround (clamp01 (fraction) * lastDivision);
}

double waitSeconds (double fraction) noexcept
{
    // Squared, so the short end is finer: fraction 0.5 gives about 15.19 s.
    return 0.25 + 59.75 * fraction * fraction;
}

double glideSeconds (double fraction) noexcept
{
    return 0.15 + 7.85 * fraction * fraction;
}
} // namespace drovanev2
