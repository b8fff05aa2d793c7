// LoopResampler: a tabled filter applied at exact positions around a loop.
#include "pads/engine/LoopResampler.h"

#include <algorithm>

namespace
{
// Sixteen floats a step, in whatever registers the processor has: one AVX-512 register,
// two AVX ones, four SSE ones. Loaded from any float's address.
typedef float Lanes __attribute__ ((vector_size (64), aligned (4), may_alias));
constexpr int lanes = 16;
static_assert (ResamplingFilter::tapMultiple % lanes == 0);

// What filtering a run of frames needs of the converter, in plain values.
struct FilterRun
{
    const float* table;
    int halfWidth;
    int taps;
    int phases;
    int centreFirst;
    int centreTaps;
    juce::int64 stepWhole;        // frame by frame the position moves on by
    juce::int64 stepRemainder;    // sourceLength / convertedLength, exactly
    juce::int64 convertedLength;
    double phaseScale;            // table rows per unit of remainder
};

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

// Compiled three times on x86-64 with GCC: for processors with AVX-512, for those with
// AVX2 and FMA, and for all others; the choice is made once, when the program loads.
// Not under ThreadSanitizer: the loader runs the choosing code before the sanitizer's
// runtime is ready for the checks compiled into it.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
 #define DROVANE_FILTER_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
 #define DROVANE_FILTER_CLONES
#endif

inline Lanes load (const float* p) noexcept { return *reinterpret_cast<const Lanes*> (p); }

typedef double WideLanes __attribute__ ((vector_size (128)));

// The lanes added in halves, in registers: the same order for every frame and both channels.
template <typename Vector>
inline auto total (Vector v) noexcept
{
    static_assert (sizeof (Vector) / sizeof (v[0]) == lanes);
    const auto eight = __builtin_shufflevector (v, v, 0, 1, 2, 3, 4, 5, 6, 7) + __builtin_shufflevector (v, v, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto four = __builtin_shufflevector (eight, eight, 0, 1, 2, 3) + __builtin_shufflevector (eight, eight, 4, 5, 6, 7);
    const auto two = __builtin_shufflevector (four, four, 0, 1) + __builtin_shufflevector (four, four, 2, 3);
    return two[0] + two[1];
}

// The filter at each frame of a run: its two table rows around the frame's phase,
// interpolated, applied to the source frames around its position. leftSource and
// rightSource begin at the source frame sourceStart.
//
// The taps nearest the position carry nearly all of the sum: their products are added
// in double precision, so that the sum is rounded where it is large only once (in floats
// the rounding noise stays 4 dB short of -145 dB). The others are summed in floats, two sums per channel a step of taps apart, so that one sum's
// additions need not wait for the other's.
DROVANE_FILTER_CLONES
void filterFrames (const FilterRun& run, const float* leftSource, const float* rightSource, SourcePosition position,
                   juce::int64 sourceStart, int count, float* left, float* right) noexcept
{
    const auto taps = run.taps;
    const auto centreEnd = run.centreFirst + run.centreTaps;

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

        const auto weightsAt = [&] (int tap) { return load (below + tap) + (load (above + tap) - load (below + tap)) * along; };
        Lanes l0 {}, l1 {}, r0 {}, r1 {};

        const auto sum = [&] (int from, int to)
        {
            auto t = from;

            for (; t + 2 * lanes <= to; t += 2 * lanes)
            {
                const auto w0 = weightsAt (t);
                const auto w1 = weightsAt (t + lanes);
                l0 += w0 * load (leftIn + t);
                r0 += w0 * load (rightIn + t);
                l1 += w1 * load (leftIn + t + lanes);
                r1 += w1 * load (rightIn + t + lanes);
            }

            if (t < to)
            {
                const auto w = weightsAt (t);
                l0 += w * load (leftIn + t);
                r0 += w * load (rightIn + t);
            }
        };

        sum (0, run.centreFirst);
        sum (centreEnd, taps);

        WideLanes l {}, r {};
        for (auto t = run.centreFirst; t < centreEnd; t += lanes)
        {
            const auto w = weightsAt (t);
            l += __builtin_convertvector (w * load (leftIn + t), WideLanes);
            r += __builtin_convertvector (w * load (rightIn + t), WideLanes);
        }

        left[i] = (float) (total (l) + (double) total (l0 + l1));
        right[i] = (float) (total (r) + (double) total (r0 + r1));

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
    filter = ResamplingFilter::forLowerRate (juce::jmin (1.0, (double) convertedLength / (double) sourceLength));
}

LoopResampler::SourceSpan LoopResampler::sourceFor (juce::int64 start, int count) const noexcept
{
    const auto first = firstTap (sourcePosition (start, sourceLength, convertedLength).whole);
    const auto last = firstTap (sourcePosition (start + count - 1, sourceLength, convertedLength).whole);
    return { first, last + filter->taps - first };
}

juce::int64 LoopResampler::mostSourceFor (int count) const noexcept
{
    // The positions of count frames are at most (count - 1) × sourceLength / convertedLength
    // apart, and their whole frames one more.
    return ((juce::int64) (count - 1) * sourceLength + convertedLength - 1) / convertedLength + filter->taps;
}

void LoopResampler::convert (const float* const* source, juce::int64 start, int count, float* left, float* right) const noexcept
{
    const auto position = sourcePosition (start, sourceLength, convertedLength);
    const FilterRun run { filter->weights.data(), filter->halfWidth, filter->taps, filter->phases,
                          filter->centreFirst, filter->centreTaps,
                          sourceLength / convertedLength, sourceLength % convertedLength,
                          convertedLength, (double) filter->phases / (double) convertedLength };

    // The run's source begins at its first frame's first tap.
    filterFrames (run, source[0], source[1], position, firstTap (position.whole), count, left, right);
}
