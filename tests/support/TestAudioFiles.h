#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Audio files made by the tests themselves, in a temporary folder that goes away
// with the test.
namespace testsupport
{
enum class AudioFileType
{
    wav,
    aiff,
    flac,
    ogg
};

/** The sample a test file holds on a channel at a frame. */
using SampleFunction = std::function<float (int channel, juce::int64 frame)>;

/** A sample that tells frames and channels apart: a ramp of period 65 521 frames
    (so it does not line up with power-of-two boundaries), falling on the right
    channel where it rises on the left. Its values are multiples of 1/32 768 in
    [-1, 1), exact in float files and within 1/32 768 in 16-bit ones.
*/
float identifyingSample (int channel, juce::int64 frame);

struct TestAudio
{
    AudioFileType type = AudioFileType::wav;
    double sampleRate = 48000.0;
    int channels = 2;
    juce::int64 frames = 48000;
    /** 0 picks the type's natural depth: 32-bit float WAV, 24-bit AIFF and FLAC, 16-bit Ogg. */
    int bitsPerSample = 0;
    SampleFunction sample = identifyingSample;
};

class TemporaryAudioFolder
{
public:
    TemporaryAudioFolder();
    ~TemporaryAudioFolder();

    /** Writes an audio file with JUCE's own writers; fails the calling test on error. */
    juce::File write (const juce::String& fileName, const TestAudio& audio) const;

    /** A path inside the folder; the file itself is not created. */
    juce::File path (const juce::String& fileName) const;

    const juce::File& folder() const noexcept { return root; }

private:
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (TemporaryAudioFolder)
};

/** A committed one-second 44.1 kHz stereo MP3 of a 440 Hz tone at half scale
    (the source of the fixture is described next to it in tests/fixtures/). */
juce::File mp3Fixture();

/** Overwrites 4,000 bytes in the middle of a file with random ones (the same each time),
    as a bad sector or a broken copy leaves it; fails the calling test on error. */
void damageMiddle (const juce::File& file);
} // namespace testsupport
