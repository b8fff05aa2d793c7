#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// A host transport that a test moves by hand: tempo, play state and time in samples,
// or no position at all.
namespace testsupport
{
class FakePlayHead : public juce::AudioPlayHead
{
public:
    FakePlayHead()
    {
        info.setBpm (120.0);
        info.setIsPlaying (false);
        info.setTimeInSamples (std::int64_t { 0 });
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        return info;
    }

    void play (std::int64_t timeInSamples)
    {
        info.setIsPlaying (true);
        info.setTimeInSamples (timeInSamples);
    }

    void stop() { info.setIsPlaying (false); }

    /** Moves the time on by one block, as a host does while it plays. */
    void advance (int numSamples)
    {
        if (const auto time = info.getTimeInSamples(); info.getIsPlaying() && time.hasValue())
            info.setTimeInSamples (*time + numSamples);
    }

    PositionInfo info;
    bool hasPosition = true;
};
} // namespace testsupport
