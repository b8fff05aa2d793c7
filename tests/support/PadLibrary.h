#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

// Pad files made the way libraries make them, for judging how a pad's key is heard on
// material the detector was not built from: General MIDI SoundFonts played by
// libfluidsynth, noise and hum mixed in, effects by sox, encoded by lame, oggenc or flac.
namespace testsupport
{
/** The families of a library, each with what makes it hard. */
enum class PadFamily
{
    clean, tuned, swell, tail, dark, shimmer, chorus, noisy, rumbleAndHum,
    combined, movement, supersaw, noKey, inversion, widened
};

const char* nameOf (PadFamily family);

enum class PadFileFormat { wav, flac, mp3, ogg };

/** Something done to a pad after it is played. */
enum class Processing { swell, tail, dark, shimmer, chorus, noise, rumble, hum, widen, reverb };

struct LibraryPad
{
    PadFamily family = PadFamily::clean;
    std::optional<int> key;                  // the tonic the file is named by; none where there is no key
    juce::String soundFont;                  // a path
    int program = 89;                        // General MIDI, 0-based
    std::vector<std::vector<int>> chords;    // MIDI notes of each chord played in turn
    std::vector<double> chordShares;         // of the length, per chord
    std::vector<int> velocities;             // per note of the first chord (the bass first); empty: all 100
    std::vector<Processing> processings;
    float tuningCents = 0.0f;
    float noiseDb = 15.0f;                   // signal to noise, where noise is mixed in
    double widenMs = 12.0;
    double sampleRate = 44100.0;
    PadFileFormat format = PadFileFormat::wav;
    double seconds = 12.0;
    bool drums = false;                      // a drum loop on the drum channel instead of chords
    int noiseKind = -1;                      // for noise without notes: 0 pink, 1 wind, 2 crackle
    juce::uint32 seed = 1;

    juce::String name() const;   // "movement E-piano on D, I-IV-I, +30 cents, mp3 48 kHz, 14 s"
    juce::String description;
};

/** The library: pads of every family on keys, programs, voicings and SoundFonts drawn
    with the seed. Two sets that share no seed and few programs: one to choose the
    detector's settings on, the other to report. */
std::vector<LibraryPad> padLibrary (bool heldOut, int perFamily);

/** Whether the programs the library needs are installed (SoundFonts, sox, encoders). */
bool canMakePadLibrary();

/** Makes the pad's file in the folder; an invalid File and error set where a step failed. */
juce::File makeLibraryPad (const LibraryPad& pad, const juce::File& folder, const juce::String& stem, juce::String& error);
} // namespace testsupport
