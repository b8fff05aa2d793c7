#include "tests/pads/ConvertedLoop.h"
#include "tests/support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr juce::int64 convertedFrames = 65536;   // a power of two: the spectrum is read over one whole loop
constexpr double amplitude = 0.5;

// A loop played at another rate, transposed or not. The converted loop is always
// convertedFrames long, and the source as long as that makes it for the ratio.
struct Conversion
{
    double fileRate;
    double hostRate;
    int semitones;

    // The source's frames per converted frame.
    double step() const { return std::exp2 (semitones / 12.0) * fileRate / hostRate; }
    juce::int64 sourceFrames() const { return std::llround ((double) convertedFrames * step()); }

    // The lower of the two rates, in the file's own terms.
    double lowerRate() const { return juce::jmin (fileRate, fileRate / step()); }
};

std::ostream& operator<< (std::ostream& out, const Conversion& c)
{
    return out << c.fileRate << " Hz at " << c.hostRate << " Hz, " << c.semitones << " semitones";
}

// A sine of a whole number of cycles over the source loop, as close to hz as that allows;
// the right channel is the left inverted.
struct LoopedTone
{
    LoopedTone (juce::int64 frames, double fileRate, double hz)
        : cycles ((size_t) std::llround (hz / fileRate * (double) frames)), loop (2, (int) frames)
    {
        for (int i = 0; i < loop.getNumSamples(); ++i)
        {
            const auto value = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * (double) cycles * i / (double) frames));
            loop.setSample (0, i, value);
            loop.setSample (1, i, -value);
        }
    }

    size_t cycles;
    juce::AudioBuffer<float> loop;
};

// The left channel of frames start .. start + count - 1 of the tone converted.
std::vector<float> convert (const LoopedTone& tone, juce::int64 start, int count)
{
    const auto converted = testsupport::convertLoop (tone.loop, convertedFrames, start, count);

    for (int i = 0; i < count; ++i)
        EXPECT_EQ (converted.getSample (1, i), -converted.getSample (0, i)) << "the channels are converted alike, at frame " << i;

    return { converted.getReadPointer (0), converted.getReadPointer (0) + count };
}

class LoopResamplerQuality : public ::testing::TestWithParam<Conversion> {};

// A tone at 15 kHz, or at 0.34 of the lower rate where that is lower, keeps its level and
// gains no image or alias above -120 dB anywhere in the spectrum of the whole loop.
TEST_P (LoopResamplerQuality, ATonePassesAtItsLevelWithNothingBesideIt)
{
    const auto c = GetParam();
    const LoopedTone tone (c.sourceFrames(), c.fileRate, juce::jmin (15000.0, 0.34 * c.lowerRate()));

    const auto out = convert (tone, 0, (int) convertedFrames);
    const auto spectrum = testsupport::analyseTone (out.data(), out.size(), tone.cycles, amplitude);

    EXPECT_NEAR (spectrum.toneDb, 0.0, 0.1);
    EXPECT_LE (spectrum.worstSpuriousDb, -120.0);

    std::cout << "[ figures  ] " << c << ": tone " << spectrum.toneDb << " dB, worst spurious "
              << spectrum.worstSpuriousDb << " dB" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Ratios, LoopResamplerQuality,
                          ::testing::Values (Conversion { 44100.0, 48000.0, 0 }, Conversion { 48000.0, 44100.0, 0 },
                                             Conversion { 96000.0, 48000.0, 0 }, Conversion { 8000.0, 48000.0, 0 },
                                             Conversion { 384000.0, 48000.0, 0 }, Conversion { 44100.0, 96000.0, 0 },
                                             Conversion { 48000.0, 48000.0, 1 }, Conversion { 48000.0, 48000.0, -1 },
                                             Conversion { 48000.0, 48000.0, 6 }, Conversion { 48000.0, 48000.0, -6 }));

class LoopResamplerAliasing : public ::testing::TestWithParam<Conversion> {};

// Content above the output's Nyquist frequency does not fold back into it.
TEST_P (LoopResamplerAliasing, ContentAboveTheOutputsNyquistFrequencyIsRemoved)
{
    const auto c = GetParam();
    const auto outputNyquist = 0.5 * c.fileRate / c.step();   // in the file's own terms
    // Between the two Nyquist frequencies: at 30 kHz for a 96 kHz file at 48 kHz.
    const auto hz = juce::jmin (1.25 * outputNyquist, 0.5 * (outputNyquist + 0.5 * c.fileRate));
    const LoopedTone tone (c.sourceFrames(), c.fileRate, hz);

    const auto out = convert (tone, 0, (int) convertedFrames);
    const auto largestDb = testsupport::analyseTone (out.data(), out.size(), 0, amplitude).largestDb;
    EXPECT_LE (largestDb, -120.0);

    std::cout << "[ figures  ] " << c << ": " << hz << " Hz left at " << largestDb << " dB" << std::endl;
}

// Only where the output's rate is the lower one: the loop gets shorter.
INSTANTIATE_TEST_SUITE_P (Ratios, LoopResamplerAliasing,
                          ::testing::Values (Conversion { 48000.0, 44100.0, 0 }, Conversion { 96000.0, 48000.0, 0 },
                                             Conversion { 384000.0, 48000.0, 0 }, Conversion { 48000.0, 48000.0, 1 },
                                             Conversion { 48000.0, 48000.0, 6 }));

// Whichever run converts a frame, the frame is the same: runs from anywhere in the loop,
// across its end, and the whole loop at once agree to within float rounding (the sums
// may be taken in another order where the source lies otherwise in memory).
TEST (LoopResampler, AFrameDoesNotDependOnWhereConversionStarted)
{
    const Conversion c { 44100.0, 48000.0, 0 };
    const LoopedTone tone (c.sourceFrames(), c.fileRate, 1234.5);
    const auto whole = convert (tone, 0, (int) convertedFrames);

    for (const juce::int64 start : { (juce::int64) 0, (juce::int64) 31013, convertedFrames - 700 })
    {
        const auto run = convert (tone, start, 1000);

        for (juce::int64 i = 0; i < (juce::int64) run.size(); ++i)
            ASSERT_NEAR (run[(size_t) i], whole[(size_t) ((start + i) % convertedFrames)], 1.0e-6f) << "frame " << start + i;
    }
}
} // namespace
