// LoopResampler: a Kaiser-windowed sinc, tabled by phase, applied at exact positions around a loop.
#include "pads/engine/LoopResampler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The filter's shape, as fractions of the lower of the two rates.
constexpr double passbandEdge = 0.38;
constexpr double stopbandEdge = 0.5;
constexpr double stopbandDb = 130.0;

// Table rows per source frame where the rates are equal; fewer where the filter is wider,
// since its weights then change more slowly from one source frame to the next. Between
// two rows the weights are interpolated linearly, with an error under 1e-6.5 of the peak.
constexpr double phasesPerFrame = 2048.0;

constexpr int lanes = 8;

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

// What filtering a run of frames needs of the converter, in plain values.
struct FilterRun
{
    const float* table;
    int halfWidth;
    int taps;
    int phases;
    juce::int64 stepWhole;        // frame by frame the position moves on by
    juce::int64 stepRemainder;    // sourceLength / convertedLength, exactly
    juce::int64 convertedLength;
    double phaseScale;            // table rows per unit of remainder
};

juce::int64 roundUp (juce::int64 value, juce::int64 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Where converted frame m lies in the source: a whole frame and the remainder, in
// units of 1 / convertedLength. The product can pass 2^63 in a long loop.
struct SourcePosition
{
    juce::int64 whole;
    juce::int64 remainder;
};

__extension__ typedef unsigned __int128 Wide;

SourcePosition sourcePosition (juce::int64 frame, juce::int64 sourceLength, juce::int64 convertedLength)
{
    const auto product = (Wide) frame * (Wide) sourceLength;
    return { (juce::int64) (product / (Wide) convertedLength), (juce::int64) (product % (Wide) convertedLength) };
}

// Compiled twice on x86-64 with GCC: for processors with AVX2 and FMA, which take eight
// taps in one step, and for all others; the choice is made once, when the program loads.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define DROVANE_FILTER_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define DROVANE_FILTER_CLONES
#endif

// The filter at each frame of a run: its two table rows around the frame's phase,
// interpolated, applied to the source frames around its position. source[0] and
// source[1] begin at the source frame sourceStart.
DROVANE_FILTER_CLONES
void filterFrames (const FilterRun& run, const float* leftSource, const float* rightSource, SourcePosition position,
                   juce::int64 sourceStart, int count, float* left, float* right) noexcept
{
    const auto taps = run.taps;

    for (int i = 0; i < count; ++i)
    {
        const auto phase = (double) position.remainder * run.phaseScale;
        const auto row = std::min ((int) phase, run.phases - 1);
        const auto along = (float) (phase - row);
        const auto* below = run.table + (size_t) row * (size_t) taps;
        const auto* above = below + taps;
        const auto offset = position.whole - run.halfWidth + 1 - sourceStart;
        const auto* leftIn = leftSource + offset;
        const auto* rightIn = rightSource + offset;

        // The file is compiled to sum these in vector lanes, in an order of its choosing.
        auto l = 0.0f, r = 0.0f;

        for (int t = 0; t < taps; ++t)
        {
            const auto weight = below[t] + (above[t] - below[t]) * along;
            l += weight * leftIn[t];
            r += weight * rightIn[t];
        }

        left[i] = l;
        right[i] = r;

        position.whole += run.stepWhole;
        position.remainder += run.stepRemainder;
        if (position.remainder >= run.convertedLength)
        {
            position.remainder -= run.convertedLength;
            ++position.whole;
        }
    }
}
} // namespace

LoopResampler::LoopResampler (juce::int64 sourceFrames, juce::int64 convertedFrames)
    : sourceLength (sourceFrames), convertedLength (convertedFrames)
{
    jassert (sourceLength > 0 && convertedLength > 0);

    // Measured in source frames: a shorter converted loop lowers the output's Nyquist frequency.
    const auto lowerRate = juce::jmin (1.0, (double) convertedLength / (double) sourceLength);
    const auto cutoff = 0.5 * (passbandEdge + stopbandEdge) * lowerRate;   // cycles per source frame
    const auto transition = (stopbandEdge - passbandEdge) * lowerRate;

    // Kaiser's estimates of the window's shape and length for that attenuation and transition.
    const auto beta = 0.1102 * (stopbandDb - 8.7);
    const auto length = (stopbandDb - 7.95) / (2.285 * juce::MathConstants<double>::twoPi * transition);

    halfWidth = (int) std::ceil (length / 2.0);
    taps = (int) roundUp (2 * halfWidth, lanes);
    phases = (int) std::ceil (phasesPerFrame * lowerRate);
    table.assign ((size_t) (phases + 1) * (size_t) taps, 0.0f);

    const auto windowScale = 1.0 / besselI0 (beta);

    for (int phase = 0; phase <= phases; ++phase)
    {
        auto* row = table.data() + (size_t) phase * (size_t) taps;
        std::vector<double> weights ((size_t) taps, 0.0);
        auto sum = 0.0;

        for (int tap = 0; tap < taps; ++tap)
        {
            // The distance from tap to the position, in source frames.
            const auto u = (double) phase / phases + halfWidth - 1 - tap;
            const auto edge = u / halfWidth;

            if (std::abs (edge) >= 1.0)
                continue;

            const auto x = 2.0 * cutoff * u;
            const auto sinc = x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
            weights[(size_t) tap] = sinc * besselI0 (beta * std::sqrt (1.0 - edge * edge)) * windowScale;
            sum += weights[(size_t) tap];
        }

        // Each row sums to 1, so a constant passes unchanged at every position.
        for (int tap = 0; tap < taps; ++tap)
            row[tap] = (float) (weights[(size_t) tap] / sum);
    }
}

LoopResampler::SourceSpan LoopResampler::sourceFor (juce::int64 start, int count) const noexcept
{
    const auto first = firstTap (sourcePosition (start, sourceLength, convertedLength).whole);
    const auto last = firstTap (sourcePosition (start + count - 1, sourceLength, convertedLength).whole);
    return { first, last + taps - first };
}

juce::int64 LoopResampler::mostSourceFor (int count) const noexcept
{
    // The positions of count frames are at most (count - 1) × sourceLength / convertedLength
    // apart, and their whole frames one more.
    return ((juce::int64) (count - 1) * sourceLength + convertedLength - 1) / convertedLength + taps;
}

void LoopResampler::convert (const float* const* source, juce::int64 start, int count, float* left, float* right) const noexcept
{
    const auto position = sourcePosition (start, sourceLength, convertedLength);
    const FilterRun run { table.data(), halfWidth, taps, phases, sourceLength / convertedLength, sourceLength % convertedLength,
                          convertedLength, (double) phases / (double) convertedLength };

    // The run's source begins at its first frame's first tap.
    filterFrames (run, source[0], source[1], position, firstTap (position.whole), count, left, right);
}
