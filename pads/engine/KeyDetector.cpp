// Hears a pad's tuning and key in the averaged spectrum of its first seconds.
#include "KeyDetector.h"

#include "PadFormats.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace drovane
{
namespace
{
constexpr double analysisRate = 11025.0;   // pitch classes need no more than this
constexpr double widestBinHz = 1.5;        // a semitone at 55 Hz spans more than two bins
constexpr double lowestHz = 30.0;
constexpr double highestHz = 4000.0;
constexpr double shortestSeconds = 0.5;
constexpr double silentMeanSquare = 1.0e-9;   // -90 dBFS
constexpr float peakOverFloor = 4.0f;         // 6 dB over the spectrum's median around it
constexpr int floorHalfWidth = 16;            // bins on either side the median is taken over
constexpr float leastPartialShare = 0.02f;    // of the power in range, for steady pitches
constexpr float soundingShare = 0.1f;         // of the strongest note, for the lowest note that counts
constexpr double bassHalving = 6.0;           // semitones above the lowest note over which a note counts half
constexpr float leastConfidence = 0.3f;
constexpr float widestTuning = 48.0f;         // cents: further off, a pad is as near the next key

struct Partial
{
    double hz;
    float amplitude;
};

float wrapCents (float cents)
{
    auto wrapped = std::fmod (cents + 50.0f, 100.0f);
    if (wrapped < 0.0f)
        wrapped += 100.0f;
    return wrapped - 50.0f;
}

double centsFromA440 (double hz)
{
    return 1200.0 * std::log2 (hz / 440.0);
}

// The offset most partials share from the equal-tempered grid: the peak of a smoothed
// histogram of their offsets (partials such as the 5th and 7th harmonic sit off the grid
// and must not pull it), then the weighted mean of the offsets near that peak.
float tuningOf (const std::vector<Partial>& partials)
{
    constexpr int spread = 12;
    constexpr float width = 4.0f;
    std::array<float, 100> histogram {};

    for (const auto& partial : partials)
    {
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
        if (std::abs (fromPeak) <= (float) spread)
        {
            sum += partial.amplitude * fromPeak;
            weights += partial.amplitude;
        }
    }

    return wrapCents (peak + (weights > 0.0f ? sum / weights : 0.0f));
}

struct Partials
{
    std::vector<Partial> found;
    double shareOfPower = 0.0;   // of all the power in the range searched
};

// Partials: narrow peaks well above the spectrum's floor (the median of the bins around
// each), placed between bins by a parabola through the logarithms of the three at the top.
Partials partialsIn (const std::vector<float>& power, double binHz, double highestUsable)
{
    const auto bins = (int) power.size();
    const auto firstBin = juce::jmax (2, (int) (lowestHz / binHz));
    const auto lastBin = juce::jmin (bins - 3, (int) (juce::jmin (highestHz, highestUsable) / binHz));
    std::vector<float> floor ((size_t) bins, 0.0f), around;

    for (int bin = firstBin; bin <= lastBin; ++bin)
    {
        const auto from = juce::jmax (0, bin - floorHalfWidth), to = juce::jmin (bins - 1, bin + floorHalfWidth);
        around.assign (power.begin() + from, power.begin() + to + 1);
        std::nth_element (around.begin(), around.begin() + (long) around.size() / 2, around.end());
        floor[(size_t) bin] = around[around.size() / 2];
    }

    Partials partials;
    auto inRange = 0.0, inPartials = 0.0;

    for (int bin = firstBin; bin <= lastBin; ++bin)
    {
        const auto here = power[(size_t) bin], before = power[(size_t) bin - 1], after = power[(size_t) bin + 1];
        inRange += here;

        if (here <= before || here < after || here < peakOverFloor * floor[(size_t) bin])
            continue;

        const auto a = std::log (before + 1.0e-20f), b = std::log (here), c = std::log (after + 1.0e-20f);
        const auto bend = a - 2.0f * b + c;
        const auto shift = bend < 0.0f ? juce::jlimit (-0.5f, 0.5f, 0.5f * (a - c) / bend) : 0.0f;
        partials.found.push_back ({ (bin + shift) * binHz, std::sqrt (here - floor[(size_t) bin]) });
        inPartials += before + here + after - 3.0f * floor[(size_t) bin];
    }

    partials.shareOfPower = inRange > 0.0 ? inPartials / inRange : 0.0;
    return partials;
}

// Each partial strengthens the note it sits on once the tuning is taken off.
std::array<float, 128> notesOf (const std::vector<Partial>& partials, float tuningCents)
{
    std::array<float, 128> notes {};

    for (const auto& partial : partials)
    {
        const auto note = (int) std::lround (69.0 + (centsFromA440 (partial.hz) - tuningCents) / 100.0);
        if (note >= 0 && note < (int) notes.size())
            notes[(size_t) note] += partial.amplitude;
    }

    return notes;
}

// The key is the pitch class of the lowest strong notes, each note above the lowest
// counting half as much every bassHalving semitones; the runner-up tells how sure it is.
void judgeKey (const std::array<float, 128>& notes, HeardKey& heard)
{
    const auto strongest = *std::max_element (notes.begin(), notes.end());
    const auto lowest = (int) std::distance (notes.begin(), std::find_if (notes.begin(), notes.end(),
                                                                          [&] (float note) { return note >= soundingShare * strongest; }));
    std::array<float, 12> scores {};

    for (int note = 0; note < (int) notes.size(); ++note)
    {
        heard.chroma[(size_t) (note % 12)] += notes[(size_t) note];
        if (note >= lowest)
            scores[(size_t) (note % 12)] += notes[(size_t) note] * (float) std::exp2 (-(note - lowest) / bassHalving);
    }

    const auto strongestClass = *std::max_element (heard.chroma.begin(), heard.chroma.end());
    for (auto& weight : heard.chroma)
        weight /= strongestClass;

    std::array<int, 12> order {};
    std::iota (order.begin(), order.end(), 0);
    std::partial_sort (order.begin(), order.begin() + 2, order.end(),
                       [&] (int x, int y) { return scores[(size_t) x] > scores[(size_t) y]; });

    heard.confidence = 1.0f - scores[(size_t) order[1]] / scores[(size_t) order[0]];

    if (std::abs (heard.tuningCents) > widestTuning)
        heard.unsure = Unsure::betweenKeys;
    else if (heard.confidence < leastConfidence)
        heard.unsure = Unsure::keysClose;
    else
        heard.key = order[0];
}
} // namespace

juce::String describe (Unsure reason)
{
    switch (reason)
    {
        case Unsure::none:          return {};
        case Unsure::silent:        return "it is silent";
        case Unsure::tooShort:      return "too short to hear a key in";
        case Unsure::noSteadyPitch: return "no steady notes to hear a key in";
        case Unsure::betweenKeys:   return "tuned halfway between two keys";
        case Unsure::keysClose:     return "two keys fit nearly as well";
    }

    return {};
}

KeyDetector::KeyDetector() = default;
KeyDetector::~KeyDetector() = default;

// A windowed-sinc low-pass, evaluated only at the samples kept.
void KeyDetector::bringDown (const float* samples, int numSamples, double sampleRate)
{
    const auto factor = juce::jmax (1, (int) (sampleRate / analysisRate));
    lowRate = sampleRate / factor;
    low.assign ((size_t) (numSamples / factor), 0.0f);

    if (factor == 1)
    {
        std::copy (samples, samples + low.size(), low.begin());
        return;
    }

    const auto half = 4 * factor;
    const auto cutoff = 0.4 / factor;   // of the input rate: four fifths of the new Nyquist
    std::vector<float> taps ((size_t) (2 * half + 1));

    for (int i = -half; i <= half; ++i)
    {
        const auto x = juce::MathConstants<double>::pi * i / half;
        const auto blackman = 0.42 + 0.5 * std::cos (x) + 0.08 * std::cos (2.0 * x);
        const auto sinc = i == 0 ? 2.0 * cutoff : std::sin (juce::MathConstants<double>::twoPi * cutoff * i) / (juce::MathConstants<double>::pi * i);
        taps[(size_t) (i + half)] = (float) (blackman * sinc);
    }

    for (size_t out = 0; out < low.size(); ++out)
    {
        const auto centre = (int) out * factor;
        const auto first = juce::jmax (-half, -centre);
        const auto last = juce::jmin (half, numSamples - 1 - centre);
        auto sum = 0.0f;

        for (int i = first; i <= last; ++i)
            sum += taps[(size_t) (i + half)] * samples[centre + i];

        low[out] = sum;
    }
}

// Hann-windowed frames, half overlapping, their power averaged. False when silent.
bool KeyDetector::averageSpectrum()
{
    const auto order = (int) std::ceil (std::log2 (lowRate / widestBinHz));
    const auto size = 1 << order;

    if (fft == nullptr || fft->getSize() != size)
    {
        fft = std::make_unique<juce::dsp::FFT> (order);
        window.resize ((size_t) size);
        juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    }

    frame.resize ((size_t) (2 * size));
    power.assign ((size_t) (size / 2 + 1), 0.0f);

    const auto hop = size / 2;
    const auto count = (int) low.size();
    auto meanSquare = 0.0;

    for (auto sample : low)
        meanSquare += (double) sample * sample;

    if (count == 0 || meanSquare / count < silentMeanSquare)
        return false;

    for (int start = 0; start == 0 || start + size <= count; start += hop)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        const auto length = juce::jmin (size, count - start);

        for (int i = 0; i < length; ++i)
            frame[(size_t) i] = low[(size_t) (start + i)] * window[(size_t) i];

        fft->performFrequencyOnlyForwardTransform (frame.data(), true);

        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += frame[bin] * frame[bin];
    }

    return true;
}

HeardKey KeyDetector::listen (const float* samples, int numSamples, double sampleRate)
{
    HeardKey heard;

    if (numSamples < shortestSeconds * sampleRate)
    {
        heard.unsure = Unsure::tooShort;
        return heard;
    }

    bringDown (samples, numSamples, sampleRate);

    if (! averageSpectrum())
    {
        heard.unsure = Unsure::silent;
        return heard;
    }

    const auto partials = partialsIn (power, lowRate / (2.0 * ((int) power.size() - 1)), 0.4 * lowRate);

    if (partials.found.empty() || partials.shareOfPower < leastPartialShare)
    {
        heard.unsure = Unsure::noSteadyPitch;
        return heard;
    }

    heard.tuningCents = tuningOf (partials.found);
    judgeKey (notesOf (partials.found, heard.tuningCents), heard);
    return heard;
}

std::optional<HeardKey> listenToFile (const juce::File& file, juce::AudioFormatManager& formats,
                                      KeyDetector& detector, juce::String& error)
{
    try
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (createPadReader (formats, file));

        if (reader == nullptr)
        {
            error = whyUnreadable (formats, file);
            return std::nullopt;
        }

        const auto rate = reader->sampleRate;
        if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0)
        {
            error = "holds no audio at a usable sample rate";
            return std::nullopt;
        }

        if (! readsToItsEnd (*reader, file))
        {
            error = "damaged: it ends before the audio it announces";
            return std::nullopt;
        }

        const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (KeyDetector::maxSeconds * rate));
        const auto channels = (int) reader->numChannels;
        constexpr int blockSize = 65536;
        juce::AudioBuffer<float> block (channels, blockSize);
        std::vector<float> mono ((size_t) length);

        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);

            if (! reader->read (&block, 0, count, start, true, true))
            {
                error = "damaged: its audio cannot be decoded";
                return std::nullopt;
            }

            for (int channel = 0; channel < channels; ++channel)
                juce::FloatVectorOperations::addWithMultiply (mono.data() + start, block.getReadPointer (channel), 1.0f / (float) channels, count);
        }

        return detector.listen (mono.data(), length, rate);
    }
    catch (const std::bad_alloc&)
    {
        error = "too large to read into memory";
    }
    catch (const std::exception&)
    {
        error = "damaged: its audio cannot be decoded";
    }

    return std::nullopt;
}
} // namespace drovane
