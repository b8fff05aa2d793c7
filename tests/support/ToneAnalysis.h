#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// What a sine becomes through a converter, read from a spectrum: the tone's level and the
// strongest component beside it (images, aliases, noise). The samples must hold a whole
// number of the tone's cycles, a power of two of samples long, so that every component
// lies on a bin and no window is needed.
namespace testsupport
{
struct ToneAnalysis
{
    double toneDb = 0.0;             // the tone's amplitude, in dB of the given amplitude
    double worstSpuriousDb = 0.0;    // the strongest other bin, in dB of the tone
    double largestDb = 0.0;          // the strongest bin of all, in dB of the given amplitude
    double otherPowerDb = 0.0;       // the power of all other bins together, in dB of the tone's
};

// In place, in double precision: float rounding must not hide what the test looks for.
inline void fourierTransform (std::vector<std::complex<double>>& x)
{
    const auto n = x.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto angle = -2.0 * M_PI / (double) length;

        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto twiddle = std::polar (1.0, angle * (double) k);
                const auto even = x[start + k];
                const auto odd = x[start + k + length / 2] * twiddle;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
            }
    }
}

/** samples: count samples (a power of two); toneBin: the tone's cycles over them. */
inline ToneAnalysis analyseTone (const float* samples, size_t count, size_t toneBin, double amplitude)
{
    std::vector<std::complex<double>> bins (samples, samples + count);
    fourierTransform (bins);

    const auto level = [&] (size_t bin) { return 2.0 * std::abs (bins[bin]) / (double) count; };
    const auto db = [] (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); };

    auto tone = level (toneBin);
    auto largest = 0.0, spurious = 0.0, otherPower = 0.0;

    for (size_t bin = 0; bin <= count / 2; ++bin)
    {
        largest = std::max (largest, level (bin));
        if (bin != toneBin)
        {
            spurious = std::max (spurious, level (bin));
            otherPower += level (bin) * level (bin);
        }
    }

    const auto toneOrTiny = std::max (tone, 1.0e-30);
    return { db (tone / amplitude), db (spurious / toneOrTiny), db (largest / amplitude), db (std::sqrt (otherPower) / toneOrTiny) };
}
} // namespace testsupport
