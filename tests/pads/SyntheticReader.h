#pragma once

#include "tests/support/TestAudioFiles.h"

#include <array>
#include <limits>

namespace testsupport
{
/** Serves identifyingSample frames from memory, optionally failing every read that
    reaches a given frame: no disk, so a test can make decoding fail at will or let a
    reader thread refill pages as fast as it can. */
class SyntheticReader : public juce::AudioFormatReader
{
public:
    explicit SyntheticReader (juce::int64 frames, juce::int64 failFrom = std::numeric_limits<juce::int64>::max())
        : juce::AudioFormatReader (nullptr, "Synthetic"), firstFailingFrame (failFrom)
    {
        sampleRate = 48000.0;
        bitsPerSample = 32;
        lengthInSamples = frames;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* destinations, int numDestinations, int offset, juce::int64 start, int count) override
    {
        if (start + count > firstFailingFrame)
            return false;

        for (int channel = 0; channel < numDestinations; ++channel)
            if (auto* destination = reinterpret_cast<float*> (destinations[channel]))
                for (int i = 0; i < count; ++i)
                    destination[offset + i] = identifyingSample (channel, start + i);

        return true;
    }

private:
    juce::int64 firstFailingFrame;
};

/** The stereo frame a stream should deliver between frames a and b of identifyingSample. */
inline std::array<float, 2> identifyingFrameBetween (juce::int64 a, juce::int64 b, float fraction)
{
    std::array<float, 2> frame {};

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto first = identifyingSample (channel, a);
        frame[(size_t) channel] = first + (identifyingSample (channel, b) - first) * fraction;
    }

    return frame;
}
} // namespace testsupport
