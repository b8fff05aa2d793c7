#include "tests/pads/ConvertedLoop.h"
#include "tests/pads/PlayerFixture.h"
#include "tests/pads/RenderFixture.h"
#include "tests/pads/SyntheticReader.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Patience.h"
#include "tests/support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

// Files at other rates than the host's, and transposed, as the player hears them: converted
// whole frames, with nothing on the audio thread but reading them.
namespace
{
constexpr double amplitude = 0.5;

// A loop holding a whole number of cycles of a sine near hz: seamless, and on a bin of
// a spectrum taken over one whole loop.
testsupport::TestAudio loopedTone (double fileRate, juce::int64 frames, double hz)
{
    const auto cycles = (double) std::llround (hz / fileRate * (double) frames);
    testsupport::TestAudio audio;
    audio.sampleRate = fileRate;
    audio.frames = frames;
    audio.sample = [=] (int, juce::int64 frame)
    {
        return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * cycles * (double) frame / (double) frames));
    };
    return audio;
}

// 65 536 frames at 48 kHz, a power of two for the spectrum: 60 211 at 44.1 kHz, 131 072 at 96 kHz.
constexpr int loopAtHostRate = 65536;

struct ToneCase
{
    const char* what;
    double fileRate;
    juce::int64 frames;
    double hz;
    bool passes;   // below the output's Nyquist frequency
};

void PrintTo (const ToneCase& c, std::ostream* out) { *out << c.what; }

class PadPlayingConverted : public PadPlaying, public ::testing::WithParamInterface<ToneCase> {};

// Over one whole loop at full gain: a tone the output can carry keeps its level with every
// image and alias under -120 dB; one above the output's Nyquist frequency is gone.
TEST_P (PadPlayingConverted, ATonesSpectrumThroughThePlayer)
{
    const auto c = GetParam();
    load (0, loopedTone (c.fileRate, c.frames, c.hz));
    ASSERT_EQ (streams[0]->length, loopAtHostRate);
    playAtFullGain();

    const auto output = render (loopAtHostRate);
    const auto cycles = (size_t) std::llround (c.hz / c.fileRate * (double) c.frames);
    const auto spectrum = testsupport::analyseTone (output.getReadPointer (0), (size_t) loopAtHostRate, cycles, amplitude / keyScale);

    if (c.passes)
    {
        EXPECT_NEAR (spectrum.toneDb, 0.0, 0.05);
        EXPECT_LE (spectrum.worstSpuriousDb, -120.0);
    }
    else
    {
        EXPECT_LE (spectrum.largestDb, -120.0);
    }

    std::cout << "[ figures  ] " << c.what << ": tone " << spectrum.toneDb << " dB, worst spurious "
              << spectrum.worstSpuriousDb << " dB, largest " << spectrum.largestDb << " dB" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Tones, PadPlayingConverted,
                          ::testing::Values (ToneCase { "15 kHz at 44.1 kHz", 44100.0, 60211, 15000.0, true },
                                             ToneCase { "20 kHz at 44.1 kHz", 44100.0, 60211, 20000.0, true },
                                             ToneCase { "30 kHz at 96 kHz", 96000.0, 131072, 30000.0, false }));

// A seamless loop stays seamless: across the loop point the output is the loop's sine at
// the host's rate, as everywhere else, to within -120 dB.
TEST_F (PadPlaying, AConvertedLoopFollowsItsSineAcrossTheLoopPoint)
{
    load (0, loopedTone (44100.0, 44100, 3000.0));
    ASSERT_EQ (streams[0]->length, (juce::int64) hostRate);
    playAtFullGain();

    const auto start = (juce::int64) player.position (0);
    const auto output = render ((int) hostRate);
    ASSERT_LT (player.position (0), (double) start + 1000.0) << "the render passed the loop point";

    auto worst = 0.0;
    for (int n = 0; n < output.getNumSamples(); ++n)
    {
        const auto frame = (double) ((start + n) % (juce::int64) hostRate);
        const auto expected = amplitude * std::sin (juce::MathConstants<double>::twoPi * 3000.0 * frame / hostRate) / keyScale;
        worst = juce::jmax (worst, std::abs (output.getSample (0, n) - expected));
    }

    EXPECT_LE (20.0 * std::log10 (worst * keyScale / amplitude), -120.0);
}

// Converted and transposed keys crossfading back and forth, across pages and the loop
// point: no block allocates.
TEST_F (PadPlaying, ConvertedAndTransposedKeysPlayWithoutAllocating)
{
    load (0, loopedTone (44100.0, 5 * 44100, 440.0));

    const auto transposed = folder.write ("transposed.wav", loopedTone (48000.0, 4 * 48000, 440.0));
    streams[1] = std::make_shared<PadStream> (transposed, std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (transposed)),
                                              hostRate, 6);
    player.adopt (streams);

    settings.mayWaitForDisk = true;   // every frame read, so that the pages come and go
    playAtFullGain();
    settings.crossfadeSeconds = 0.1f;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < samplesOf (12.0) / blockSize; ++block)
    {
        if (block % 50 == 0)
            requestKey ((block / 50) % 2);

        const testsupport::ScopedAllocationCounter counter;
        process (buffer, midi);
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
    }
}

//==============================================================================
// Every frame of a stream converted page by page, read in any order, is the frame of the
// whole loop converted at once, within float rounding: the head, the pages, and the loop
// point alike.
TEST (ConvertedPadStream, APageConvertedOnItsOwnMatchesTheWholeLoop)
{
    constexpr juce::int64 frames = 200000;   // 48 kHz: 183 750 frames at 44.1 kHz, past the head
    constexpr juce::int64 converted = 183750;

    juce::AudioBuffer<float> file (2, (int) frames);
    for (int channel = 0; channel < 2; ++channel)
        for (int frame = 0; frame < (int) frames; ++frame)
            file.setSample (channel, frame, testsupport::identifyingSample (channel, frame));

    const auto whole = testsupport::convertLoop (file, converted, 0, (int) converted);

    // Made only now: a stream left idle lets go of its reader, and a synthetic one cannot
    // be opened again, however long the whole loop above took to convert.
    PadStream stream (juce::File(), std::make_unique<testsupport::SyntheticReader> (frames), 44100.0);
    ASSERT_EQ (stream.length, converted);
    int wrong = 0;

    // From the middle of a page to the end, then from the start: the reader is sent around.
    for (juce::int64 i = 0; i < stream.length; ++i)
    {
        const auto frame = (i + 150000) % stream.length;
        std::array<float, 2> read {};
        ASSERT_TRUE (stream.waitForFrame (frame, 0.0f, read.data(), testsupport::stuckAfterMs)) << "frame " << frame;

        for (int channel = 0; channel < 2; ++channel)
            if (std::abs (read[(size_t) channel] - whole.getSample (channel, (int) frame)) > 1.0e-5f && wrong++ == 0)
                ADD_FAILURE() << "first wrong frame " << frame << ", channel " << channel;
    }

    EXPECT_EQ (wrong, 0);
}

// A file plays for as long at any rate: its converted loop is rounded to whole frames, so
// the pitch is off by under 0.02 cent for a loop of a second or more.
TEST (ConvertedPadStream, TheConvertedLoopLastsAsLongAsTheFileAtItsPitch)
{
    struct Case { double playbackRate; int semitones; juce::int64 frames; juce::int64 played; };
    const Case cases[] = {
        { 48000.0, 0, 48000, 48000 },       // the file's own rate: its own frames
        { 44100.0, 0, 48000, 44100 },
        { 96000.0, 0, 48017, 96034 },
        { 44100.0, 0, 48001, 44101 },       // 44 100.92 frames: a rounded loop
        { 48000.0, 6, 48000, 33941 },       // up a tritone: shorter, 33 941.13 frames
        { 48000.0, -6, 48000, 67882 },      // down a tritone: longer, 67 882.25 frames
        { 0.0, -1, 48000, 50854 },          // no rate given: the file's own, transposed
    };

    for (const auto& c : cases)
    {
        const PadStream stream (juce::File(), std::make_unique<testsupport::SyntheticReader> (c.frames), c.playbackRate, c.semitones);
        const auto rate = c.playbackRate > 0.0 ? c.playbackRate : 48000.0;
        EXPECT_EQ (stream.sampleRate, rate);
        EXPECT_EQ (stream.length, c.played) << c.playbackRate << " Hz, " << c.semitones << " semitones";

        const auto intended = (double) c.frames * rate / 48000.0 * std::exp2 (-c.semitones / 12.0);
        EXPECT_LT (std::abs (1200.0 * std::log2 ((double) stream.length / intended)), 0.02);
    }
}

//==============================================================================
// A host that changes its rate has the files converted again: the key is silent and shows
// "Loading..." until its stream serves the new rate, then plays at its own pitch.
TEST_F (PadRender, AHostsRateChangeConvertsTheFilesAgainWhileTheKeyWaitsSilently)
{
    load (0, testsupport::sineFile (44100.0));
    playAtFullGain();
    probe.holdLoader();

    constexpr double newRate = 96000.0;
    processor.prepareToPlay (newRate, blockSize);
    EXPECT_EQ (processor.getLoadStatus (0), statustext::loading);

    const auto waiting = render (blockSize);
    EXPECT_EQ (waiting.getMagnitude (0, blockSize), 0.0f);

    probe.runLoaderPass();
    EXPECT_EQ (processor.getLoadStatus (0), statustext::ready);

    render ((int) newRate);   // the new stream adopted, and the key faded in
    ASSERT_NE (probe.stream (0), nullptr);
    EXPECT_EQ (probe.stream (0)->sampleRate, newRate);

    const auto playing = render ((int) newRate / 2);
    EXPECT_NEAR (testsupport::measuredFrequency (playing.getReadPointer (0), playing.getNumSamples(), newRate), 440.0, 0.05);
}
} // namespace
