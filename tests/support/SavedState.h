#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saving and loading a processor's state as a host does, through the byte block.
namespace testsupport
{
inline juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void load (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace testsupport
