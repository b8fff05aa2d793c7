#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace drovane
{
/** Why listening to a file named no key. */
enum class Unsure
{
    none,           // a key was heard
    silent,         // nothing above the noise of an empty recording
    tooShort,       // less than half a second of sound
    noSteadyPitch,  // noise, drums: no sustained notes to hear a key in
    betweenKeys,    // tuned about halfway between two keys: either could be meant
    keysClose       // two keys fit nearly as well
};

/** A short reason for the user, such as "no steady pitch to hear a key in". */
juce::String describe (Unsure reason);

/** What listening to a pad heard. */
struct HeardKey
{
    std::optional<int> key;           // the key a player would select, C = 0, when sure
    Unsure unsure = Unsure::none;     // why there is no key
    float confidence = 0.0f;          // 0 to 1: how far the best key stands above the next
    float tuningCents = 0.0f;         // how far the pad sits from A440's tuning, -50 to 50
    std::array<float, 12> chroma {};  // weight of each pitch class after that tuning, the strongest 1
};

/** Hears the key of a sustained pad: its tuning against A440, the pitch classes sounding
    after that tuning, and the key a player would select for it, which for a pad is the
    note its chord is built on, the one in its bass.

    The sound is brought down to about 11 kHz, and the power of its spectrum averaged over
    all of it: a pad holds its notes, so long windows find them precisely, and averaging
    lifts them out of noise. Narrow peaks above the spectrum's floor are its partials;
    their offsets from the equal-tempered grid give the tuning. With the tuning taken off,
    each partial strengthens its note, and the key is the pitch class of the lowest
    strong notes, the lowest counting most. When the next pitch class comes close, the
    tuning lies about halfway between two keys, or there are too few steady partials to
    tell, it says why it is unsure instead.

    Not for the audio thread: it allocates as it goes. One detector serves one thread.
*/
class KeyDetector
{
public:
    /** At most this much of the start of a file is listened to. */
    static constexpr double maxSeconds = 20.0;

    KeyDetector();
    ~KeyDetector();

    /** Listens to mono audio at the given rate (all of it: the caller trims it). */
    HeardKey listen (const float* samples, int numSamples, double sampleRate);

private:
    void bringDown (const float* samples, int numSamples, double sampleRate);
    bool averageSpectrum();

    std::vector<float> low;           // the sound at the analysis rate
    double lowRate = 0.0;
    std::vector<float> power;         // the averaged power spectrum
    std::vector<float> frame;         // one windowed frame, then its spectrum
    std::vector<float> window;
    std::unique_ptr<juce::dsp::FFT> fft;
};

/** The first maxSeconds of a file, mixed to mono, listened to. Returns nothing and sets
    error when the file cannot be read as audio or is damaged. */
std::optional<HeardKey> listenToFile (const juce::File& file, juce::AudioFormatManager& formats,
                                      KeyDetector& detector, juce::String& error);
} // namespace drovane
