#pragma once

#include "PluginProcessor.h"
#include "Presets.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

// Reading a saved state without a processor: any layout written so far (versions 0
// to 12) becomes a parameter tree of the current layout plus what lives beside it.
namespace drovanev2
{
struct LoadedState
{
    juce::ValueTree tree;   // ready for replaceState, "run" off
    int program = 3;
    int root = 2;
    std::array<PitchMap, DrovaneV2Processor::numKeys> maps {};
};

/** The XML element inside the framework's binary envelope, or null. Text that is not valid
    UTF-8 is refused before it reaches the XML parser, which can read past the end of it. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** Converts a saved "DrovaneV2" tree of any version; the caller has checked the tag. */
LoadedState convertSavedState (juce::ValueTree tree);
} // namespace drovanev2
