// Hears a pad's tuning and key in the spectra of the stretches of its first seconds.
#include "KeyDetector.h"

#include "KeyChords.h"
#include "PadFormats.h"
#include "shared/KeyNames.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace drovane
{
namespace
{
using namespace listening;

// finish answers tooShort for less than this much of the source, counted in source samples before
// decimation.
constexpr double shortestSeconds = 0.5;
// Both start and listenToFile refuse rates outside this range.
constexpr double lowestRate = 8000.0, highestRate = 384000.0;
constexpr double silentMeanSquare = 1.0e-9;   // -90 dBFS
constexpr int framesPerStretch = 7;           // about 2.6 s
constexpr int levelBlock = 256;               // about 23 ms at the analysis rate
constexpr float mostLevelJump = 1.5f;         // dB from block to block, the median: more is percussive
constexpr float leastPartialShare = 0.02f;    // of the power in range, for steady pitches
constexpr int fewestNotes = 3;                // partials on the grid, for a pad rather than a stray tone
constexpr float leastChordFit = 0.75f;        // below, the notes form no chord
constexpr float fullMargin = 0.25f;           // the lead over the next key that is full confidence
constexpr float leastConfidence = 0.5f;
constexpr float widestTuning = 47.0f;         // cents: further off, a pad is as near the next key

// The median level change from block to block of the summed channels, in dB: a pad's
// level moves slowly, a drum loop's jumps at every hit.
float medianLevelJump (const std::vector<std::vector<float>>& channels, int count)
{
    std::vector<float> levels, jumps;

    // Blocks of 256 samples; a partial block at the end is left out. Each level is the mean square
    // summed over channels, in dB, with a 1e-12 floor so silence gives -120 dB rather than minus
    // infinity.
    for (int start = 0; start + levelBlock <= count; start += levelBlock)
    {
        auto sum = 0.0;
        for (const auto& channel : channels)
            for (int i = start; i < start + levelBlock; ++i)
                sum += (double) channel[(size_t) i] * channel[(size_t) i];
        levels.push_back ((float) (10.0 * std::log10 (sum / levelBlock + 1.0e-12)));
    }

    // A change counts only where either block is above -70 dB, so fades into silence and quiet
    // tails do not make a pad look percussive.
    for (size_t i = 1; i < levels.size(); ++i)
        if (juce::jmax (levels[i], levels[i - 1]) > -70.0f)
            jumps.push_back (std::abs (levels[i] - levels[i - 1]));

    // Fewer than two blocks, or all of them quiet, count as steady.
    if (jumps.empty())
        return 0.0f;

    // The upper median for an even count: with four jumps it is the third smallest.
    std::nth_element (jumps.begin(), jumps.begin() + (long) jumps.size() / 2, jumps.end());
    return jumps[jumps.size() / 2];
}

float sanitised (float sample)
{
    // A NaN or infinite sample becomes 0 and others are clipped to ±1, so one bad sample cannot
    // swamp the spectrum.
    return std::isfinite (sample) ? juce::jlimit (-1.0f, 1.0f, sample) : 0.0f;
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
        case Unsure::noChord:       return "its notes form no chord";
    }

    return {};
}

juce::String describe (const HeardKey& heard)
{
    if (heard.unsure == Unsure::keysClose && heard.best >= 0 && heard.runnerUp >= 0)
        return juce::String (keyNames[(size_t) heard.best]) + " or " + keyNames[(size_t) heard.runnerUp] + " fit nearly as well";

    if (heard.unsure == Unsure::betweenKeys && heard.best >= 0)
    {
        // Sharp tuning names the key a semitone up, flat a semitone down (11 is -1 mod 12): best
        // 11 tuned sharp gives 0.
        const auto other = (heard.best + (heard.tuningCents > 0.0f ? 1 : 11)) % 12;
        return juce::String ("tuned halfway between ") + keyNames[(size_t) heard.best] + " and " + keyNames[(size_t) other];
    }

    return describe (heard.unsure);
}

KeyDetector::KeyDetector() = default;
KeyDetector::~KeyDetector() = default;

void KeyDetector::start (double sampleRate, int numChannels)
{
    // With an unusable rate samplesWanted is 0, so add takes nothing and finish answers tooShort.
    const auto usable = std::isfinite (sampleRate) && sampleRate >= lowestRate && sampleRate <= highestRate;
    rate = usable ? sampleRate : 0.0;
    channelsGiven = juce::jmax (0, numChannels);
    samplesTaken = 0;
    samplesWanted = usable ? (juce::int64) (maxSeconds * sampleRate) : 0;

    // Only the first maxChannels channels are heard; channelsGiven still records how many were
    // offered.
    const auto heard = (size_t) juce::jmin (channelsGiven, maxChannels);
    decimators.clear();
    low.assign (heard, {});

    for (auto& channel : low)
    {
        decimators.push_back (std::make_unique<Decimator> (usable ? sampleRate : analysisRate));
        channel.reserve ((size_t) (maxSeconds * analysisRate * 2.0) + 16);
    }
}

void KeyDetector::add (const float* const* channels, int numSamples)
{
    // Samples beyond maxSeconds are dropped, so a caller may keep adding; a negative numSamples
    // adds nothing.
    const auto count = (int) juce::jmin ((juce::int64) juce::jmax (0, numSamples), samplesWanted - samplesTaken);
    if (count <= 0 || channels == nullptr)
        return;

    // channels must hold a pointer for each heard channel; clean is scratch reused across channels
    // and calls.
    for (size_t channel = 0; channel < low.size(); ++channel)
    {
        clean.resize ((size_t) count);
        std::transform (channels[channel], channels[channel] + count, clean.begin(), sanitised);
        decimators[channel]->push (clean.data(), count, low[channel]);
    }

    // Counts source samples, not decimated ones, which finish compares with shortestSeconds.
    samplesTaken += count;
}

HeardKey KeyDetector::finish()
{
    HeardKey heard;
    heard.channelsHeard = (int) low.size();
    heard.channelsGiven = channelsGiven;

    // No heard channels or an unusable rate also end here as tooShort.
    if (low.empty() || rate <= 0.0 || samplesTaken < (juce::int64) (shortestSeconds * rate))
    {
        heard.unsure = Unsure::tooShort;
        return heard;
    }

    const auto lowRate = decimators.front()->outputRate();
    // Decimated channels may differ in length; only the shortest length is analysed so every
    // channel has each index.
    const auto count = (int) std::min_element (low.begin(), low.end(), [] (const auto& a, const auto& b) { return a.size() < b.size(); })->size();
    auto meanSquare = 0.0;
    for (const auto& channel : low)
        for (int i = 0; i < count; ++i)
            meanSquare += (double) channel[(size_t) i] * channel[(size_t) i];

    // The mean square is over every heard channel's samples together.
    if (count == 0 || meanSquare / ((double) count * (double) low.size()) < silentMeanSquare)
    {
        heard.unsure = Unsure::silent;
        return heard;
    }

    // Percussive audio is answered as noSteadyPitch before any spectrum is taken.
    if (medianLevelJump (low, count) > mostLevelJump)
    {
        heard.unsure = Unsure::noSteadyPitch;
        return heard;
    }

    // Made once and kept, so one detector reuses it across files.
    if (spectra == nullptr)
        spectra = std::make_unique<FrameSpectra>();

    // Each stretch's power, summed over its frames and the channels, and its partials.
    const auto frames = spectra->framesIn (count);
    // Frames are shared out evenly: 20 frames make lround(20/7) = 3 stretches, of frames 0–5, 6–12
    // and 13–19.
    const auto numStretches = juce::jmax (1, (int) std::lround ((double) frames / framesPerStretch));
    std::vector<Partials> partials ((size_t) numStretches);
    std::vector<float> power, whole;

    for (int stretch = 0; stretch < numStretches; ++stretch)
    {
        const auto first = stretch * frames / numStretches, last = (stretch + 1) * frames / numStretches;
        power.assign (power.size(), 0.0f);

        for (int frame = first; frame < last; ++frame)
            for (const auto& channel : low)
                spectra->addFrame (channel, frame * spectra->hopSize(), power);

        partials[(size_t) stretch] = partialsIn (power, spectra->binHz (lowRate));
        whole.resize (power.size(), 0.0f);
        std::transform (whole.begin(), whole.end(), power.begin(), whole.begin(), std::plus<>());
    }

    // Steadiness and tuning from the whole head, where partials stand out most.
    const auto steady = partialsIn (whole, spectra->binHz (lowRate));
    if ((int) steady.found.size() < fewestNotes || steady.shareOfPower < leastPartialShare)
    {
        heard.unsure = Unsure::noSteadyPitch;
        return heard;
    }

    // One tuning from the whole head is taken off in every stretch, so all stretches share the
    // same grid.
    heard.tuningCents = tuningOf (steady.found);

    std::vector<Stretch> stretches;
    auto fit = 0.0f, totalWeight = 0.0f;
    for (const auto& stretchPartials : partials)
    {
        // Each stretch's chord fit and chroma count by its weight, so loud stretches decide more
        // than quiet ones.
        const auto& stretch = stretches.emplace_back (stretchOf (stretchPartials.found, heard.tuningCents));
        fit += stretch.weight * chordFit (stretch);
        totalWeight += stretch.weight;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            heard.chroma[(size_t) pitchClass] += stretch.weight * stretch.chroma[(size_t) pitchClass];
    }

    // Scaled so the strongest pitch class is 1; left as zeros when nothing sounded.
    const auto strongestClass = *std::max_element (heard.chroma.begin(), heard.chroma.end());
    if (strongestClass > 0.0f)
        for (auto& weight : heard.chroma)
            weight /= strongestClass;

    const auto scores = tonicScores (stretches);
    std::array<int, 12> order {};
    std::iota (order.begin(), order.end(), 0);
    // Only the two best roots are needed, for the key and the runner-up.
    std::partial_sort (order.begin(), order.begin() + 2, order.end(), [&] (int x, int y) { return scores[(size_t) x] > scores[(size_t) y]; });
    heard.best = order[0];
    heard.runnerUp = order[1];
    // A lead of 0.1 over the runner-up gives confidence 0.4, under leastConfidence, so the key
    // counts as keysClose when the other checks pass.
    heard.confidence = juce::jlimit (0.0f, 1.0f, (scores[(size_t) order[0]] - scores[(size_t) order[1]]) / fullMargin);

    // The checks go in this order, the first failing one naming the reason; best, runnerUp and
    // confidence are kept even when unsure so describe can name the keys.
    if (fit < leastChordFit * totalWeight)
        heard.unsure = Unsure::noChord;
    else if (std::abs (heard.tuningCents) > widestTuning)
        heard.unsure = Unsure::betweenKeys;
    else if (heard.confidence < leastConfidence)
        heard.unsure = Unsure::keysClose;
    else
        heard.key = heard.best;

    return heard;
}

HeardKey KeyDetector::listen (const float* const* channels, int numChannels, int numSamples, double sampleRate)
{
    // The whole of channels is given to add in one call; add keeps no more than maxSeconds.
    start (sampleRate, numChannels);
    add (channels, numSamples);
    return finish();
}

HeardKey KeyDetector::listen (const float* samples, int numSamples, double sampleRate)
{
    return listen (&samples, 1, numSamples, sampleRate);
}

std::optional<HeardKey> listenToFile (const juce::File& file, juce::AudioFormatManager& formats,
                                      KeyDetector& detector, juce::String& error)
{
    try
    {
        // The reader is owned here and closed on every return, including the exceptions caught
        // below.
        const std::unique_ptr<juce::AudioFormatReader> reader (createPadReader (formats, file));

        if (reader == nullptr)
        {
            error = whyUnreadable (formats, file);
            return std::nullopt;
        }

        const auto rate = reader->sampleRate;
        // A file that opens but holds no frames or a rate outside the detector's range is refused
        // before any reading.
        if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || ! std::isfinite (rate) || rate < lowestRate || rate > highestRate)
        {
            error = "holds no audio at a usable sample rate";
            return std::nullopt;
        }

        // Checked before listening, so a file cut short is refused as damaged rather than heard
        // from what is left.
        if (! readsToItsEnd (*reader, file))
        {
            error = "damaged: it ends before the audio it announces";
            return std::nullopt;
        }

        // Read as Velloran's player reads: the first two channels, or the one twice.
        const auto length = juce::jmin (reader->lengthInSamples, (juce::int64) (KeyDetector::maxSeconds * rate));
        const auto channels = juce::jmin ((int) reader->numChannels, KeyDetector::maxChannels);
        constexpr int blockSize = 8192;
        juce::AudioBuffer<float> block (KeyDetector::maxChannels, blockSize);
        detector.start (rate, channels);

        for (juce::int64 start = 0; start < length; start += blockSize)
        {
            const auto count = (int) juce::jmin ((juce::int64) blockSize, length - start);

            // Any failed read refuses the whole file; with a BlockDecodingReader that includes
            // decoder damage.
            if (! reader->read (&block, 0, count, start, true, true))
            {
                error = "damaged: its audio cannot be decoded";
                return std::nullopt;
            }

            detector.add (block.getArrayOfReadPointers(), count);
        }

        auto heard = detector.finish();
        // The detector saw at most maxChannels channels; the file's own count replaces what start
        // recorded.
        heard.channelsGiven = (int) reader->numChannels;
        return heard;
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
