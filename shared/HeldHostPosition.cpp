// The host's transport position held across blocks without one; audio thread.
#include "shared/HeldHostPosition.h"

namespace drovane
{
namespace
{
// Moves a playing position on by the samples of the block that has just been played.
void moveOn (juce::AudioPlayHead::PositionInfo& position, int numSamples, double sampleRate)
{
    if (! position.getIsPlaying() || numSamples <= 0)
        return;

    if (const auto samples = position.getTimeInSamples())
        position.setTimeInSamples (*samples + numSamples);

    if (sampleRate <= 0.0)
        return;

    const auto seconds = numSamples / sampleRate;
    if (const auto time = position.getTimeInSeconds())
        position.setTimeInSeconds (*time + seconds);
    if (const auto beats = position.getPpqPosition(); beats.hasValue() && position.getBpm().hasValue())
        position.setPpqPosition (*beats + seconds * *position.getBpm() / 60.0);
}
} // namespace

HeldHostPosition::HeldHostPosition (juce::AudioProcessor::WrapperType format) noexcept
    : holdsBetweenChanges (format == juce::AudioProcessor::wrapperType_LV2)
{
}

juce::Optional<HeldHostPosition::Position> HeldHostPosition::next (const juce::AudioPlayHead* host, int numSamples,
                                                                   double sampleRate) noexcept
{
    auto position = host != nullptr ? host->getPosition() : juce::nullopt;

    if (! holdsBetweenChanges)
        return position;

    if (position.hasValue())
        held = position;
    else if (held.hasValue())
        moveOn (*held, samplesOfLastBlock, sampleRate);

    samplesOfLastBlock = numSamples;
    return held;
}
} // namespace drovane
