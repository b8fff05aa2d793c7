#pragma once

#include "TestAudioFiles.h"

#include <array>
#include <vector>

// Synthetic sustained pads in known keys, for judging how well a pad's key is heard:
// chords of a few families on every key, tuned off A440, with and without noise.
namespace testsupport
{
/** A chord family: the notes above its root, played an octave over the root in the bass. */
struct PadVoicing
{
    const char* name;
    std::vector<int> intervals;
};

inline const std::array<PadVoicing, 9> padVoicings { {
    { "major", { 0, 4, 7 } },
    { "minor", { 0, 3, 7 } },
    { "sus2", { 0, 2, 7 } },
    { "sus4", { 0, 5, 7 } },
    { "add9", { 0, 4, 7, 14 } },
    { "maj7", { 0, 4, 7, 11 } },
    { "min7", { 0, 3, 7, 10 } },
    { "open fifth", { 0, 7 } },
    { "drone", { 0 } },
} };

/** Offsets from A440's tuning the corpus is played at, in cents. */
inline constexpr std::array<float, 5> padTunings { -45.0f, -25.0f, 0.0f, 20.0f, 45.0f };

struct CorpusPad
{
    int voicing = 0;          // into padVoicings
    int key = 0;              // C = 0
    float tuningCents = 0.0f;
    bool noisy = false;       // pink noise as loud as the pad (0 dB SNR)
    double seconds = 8.0;

    juce::String name() const;   // "maj7 on Eb, +20 cents, noisy, 12 s"
};

/** Every voicing on every key at every tuning, with and without noise; lengths from 8 to
    30 s spread over them. */
std::vector<CorpusPad> padCorpus();

/** The pad as stereo audio: each note three slightly detuned voices of ten harmonics,
    slowly swelling, the pad peaking at 0.9. The same pad always sounds the same. */
juce::AudioBuffer<float> renderPad (const CorpusPad& pad, double sampleRate);

/** Audio to write to a file. */
TestAudio asTestAudio (juce::AudioBuffer<float> audio, double sampleRate);

/** The pad as a 16-bit 44.1 kHz WAV file in the folder. */
juce::File writePad (const TemporaryAudioFolder& folder, const juce::String& fileName, const CorpusPad& pad);

/** The keys of "Pad 1.wav" to "Pad 12.wav" as writeUnnamedPads makes them. */
inline constexpr std::array<int, 12> unnamedPadKeys { 7, 2, 11, 4, 9, 0, 5, 10, 3, 8, 1, 6 };

/** Twelve 8 s pads whose names give no key, "Pad 1.wav" to "Pad 12.wav", on the keys in
    unnamedPadKeys and of every chord family in turn. */
juce::Array<juce::File> writeUnnamedPads (const TemporaryAudioFolder& folder);
} // namespace testsupport
