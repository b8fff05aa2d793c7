// One test tone per key, C4 to B4 as sines: writes them as pad files named by key, and
// measures how loud each sounds in a recording, window by window.
//
//   key_tones write <folder>                 C.wav ... B.wav, 2 s each, 48 kHz stereo
//   key_tones levels <recording.wav> <ms>    per window: its start in seconds, the
//                                            loudest key, then the level of each key
#include "shared/KeyNames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
using drovane::numKeys;

double keyFrequency (int key)
{
    // Equal-tempered from C4: key 0 gives 261.6256 Hz and key 9 gives 261.6256 × 2^(9/12) ≈ 440
    // Hz.
    return 261.6256 * std::pow (2.0, key / 12.0);
}

bool writeTones (const juce::File& folder)
{
    folder.createDirectory();
    for (int key = 0; key < numKeys; ++key)
    {
        // Two seconds at 48 kHz is 96000 samples; the sine goes in the left channel at half
        // amplitude and is copied to the right.
        juce::AudioBuffer<float> tone (2, (int) (2 * sampleRate));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * keyFrequency (key) * i / sampleRate));
        tone.copyFrom (1, 0, tone, 0, 0, tone.getNumSamples());

        const auto file = folder.getChildFile (juce::String (drovane::keyNames[(size_t) key]) + ".wav");
        // JUCE's FileOutputStream writes after an existing file's contents, so the old file is
        // removed first.
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));
        // Stops at the first key that cannot be written; files already written stay.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()))
            return false;
    }
    return true;
}

// Amplitude of one frequency over a Hann-windowed stretch (Goertzel).
double level (const float* samples, int length, double frequency, double rate)
{
    // The coefficient fixes the frequency; the Hann window starts and ends at 0, so a stretch cut
    // mid-cycle leaks little into the other keys.
    const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / rate);
    double previous = 0.0, beforePrevious = 0.0, windowSum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (length - 1));
        windowSum += window;
        const auto current = samples[i] * window + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const auto power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // The power is clamped at 0 against rounding; doubling and dividing by the window's sum gives
    // the sine's peak, so a 0.5 tone such as writeTones makes reads about 0.5 at its own key.
    return 2.0 * std::sqrt (juce::jmax (power, 0.0)) / windowSum;
}

bool printLevels (const juce::File& recording, int windowMs)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording));
    if (reader == nullptr)
        return false;

    // Window length in samples at the recording's own rate, e.g. 100 ms at 48 kHz is 4800.
    const auto window = (int) (reader->sampleRate * windowMs / 1000.0);
    juce::AudioBuffer<float> buffer (1, window);
    // Only whole windows are read; a shorter tail at the end is left out.
    for (juce::int64 start = 0; start + window <= reader->lengthInSamples; start += window)
    {
        // Reads the left channel only into the one-channel buffer.
        reader->read (&buffer, 0, window, start, true, false);
        std::array<double, numKeys> levels {};
        for (int key = 0; key < numKeys; ++key)
            levels[(size_t) key] = level (buffer.getReadPointer (0), window, keyFrequency (key), reader->sampleRate);
        const auto loudest = std::max_element (levels.begin(), levels.end()) - levels.begin();

        std::cout << juce::String ((double) start / reader->sampleRate, 2) << ' '
                  << (levels[(size_t) loudest] > 0.01 ? drovane::keyNames[(size_t) loudest] : "-");
        for (auto value : levels)
            std::cout << ' ' << juce::String (value, 4);
        std::cout << '\n';
    }
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String command (argc > 1 ? argv[1] : "");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Exit code 0 on success, 1 on failure, 2 for a command or argument count it does not know.
    if (command == "write" && argc == 3)
        return writeTones (cwd.getChildFile (argv[2])) ? 0 : 1;
    if (command == "levels" && argc == 4)
        return printLevels (cwd.getChildFile (argv[2]), std::atoi (argv[3])) ? 0 : 1;
    std::cerr << "usage: key_tones write <folder> | key_tones levels <recording.wav> <window ms>\n";
    return 2;
}
