#include "tests/pads/ConvertedLoop.h"
#include "tests/support/AllocationCounter.h"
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

// Tones across the band (15 kHz, or 0.34 of the lower rate where that is lower, and the top
// of the band: 0.4535 of the lower rate, 20 kHz at 44.1 kHz) keep their level within
// 0.05 dB; beside each, nothing in the spectrum of the whole loop reaches -140 dB, and all
// of it together stays under -145 dB.
TEST_P (LoopResamplerQuality, TonesAcrossTheBandPassAtTheirLevelWithNothingBesideThem)
{
    const auto c = GetParam();

    for (const auto hz : { juce::jmin (15000.0, 0.34 * c.lowerRate()), 0.4535 * c.lowerRate() })
    {
        const LoopedTone tone (c.sourceFrames(), c.fileRate, hz);
        const auto out = convert (tone, 0, (int) convertedFrames);
        const auto spectrum = testsupport::analyseTone (out.data(), out.size(), tone.cycles, amplitude);

        EXPECT_NEAR (spectrum.toneDb, 0.0, 0.05) << hz << " Hz";
        EXPECT_LE (spectrum.worstSpuriousDb, -140.0) << hz << " Hz";
        EXPECT_LE (spectrum.otherPowerDb, -145.0) << hz << " Hz";

        std::cout << "[ figures  ] " << c << ", " << hz << " Hz: tone " << spectrum.toneDb << " dB, worst spurious "
                  << spectrum.worstSpuriousDb << " dB, all else " << spectrum.otherPowerDb << " dB" << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Ratios, LoopResamplerQuality,
                          ::testing::Values (Conversion { 44100.0, 48000.0, 0 }, Conversion { 48000.0, 44100.0, 0 },
                                             Conversion { 96000.0, 48000.0, 0 }, Conversion { 8000.0, 48000.0, 0 },
                                             Conversion { 192000.0, 44100.0, 0 }, Conversion { 22050.0, 48000.0, 0 },
                                             Conversion { 384000.0, 48000.0, 0 }, Conversion { 44100.0, 96000.0, 0 },
                                             Conversion { 44100.0, 48000.0, 1 },
                                             Conversion { 48000.0, 48000.0, 1 }, Conversion { 48000.0, 48000.0, -1 },
                                             Conversion { 48000.0, 48000.0, 6 }, Conversion { 48000.0, 48000.0, -6 }));

// The level of a tone at hz in a 44.1 kHz file converted to 48 kHz, in dB.
double levelAt44100 (double hz)
{
    const Conversion c { 44100.0, 48000.0, 0 };
    const LoopedTone tone (c.sourceFrames(), c.fileRate, hz);
    const auto out = convert (tone, 0, (int) convertedFrames);
    return testsupport::analyseTone (out.data(), out.size(), tone.cycles, amplitude).toneDb;
}

// Where the response of 44.1 kHz to 48 kHz falls to levelDb, to within a hertz.
double frequencyFallenTo (double levelDb)
{
    auto below = 19500.0, above = 22050.0;

    while (above - below > 1.0)
    {
        const auto middle = 0.5 * (below + above);
        (levelAt44100 (middle) >= levelDb ? below : above) = middle;
    }

    return below;
}

// A 44.1 kHz file is flat to 20.5 kHz: within 0.05 dB there, and the response falls by
// 0.1 dB only above it.
TEST (LoopResampler, TheResponseIsFlatToTwentyPointFiveKilohertz)
{
    EXPECT_GE (levelAt44100 (20500.0), -0.05);

    const auto flatTo = frequencyFallenTo (-0.1);
    EXPECT_GE (flatTo, 20500.0);

    std::cout << "[ figures  ] 44.1 kHz to 48 kHz: -0.1 dB at " << flatTo << " Hz, -3 dB at " << frequencyFallenTo (-3.0)
              << " Hz; at 19 kHz " << levelAt44100 (19000.0) << " dB, at 20 kHz " << levelAt44100 (20000.0) << " dB" << std::endl;
}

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
    EXPECT_LE (largestDb, -ResamplingFilter::stopbandDb);

    std::cout << "[ figures  ] " << c << ": " << hz << " Hz left at " << largestDb << " dB" << std::endl;
}

// Only where the output's rate is the lower one: the loop gets shorter.
INSTANTIATE_TEST_SUITE_P (Ratios, LoopResamplerAliasing,
                          ::testing::Values (Conversion { 48000.0, 44100.0, 0 }, Conversion { 96000.0, 48000.0, 0 },
                                             Conversion { 384000.0, 48000.0, 0 }, Conversion { 48000.0, 48000.0, 1 },
                                             Conversion { 48000.0, 48000.0, 6 }));

struct EdgeCase
{
    Conversion conversion;
    double hz;   // in the file
};

std::ostream& operator<< (std::ostream& out, const EdgeCase& e) { return out << e.conversion << ", " << e.hz << " Hz"; }

class LoopResamplerStopbandEdge : public ::testing::TestWithParam<EdgeCase> {};

// Just past the lower rate's Nyquist frequency the filter already removes what it promises:
// the alias of a tone just above it, or the image of a tone just below it, stays under the
// design figure (the tone itself, in the transition band, may pass in part).
TEST_P (LoopResamplerStopbandEdge, AliasesAndImagesJustPastTheEdgeAreAtTheDesignFigure)
{
    const auto [c, hz] = GetParam();
    const LoopedTone tone (c.sourceFrames(), c.fileRate, hz);
    const auto out = convert (tone, 0, (int) convertedFrames);
    const auto spectrum = testsupport::analyseTone (out.data(), out.size(), tone.cycles, amplitude);
    const auto besideDb = spectrum.worstSpuriousDb + spectrum.toneDb;   // in dB of the file's tone

    EXPECT_LE (besideDb, -ResamplingFilter::stopbandDb);

    std::cout << "[ figures  ] " << GetParam() << ": beside the tone " << besideDb << " dB" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Ratios, LoopResamplerStopbandEdge,
                          ::testing::Values (EdgeCase { { 48000.0, 44100.0, 0 }, 22200.0 },     // alias at 21.9 kHz
                                             EdgeCase { { 44100.0, 48000.0, 0 }, 21900.0 },     // image at 22.2 kHz
                                             EdgeCase { { 96000.0, 48000.0, 0 }, 24150.0 },     // alias at 23.85 kHz
                                             EdgeCase { { 48000.0, 48000.0, 1 }, 22800.0 }));  // alias at 22.5 kHz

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

// Streams of one ratio share one table: another converter for files of that rate, of
// another length, allocates nothing for its filter.
TEST (LoopResampler, ConvertersOfOneRatioShareTheirTable)
{
    const LoopResampler first (48000, 44100);
    const testsupport::ScopedAllocationCounter counter;
    const LoopResampler second (96017, 88231);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (second.getTableBytes(), first.getTableBytes());
}
} // namespace
