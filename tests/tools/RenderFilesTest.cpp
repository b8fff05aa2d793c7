// Renders of one's own, measured in the files written: the format each extension names,
// and the levels --gain and --notes-gain set.
#include "tools/render/Render.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr const char* soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class RenderFilesTest : public testing::Test
{
protected:
    // Options for a render of pad C alone for the given length, with a 0.1 fade; tests then change
    // single fields on the returned copy.
    Options padsFor (double seconds) const
    {
        Options options;
        options.padFiles[0] = pad;
        options.lengthSeconds = seconds;
        options.fade = 0.1;
        options.sampleRate = sampleRate;
        return options;
    }

    // Runs renderFiles into file, whose extension chooses the format, then reads it back with
    // JUCE's basic formats; an unreadable result records a failure and returns an empty buffer.
    juce::AudioBuffer<float> render (const Options& options, const juce::File& file) const
    {
        auto withFile = options;
        withFile.wavFile = file;
        juce::String error;
        EXPECT_TRUE (renderFiles (withFile, error)) << error;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << file.getFullPathName();
            return {};
        }
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    testsupport::TemporaryAudioFolder folder;
    // Two seconds of sine at amplitude 0.5, stepping 0.05 rad per sample on channel 0 and 0.06 on
    // channel 1, so the two channels differ.
    juce::File pad = folder.write ("C.wav", { testsupport::AudioFileType::wav, 44100.0, 2, 44100 * 2, 24,
                                              [] (int channel, juce::int64 n) { return 0.5f * (float) std::sin ((double) n * (0.05 + 0.01 * channel)); } });
};

// Mean square over every channel and sample, as 10·log10, which equals 20·log10 of the RMS: a
// constant 0.5 gives 10·log10(0.25) ≈ -6.02 dB.
double rmsDecibels (const juce::AudioBuffer<float>& audio)
{
    double squares = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int n = 0; n < audio.getNumSamples(); ++n)
            squares += (double) audio.getSample (channel, n) * audio.getSample (channel, n);
    return 10.0 * std::log10 (squares / (audio.getNumChannels() * audio.getNumSamples()));
}

// Subtracts b from a, channel by channel over a's length; b needs at least a's channels and
// samples.
juce::AudioBuffer<float> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> result (a);
    for (int channel = 0; channel < result.getNumChannels(); ++channel)
        result.addFrom (channel, 0, b, channel, 0, result.getNumSamples(), -1.0f);
    return result;
}

struct FormatCase
{
    const char* fileName;
    bool floatSamples;
    const char* magic;       // the first bytes that tell the format
    int magicOffset;
    int bits;
};

TEST_F (RenderFilesTest, TheExtensionNamesTheFormat)
{
    // WAV and AIFF put their form type at byte 8, after a 4-byte chunk ID and a 4-byte size; FLAC
    // opens with its marker. "bed.AIFF" checks that an upper-case extension still chooses AIFF.
    const FormatCase cases[] {
        { "bed.wav", false, "WAVE", 8, 24 },
        { "float.wav", true, "WAVE", 8, 32 },
        { "bed.flac", false, "fLaC", 0, 24 },
        { "bed.aif", false, "AIFF", 8, 24 },
        { "bed.AIFF", false, "AIFF", 8, 24 },
    };
    // Every case is compared with this float render of the same options.
    auto options = padsFor (1.0);
    options.floatSamples = true;
    const auto reference = render (options, folder.path ("reference.wav"));

    for (const auto& format : cases)
    {
        options.floatSamples = format.floatSamples;
        const auto file = folder.path (format.fileName);
        const auto audio = render (options, file);
        juce::MemoryBlock head;
        file.createInputStream()->readIntoMemoryBlock (head, 12);
        EXPECT_EQ (juce::String (static_cast<const char*> (head.getData()) + format.magicOffset, 4), format.magic) << format.fileName;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << format.fileName;
        EXPECT_EQ ((int) reader->bitsPerSample, format.bits) << format.fileName;
        ASSERT_EQ (audio.getNumSamples(), (int) sampleRate) << format.fileName;
        float largestError = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            largestError = juce::jmax (largestError, difference (audio, reference).getMagnitude (channel, 0, audio.getNumSamples()));
        // Float output must match exactly; 24-bit output may differ by at most 1/8388608 = 2^-23,
        // one 24-bit step.
        EXPECT_LE (largestError, format.floatSamples ? 0.0f : 1.0f / 8388608.0f) << format.fileName;
    }
}

// Levels in dB: -6 dB halves the amplitude within 0.1 dB.
TEST_F (RenderFilesTest, GainsSetThePadsAndTheNotesLevels)
{
    auto options = padsFor (8.0);
    options.floatSamples = true;
    const auto pads = render (options, folder.path ("pads.wav"));
    options.gainDecibels = -6.0;
    const auto quieter = render (options, folder.path ("quieter.wav"));
    // Halving the amplitude is 20·log10(0.5) ≈ -6.02 dB, so the RMS must fall by that much within
    // 0.1 dB.
    EXPECT_NEAR (rmsDecibels (quieter) - rmsDecibels (pads), 20.0 * std::log10 (0.5), 0.1);

    if (! juce::File (soundFont).existsAsFile())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // Gain goes back to 0 dB and the seed is fixed, so each notes render holds exactly the pads
    // render plus the same notes, and subtracting pads leaves the notes alone.
    options.gainDecibels = 0.0;
    options.soundFont = soundFont;
    options.seed = 11;
    options.preset = "Drone";
    options.notesGainDecibels = 0.0;
    const auto loudNotes = difference (render (options, folder.path ("loud.wav")), pads);
    options.notesGainDecibels = -6.0;
    const auto softNotes = difference (render (options, folder.path ("soft.wav")), pads);
    // The notes must be clearly audible, or the ratio at the next line would compare near-silence.
    EXPECT_GT (rmsDecibels (loudNotes), -40.0) << "the notes sound";
    EXPECT_NEAR (rmsDecibels (softNotes) - rmsDecibels (loudNotes), 20.0 * std::log10 (0.5), 0.1);
}
} // namespace
