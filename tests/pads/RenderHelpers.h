#pragma once

#include "tests/support/TestAudioFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace testsupport
{
/** A sine of the given frequency at the given file rate, rounded to 16-bit steps so
    that 16-bit and float files hold exactly the same values. */
inline SampleFunction quantisedSine (double frequency, double fileRate, double amplitude = 0.5)
{
    return [=] (int, juce::int64 frame)
    {
        const auto value = amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) frame / fileRate);
        return (float) (std::round (value * 32767.0) / 32768.0);
    };
}

/** Frequency of a sine from its rising zero crossings, located between samples. */
inline double measuredFrequency (const float* samples, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto at = (double) (i - 1) + (double) samples[i - 1] / (double) (samples[i - 1] - samples[i]);
            first = crossings == 0 ? at : first;
            last = at;
            ++crossings;
        }
    }

    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

/** A second (or the given length) of quantised 440 Hz at the given file rate. */
inline TestAudio sineFile (double fileRate, double seconds = 1.0)
{
    TestAudio audio;
    audio.sampleRate = fileRate;
    audio.frames = (juce::int64) std::lround (fileRate * seconds);
    audio.sample = quantisedSine (440.0, fileRate);
    return audio;
}

} // namespace testsupport

/** A fixture that renders through its own block, in host-sized blocks at the host rate. */
class BlockRenderingTest : public ::testing::Test
{
protected:
    static constexpr double hostRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr float keyScale = 3.4641016f;   // √12: twelve full keys stay within full scale

    virtual void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    /** Renders numSamples in host-sized blocks and returns them in one buffer. */
    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> output (channels, numSamples);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto count = juce::jmin (blockSize, numSamples - done);
            block.setSize (channels, count, false, false, true);
            process (block, midi);

            for (int channel = 0; channel < channels; ++channel)
                output.copyFrom (channel, done, block, channel, 0, count);
        }

        return output;
    }

    int samplesOf (double seconds) const { return (int) std::lround (seconds * hostRate); }
};
