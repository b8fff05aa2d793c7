#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// The listening steps before any judgement: a channel brought down to the analysis rate,
// the power spectra of its stretches, and the partials standing above their floor.
namespace drovane::listening
{
/** The rate the key is heard at: pitch classes need no partials above 3 kHz. */
inline constexpr double analysisRate = 11025.0;

/** A low-pass and decimation by a whole factor, fed block by block. The cutoff sits
    between the highest partial heard (3 kHz) and the lowest frequency that would fold
    back below it, at every input rate: a 9 kHz tone at 44.1 kHz must not come back as 2 kHz. */
class Decimator
{
public:
    explicit Decimator (double inputRate);

    double outputRate() const noexcept { return inputRate / factor; }

    /** Appends the output samples that numSamples more input samples give. */
    void push (const float* samples, int numSamples, std::vector<float>& output);

private:
    double inputRate;
    int factor = 1, half = 0;
    std::vector<float> taps, history;   // history: the last 2 * half input samples, then the new ones
    int phase = 0;                      // input samples until the next output's centre
};

/** A spectral peak: its frequency, placed between bins, and its amplitude over the floor. */
struct Partial
{
    double hz;
    float amplitude;
};

/** Power spectra of Hann-windowed frames of about 0.74 s, half overlapping. */
class FrameSpectra
{
public:
    FrameSpectra();
    ~FrameSpectra();

    int frameSize() const noexcept { return size; }
    int hopSize() const noexcept { return size / 2; }
    double binHz (double rate) const noexcept { return rate / size; }

    /** Adds the power spectrum of the frame starting at start to into (a sound shorter
        than a frame is one frame, padded with silence). */
    void addFrame (const std::vector<float>& samples, int start, std::vector<float>& into);

    /** How many frames a sound of count samples gives: at least one. */
    int framesIn (int count) const noexcept;

private:
    int size;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, frame;
};

/** The narrow peaks of a power spectrum well above its floor (the median around each),
    from 25 Hz to 3 kHz, and the share of the power in that range they hold. */
struct Partials
{
    std::vector<Partial> found;
    double shareOfPower = 0.0;
};

Partials partialsIn (const std::vector<float>& power, double binHz);

/** The offset most partials share from A440's equal-tempered grid, in cents (-50 to 50):
    the peak of a smoothed circular histogram of their offsets, refined by the weighted
    mean near it. Mains hum (multiples of 50 and 60 Hz) has no say. */
float tuningOf (const std::vector<Partial>& partials);

/** How far a frequency lies from A440, in cents. */
double centsFromA440 (double hz);

/** Wraps cents to -50..50. */
float wrapCents (float cents);
} // namespace drovane::listening
