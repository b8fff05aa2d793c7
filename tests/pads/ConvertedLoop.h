#pragma once

#include "pads/engine/LoopResampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{
/** Frames start .. start + count - 1 of a loop (one or two channels) converted to
    convertedLength frames, reading the loop around its end as a stream reads its file. */
inline juce::AudioBuffer<float> convertLoop (const juce::AudioBuffer<float>& loop, juce::int64 convertedLength,
                                             juce::int64 start, int count)
{
    const auto frames = (juce::int64) loop.getNumSamples();
    const LoopResampler resampler (frames, convertedLength);
    const auto span = resampler.sourceFor (start, count);

    juce::AudioBuffer<float> source (2, (int) span.count);
    for (int channel = 0; channel < 2; ++channel)
        for (juce::int64 i = 0; i < span.count; ++i)
            source.setSample (channel, (int) i, loop.getSample (juce::jmin (channel, loop.getNumChannels() - 1),
                                                                (int) (((span.first + i) % frames + frames) % frames)));

    juce::AudioBuffer<float> converted (2, count);
    resampler.convert (source.getArrayOfReadPointers(), start, count, converted.getWritePointer (0), converted.getWritePointer (1));
    return converted;
}
} // namespace testsupport
