#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace drovane
{
/** The host's transport position for each block; audio thread, no allocation.
    A host that sends its position only when the transport changes (an LV2 host sends
    time:Position on a change and expects the plug-in to count the frames it plays) leaves
    later blocks without one: for such a host the last position it sent goes on, moved on
    by the samples played since, until it sends another. Elsewhere a block without a
    position has none: a host with no transport plays nothing in Transport mode, rather
    than one that once said "playing" going on for ever. */
class HeldHostPosition
{
public:
    using Position = juce::AudioPlayHead::PositionInfo;

    /** Holds positions between blocks for the formats whose hosts send them on change only. */
    explicit HeldHostPosition (juce::AudioProcessor::WrapperType format) noexcept;

    /** The position for a block of numSamples about to be processed. */
    juce::Optional<Position> next (const juce::AudioPlayHead* host, int numSamples, double sampleRate) noexcept;

private:
    const bool holdsBetweenChanges;
    juce::Optional<Position> held;
    int samplesOfLastBlock = 0;
};
} // namespace drovane
