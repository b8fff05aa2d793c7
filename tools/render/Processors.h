#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The two plug-ins the tool drives. */
enum class Plugin { velloran, ostrevo };

/** The bundle among bundles that holds the plug-in (by its file name, "Velloran.lv2",
    "Ostrevo.vst3"), or an empty string. */
juce::String bundleFor (Plugin plugin, const juce::StringArray& bundles);

/** The plug-in's processor: a built VST3 or LV2 bundle of it from bundles when one is
    given (loaded through the framework's hosting classes), else the processor linked
    into this tool. Nothing and an error when a given bundle does not load. */
std::unique_ptr<juce::AudioProcessor> makeProcessor (Plugin plugin, const juce::StringArray& bundles,
                                                     double sampleRate, int blockSize, juce::String& error);

/** Gives the plug-in its own saved state, the bytes its getStateInformation writes. A
    loaded bundle gets them inside the wrapper that JUCE's host of its format keeps
    around them: XML with the bytes as "IComponent" for VST3, a Turtle preset for LV2. */
void restorePluginState (juce::AudioProcessor& processor, const juce::MemoryBlock& pluginState);

/** True for the processor linked into the tool, false for a loaded bundle. */
bool isLinkedIn (const juce::AudioProcessor& processor);
