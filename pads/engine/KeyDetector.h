#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace drovane
{
namespace listening
{
class Decimator;
class FrameSpectra;
} // namespace listening

/** Why listening to a file named no key. */
enum class Unsure
{
    none,           // a key was heard
    silent,         // nothing above the noise of an empty recording
    tooShort,       // less than half a second of sound
    noSteadyPitch,  // noise, drums: no sustained notes to hear a key in
    betweenKeys,    // tuned about halfway between two keys: either could be meant
    keysClose,      // two keys fit nearly as well
    noChord         // its notes form no chord: a cluster, or noise with a few stray peaks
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
    int best = -1, runnerUp = -1;     // the two keys that fit best, whether sure or not (-1: none)
    int channelsHeard = 0;            // the channels listened to: the first two at most, as Velloran plays them
    int channelsGiven = 0;            // of so many
};

/** Why there is no key, with the keys concerned: "C or G fit nearly as well". */
juce::String describe (const HeardKey& heard);

/** Hears the key of a sustained pad as a pad library names it: its tuning against A440,
    the pitch classes sounding after that tuning, and the tonic of the chord or chords
    they form.

    Each channel is brought down to about 11 kHz and cut into frames of about 0.74 s;
    the power spectra of the frames of each stretch of about 2.6 s are summed over the
    channels (so a stereo-widened pad cannot cancel itself). Narrow peaks above each
    spectrum's floor are partials; their offsets from the equal-tempered grid give the
    tuning. With the tuning taken off, partials are notes, each note's harmonics are
    taken back into it, and the pitch classes left are matched against chords on every
    root: a chord names its root, whichever note is in its bass, and the bass decides only
    between chords its notes fit nearly as well. Over the stretches, the root that fits
    best for longest, the first chord counting a little more, is the key.
    It says why it is unsure instead where the sound is silent, too short, percussive or
    without steady partials, where its notes form no chord, where the tuning lies about
    halfway between two keys, or where a second key comes close.

    Samples that are not finite are heard as silence, and the rest clipped to -1..1, as
    Velloran plays them. Not for the audio thread: it allocates as it goes, at most what
    maxSeconds of two channels at the analysis rate take, whatever it is given. One
    detector serves one thread.
*/
class KeyDetector
{
public:
    /** At most this much of the start of a sound is listened to. */
    static constexpr double maxSeconds = 20.0;

    /** The channels listened to: the first two, as Velloran plays a file. */
    static constexpr int maxChannels = 2;

    KeyDetector();
    ~KeyDetector();

    /** Listens to mono audio at the given rate (its first maxSeconds). */
    HeardKey listen (const float* samples, int numSamples, double sampleRate);

    /** Listens to the first maxChannels of several channels, each on its own. */
    HeardKey listen (const float* const* channels, int numChannels, int numSamples, double sampleRate);

    /** The same, block by block: start, add the blocks in order, finish. */
    void start (double sampleRate, int numChannels);
    void add (const float* const* channels, int numSamples);
    HeardKey finish();

private:
    double rate = 0.0;
    int channelsGiven = 0;
    juce::int64 samplesTaken = 0, samplesWanted = 0;
    std::vector<std::unique_ptr<listening::Decimator>> decimators;
    std::vector<std::vector<float>> low;   // per channel, at the analysis rate
    std::vector<float> clean;              // one block of one channel, sanitised
    std::unique_ptr<listening::FrameSpectra> spectra;
};

/** The first maxSeconds of a file's first two channels (as Velloran plays them),
    listened to. Returns nothing and sets error when the file cannot be read as audio or
    is damaged. */
std::optional<HeardKey> listenToFile (const juce::File& file, juce::AudioFormatManager& formats,
                                      KeyDetector& detector, juce::String& error);
} // namespace drovane
