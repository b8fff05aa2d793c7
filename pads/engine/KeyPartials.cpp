// A sound brought down to the analysis rate, its spectra, their partials and its tuning.
#include "KeyPartials.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace drovane::listening
{
namespace
{
constexpr double highestHz = 3000.0;       // the highest partial heard
constexpr double cutoffHz = 5500.0;        // the decimation filter's middle
constexpr double transitionHz = 4600.0;    // its width: passes 3.2 kHz, stops what would fold below 3.2 kHz
constexpr double widestBinHz = 1.5;        // a semitone at 55 Hz spans more than two bins
constexpr double lowestHz = 25.0;          // an organ's low C is 32.7 Hz
constexpr float peakOverFloor = 4.0f;      // 6 dB over the spectrum's median around it
constexpr int floorHalfWidth = 16;         // bins on either side the median is taken over
constexpr int floorStep = 4;               // bins between medians

bool isMainsHum (double hz)
{
    for (const auto mains : { 50.0, 60.0 })
    {
        const auto multiple = std::round (hz / mains);
        if (multiple >= 1.0 && multiple <= 8.0 && std::abs (hz - multiple * mains) < 0.004 * hz)
            return true;
    }

    return false;
}
} // namespace

double centsFromA440 (double hz)
{
    return 1200.0 * std::log2 (hz / 440.0);
}

float wrapCents (float cents)
{
    auto wrapped = std::fmod (cents + 50.0f, 100.0f);
    if (wrapped < 0.0f)
        wrapped += 100.0f;
    return wrapped - 50.0f;
}

Decimator::Decimator (double rate)
    : inputRate (rate), factor (juce::jmax (1, (int) (rate / analysisRate)))
{
    if (factor > 1)
    {
        // A Blackman-windowed sinc: its transition is about 5.5 / length of the input rate.
        half = (int) std::ceil (5.5 * rate / transitionHz / 2.0);
        const auto cutoff = cutoffHz / rate;

        for (int i = -half; i <= half; ++i)
        {
            const auto x = juce::MathConstants<double>::pi * i / (half + 1);
            const auto blackman = 0.42 + 0.5 * std::cos (x) + 0.08 * std::cos (2.0 * x);
            const auto sinc = i == 0 ? 2.0 * cutoff : std::sin (juce::MathConstants<double>::twoPi * cutoff * i) / (juce::MathConstants<double>::pi * i);
            taps.push_back ((float) (blackman * sinc));
        }
    }
    else
    {
        taps.push_back (1.0f);
    }

    history.assign ((size_t) half, 0.0f);   // silence before the first sample
    phase = half;
}

void Decimator::push (const float* samples, int numSamples, std::vector<float>& output)
{
    history.insert (history.end(), samples, samples + numSamples);
    const auto length = (int) taps.size();

    for (; phase + half < (int) history.size(); phase += factor)
    {
        // Eight sums side by side, which the compiler keeps in vector registers.
        const auto* first = history.data() + phase - half;
        std::array<float, 8> sums {};
        int i = 0;
        for (; i + 8 <= length; i += 8)
            for (int lane = 0; lane < 8; ++lane)
                sums[(size_t) lane] += taps[(size_t) (i + lane)] * first[i + lane];
        for (; i < length; ++i)
            sums[0] += taps[(size_t) i] * first[i];
        output.push_back (std::accumulate (sums.begin(), sums.end(), 0.0f));
    }

    const auto used = phase - half;
    history.erase (history.begin(), history.begin() + used);
    phase -= used;
}

FrameSpectra::FrameSpectra()
{
    const auto order = (int) std::ceil (std::log2 (analysisRate / widestBinHz));
    size = 1 << order;
    fft = std::make_unique<juce::dsp::FFT> (order);
    window.resize ((size_t) size);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    frame.resize ((size_t) (2 * size));
}

FrameSpectra::~FrameSpectra() = default;

int FrameSpectra::framesIn (int count) const noexcept
{
    return count <= size ? 1 : 1 + (count - size) / hopSize();
}

void FrameSpectra::addFrame (const std::vector<float>& samples, int start, std::vector<float>& into)
{
    const auto length = juce::jlimit (0, size, (int) samples.size() - start);

    for (int i = 0; i < length; ++i)
        frame[(size_t) i] = samples[(size_t) (start + i)] * window[(size_t) i];
    std::fill (frame.begin() + length, frame.begin() + size, 0.0f);

    fft->performFrequencyOnlyForwardTransform (frame.data(), true);
    into.resize ((size_t) (size / 2 + 1), 0.0f);

    for (size_t bin = 0; bin < into.size(); ++bin)
        into[bin] += frame[bin] * frame[bin];
}

// Partials: narrow peaks well above the spectrum's floor (the median of the bins around
// each), placed between bins by a parabola through the logarithms of the three at the top.
Partials partialsIn (const std::vector<float>& power, double binHz)
{
    const auto bins = (int) power.size();
    const auto firstBin = juce::jmax (2, (int) (lowestHz / binHz));
    const auto lastBin = juce::jmin (bins - 3, (int) (highestHz / binHz));
    std::vector<float> floor ((size_t) juce::jmax (0, bins), 0.0f), around;

    // The median every few bins, held in between: the floor changes slowly.
    for (int bin = firstBin; bin <= lastBin; bin += floorStep)
    {
        const auto from = juce::jmax (0, bin - floorHalfWidth), to = juce::jmin (bins - 1, bin + floorHalfWidth);
        around.assign (power.begin() + from, power.begin() + to + 1);
        std::nth_element (around.begin(), around.begin() + (long) around.size() / 2, around.end());
        std::fill (floor.begin() + bin, floor.begin() + juce::jmin (lastBin + 1, bin + floorStep), around[around.size() / 2]);
    }

    Partials partials;
    auto inRange = 0.0, inPartials = 0.0;

    for (int bin = firstBin; bin <= lastBin; ++bin)
    {
        const auto here = power[(size_t) bin], before = power[(size_t) bin - 1], after = power[(size_t) bin + 1];
        inRange += here;

        if (here <= before || here < after || here < peakOverFloor * floor[(size_t) bin])
            continue;

        const auto a = std::log (before + 1.0e-30f), b = std::log (here + 1.0e-30f), c = std::log (after + 1.0e-30f);
        const auto bend = a - 2.0f * b + c;
        const auto shift = bend < 0.0f ? juce::jlimit (-0.5f, 0.5f, 0.5f * (a - c) / bend) : 0.0f;
        partials.found.push_back ({ (bin + shift) * binHz, std::sqrt (here - floor[(size_t) bin]) });
        inPartials += before + here + after - 3.0f * floor[(size_t) bin];
    }

    partials.shareOfPower = inRange > 0.0 ? inPartials / inRange : 0.0;
    return partials;
}

// The peak of a histogram of the partials' offsets from the grid, each spread over a few
// cents (the 5th and 7th harmonics sit off the grid and must not pull it), then the
// weighted mean of the offsets near that peak.
float tuningOf (const std::vector<Partial>& partials)
{
    constexpr int spread = 12;
    constexpr float width = 4.0f;
    std::array<float, 100> histogram {};
    auto strongest = 0.0f;
    for (const auto& partial : partials)
        strongest = juce::jmax (strongest, partial.amplitude);

    // Peaks of the noise floor place nothing: only partials within 26 dB of the strongest count.
    const auto counts = [&] (const Partial& partial) { return ! isMainsHum (partial.hz) && partial.amplitude >= 0.05f * strongest; };

    for (const auto& partial : partials)
    {
        if (! counts (partial))
            continue;

        const auto offset = wrapCents ((float) centsFromA440 (partial.hz));
        const auto nearest = (int) std::lround (offset);

        for (int step = -spread; step <= spread; ++step)
        {
            const auto bin = nearest + step;
            const auto distance = (float) bin - offset;
            histogram[(size_t) ((bin + 150) % 100)] += partial.amplitude * std::exp (-0.5f * distance * distance / (width * width));
        }
    }

    const auto peak = (float) std::distance (histogram.begin(), std::max_element (histogram.begin(), histogram.end())) - 50.0f;
    auto sum = 0.0f, weights = 0.0f;

    for (const auto& partial : partials)
    {
        const auto fromPeak = wrapCents ((float) centsFromA440 (partial.hz) - peak);
        if (counts (partial) && std::abs (fromPeak) <= (float) spread)
        {
            sum += partial.amplitude * fromPeak;
            weights += partial.amplitude;
        }
    }

    return wrapCents (peak + (weights > 0.0f ? sum / weights : 0.0f));
}
} // namespace drovane::listening
