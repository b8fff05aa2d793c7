// PadPlayer driven on its own: the crossfade's gains, sample by sample within whole blocks.
#include "pads/engine/PadPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double hostRate = 48000.0;
constexpr float keyScale = 3.4641016f;

/** The same value on every frame of each channel: the output shows the gains alone. */
class ConstantReader : public juce::AudioFormatReader
{
public:
    ConstantReader (float leftValue, float rightValue)
        : juce::AudioFormatReader (nullptr, "Constant"), values { leftValue, rightValue }
    {
        sampleRate = hostRate;
        bitsPerSample = 32;
        lengthInSamples = 48000;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destinations, int numDestinations, int offset, juce::int64, int count) override
    {
        for (int channel = 0; channel < juce::jmin (numDestinations, 2); ++channel)
            if (auto* destination = reinterpret_cast<float*> (destinations[channel]))
                std::fill (destination + offset, destination + offset + count, values[(size_t) channel]);

        return true;
    }

private:
    std::array<float, 2> values;
};
} // namespace

// Key 0 sounds on the left only, key 1 on the right only, so each output channel is
// one key's gain over √12. The curve is traced a stretch at a time; every sample of it
// must lie on the exact equal-power curve, whatever the block and stretch boundaries.
TEST (PadPlayerCrossfade, EverySampleLiesOnTheExactEqualPowerCurve)
{
    PadPlayer::Streams streams;
    streams[0] = std::make_shared<PadStream> (juce::File(), std::make_unique<ConstantReader> (1.0f, 0.0f));
    streams[1] = std::make_shared<PadStream> (juce::File(), std::make_unique<ConstantReader> (0.0f, 1.0f));

    PadPlayer player;
    player.prepare (hostRate, 1.0f);
    player.adopt (streams);

    // Master and key 0 fully open from the first sample.
    PadPlayer::BlockSettings settings;
    settings.playing = true;
    settings.volume = 1.0f;
    settings.fadeSeconds = 0.0f;
    settings.crossfadeSeconds = 0.0f;
    settings.requestedKey = 0;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    player.process (buffer, midi, settings);

    constexpr int length = 4800;   // "crossfade" 0.1 s
    settings.crossfadeSeconds = 0.1f;
    settings.requestedKey = 1;

    int step = 0;
    for (const auto blockSize : { 512, 333, 1024, 7, 4000 })
    {
        buffer.setSize (2, blockSize, false, false, true);
        player.process (buffer, midi, settings);
        settings.requestedKey = -1;

        for (int n = 0; n < blockSize; ++n)
        {
            ++step;
            const auto t = juce::jmin ((double) step / length, 1.0);
            const auto angle = (3.0 - 2.0 * t) * t * t * juce::MathConstants<double>::halfPi;

            ASSERT_NEAR (buffer.getSample (0, n) * keyScale, std::cos (angle), 4.0e-7) << "step " << step;
            ASSERT_NEAR (buffer.getSample (1, n) * keyScale, std::sin (angle), 4.0e-7) << "step " << step;
        }
    }

    EXPECT_EQ (buffer.getSample (0, 3999), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 3999), 1.0f / keyScale);
}
