// ResamplingFilter: the Kaiser-windowed sinc's table, and the tables shared between converters.
#include "pads/engine/ResamplingFilter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace
{
// Kaiser's estimate of the length is short just past the stopband's edge, where the
// window's first sidelobe lies: the length is reckoned for this much more attenuation.
constexpr double lengthMarginDb = 4.0;

// How far from the position, in frames of the lower rate, the weights are large.
constexpr double centreReach = 4.0;

// Table rows per source frame where the rates are equal; fewer where the filter is wider,
// since its weights then change more slowly from one source frame to the next. Between
// two rows the weights are interpolated linearly.
constexpr double phasesPerFrame = 4096.0;

// Scales are shared in steps this fine, rounded down: the band edges move down by at most
// 0.025 %, and every file of one rate played at another shares one table.
constexpr double scaleSteps = 4096.0;

// The zeroth-order modified Bessel function of the first kind, by its power series.
double besselI0 (double x)
{
    auto sum = 1.0;
    auto term = 1.0;

    for (int k = 1; term > sum * 1.0e-17; ++k)
    {
        const auto half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }

    return sum;
}
} // namespace

std::shared_ptr<const ResamplingFilter> ResamplingFilter::forLowerRate (double lowerRate)
{
    static std::mutex mutex;
    static std::map<int, std::weak_ptr<const ResamplingFilter>> tables;

    const auto step = juce::jlimit (1, (int) scaleSteps, (int) std::floor (lowerRate * scaleSteps));
    const std::scoped_lock lock (mutex);
    auto& shared = tables[step];

    if (auto table = shared.lock())
        return table;

    auto table = std::make_shared<const ResamplingFilter> (step / scaleSteps);
    shared = table;
    return table;
}

ResamplingFilter::ResamplingFilter (double scale)
{
    const auto cutoff = 0.5 * (passbandEdge + stopbandEdge) * scale;   // cycles per source frame
    const auto transition = (stopbandEdge - passbandEdge) * scale;

    // Kaiser's formulas for the window's shape and length, for that attenuation (above 50 dB)
    // and transition.
    const auto beta = 0.1102 * (stopbandDb - 8.7);
    const auto length = (stopbandDb + lengthMarginDb - 7.95) / (2.285 * juce::MathConstants<double>::twoPi * transition);

    halfWidth = (int) std::ceil (length / 2.0);
    taps = (2 * halfWidth + tapMultiple - 1) / tapMultiple * tapMultiple;
    phases = (int) std::ceil (phasesPerFrame * scale);

    // The position lies between taps halfWidth - 1 and halfWidth.
    const auto reach = (int) std::ceil (centreReach / scale);
    centreFirst = std::max (0, halfWidth - 1 - reach) / tapMultiple * tapMultiple;
    centreTaps = (std::min (taps, halfWidth + reach + 1) - centreFirst + tapMultiple - 1) / tapMultiple * tapMultiple;
    weights.assign ((size_t) (phases + 1) * (size_t) taps, 0.0f);

    const auto windowScale = 1.0 / besselI0 (beta);
    std::vector<double> row ((size_t) taps);

    for (int phase = 0; phase <= phases; ++phase)
    {
        auto sum = 0.0;

        for (int tap = 0; tap < taps; ++tap)
        {
            // The distance from tap to the position, in source frames.
            const auto u = (double) phase / phases + halfWidth - 1 - tap;
            const auto edge = u / halfWidth;
            row[(size_t) tap] = 0.0;

            if (std::abs (edge) >= 1.0)
                continue;

            const auto x = 2.0 * cutoff * u;
            const auto sinc = x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
            row[(size_t) tap] = sinc * besselI0 (beta * std::sqrt (1.0 - edge * edge)) * windowScale;
            sum += row[(size_t) tap];
        }

        // Each row sums to 1, so a constant passes unchanged at every position.
        for (int tap = 0; tap < taps; ++tap)
            weights[(size_t) phase * (size_t) taps + (size_t) tap] = (float) (row[(size_t) tap] / sum);
    }
}
