// The processors the tool drives: linked in, or loaded from a built bundle, and their state.
#include "Processors.h"
#include "Lv2Home.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "pads/processor/DrovaneProcessor.h"

#include <climits>
#include <cstdlib>
#include <iostream>

namespace
{
const char* nameOf (Plugin plugin)
{
    return plugin == Plugin::velloran ? "Velloran" : "Ostrevo";
}

// Whether this process has mapped a binary from inside the bundle: what a host loaded
// from there, and not from another copy of the same plug-in.
bool runsCodeFrom (const juce::File& bundle)
{
    // The maps name files by their real paths.
    char resolved[PATH_MAX];
    if (realpath (bundle.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return false;
    const auto prefix = juce::String (resolved) + "/";

    juce::StringArray maps;
    maps.addLines (juce::File ("/proc/self/maps").loadFileAsString());
    for (const auto& line : maps)
        if (line.fromFirstOccurrenceOf ("/", true, false).startsWith (prefix))
            return true;
    return false;
}

// The plug-in named name in a VST3 or LV2 bundle. JUCE's LV2 host has read the given
// bundle through the private home on being made: asked to search no further folders, it
// lists every plug-in it found. (Searching the bundle's folder would read it a second time.)
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, const juce::String& name,
                                                       double sampleRate, int blockSize, juce::String& error)
{
    const auto isLv2 = bundle.hasFileExtension ("lv2");
    juce::AudioPluginFormatManager formats;
    if (isLv2)
    {
        const Lv2Home home (bundle);
        LilvDuplicateWarnings warnings;
        formats.addDefaultFormats();
        if (const auto otherCopies = warnings.finish (home); ! otherCopies.isEmpty())
            std::cout << name << ": loaded from " << bundle.getFullPathName() << " (not from "
                      << otherCopies.joinIntoString (", ") << ")\n";
    }
    else
        formats.addDefaultFormats();

    for (auto* format : formats.getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (format->getName() == "LV2" && isLv2)
        {
            const auto search = format->searchPathsForPlugins (juce::FileSearchPath(), false, false);
            for (const auto& id : search)
                format->findAllTypesForFile (found, id);
        }
        else if (format->getName() == "VST3" && bundle.hasFileExtension ("vst3"))
            format->findAllTypesForFile (found, bundle.getFullPathName());

        for (const auto* description : found)
        {
            if (description->name != name)
                continue;

            auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);

            // A newer version installed elsewhere still replaces the given one in that host.
            if (instance != nullptr && isLv2 && ! runsCodeFrom (bundle))
            {
                error = "another copy of " + name + " installed where LV2 hosts look (a newer version) loads instead of "
                      + bundle.getFullPathName() + ": remove that one";
                return nullptr;
            }
            return instance;
        }
    }
    error = "no VST3 or LV2 plug-in named " + name + " in " + bundle.getFullPathName();
    return nullptr;
}
} // namespace

juce::String bundleFor (Plugin plugin, const juce::StringArray& bundles)
{
    for (const auto& path : bundles)
        if (juce::File (path).getFileNameWithoutExtension().equalsIgnoreCase (nameOf (plugin)))
            return path;
    return {};
}

std::unique_ptr<juce::AudioProcessor> makeProcessor (Plugin plugin, const juce::StringArray& bundles,
                                                     double sampleRate, int blockSize, juce::String& error)
{
    if (const auto bundle = bundleFor (plugin, bundles); bundle.isNotEmpty())
    {
        auto instance = loadBundle (bundle, nameOf (plugin), sampleRate, blockSize, error);
        if (instance == nullptr && error.isEmpty())
            error = "cannot load " + bundle;
        return instance;
    }

    if (plugin == Plugin::velloran)
        return std::make_unique<DrovaneProcessor>();
    return std::make_unique<DrovaneV2Processor>();
}

void restorePluginState (juce::AudioProcessor& processor, const juce::MemoryBlock& pluginState)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor);
    if (instance == nullptr)
    {
        processor.setStateInformation (pluginState.getData(), (int) pluginState.getSize());
        return;
    }

    juce::MemoryBlock wrapped;
    if (instance->getPluginDescription().pluginFormatName == "VST3")
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    }
    else
    {
        // The preset the host saves now, with the plug-in's own text replaced.
        instance->getStateInformation (wrapped);
        auto preset = wrapped.toString();
        const auto start = preset.indexOf (":StateString> \"") + 15;
        const auto end = preset.indexOfChar (start, '"');
        if (start < 15 || end < 0)
            return;
        preset = preset.replaceSection (start, end - start, pluginState.toBase64Encoding());
        wrapped.replaceAll (preset.toRawUTF8(), preset.getNumBytesAsUTF8());
    }
    instance->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

bool isLinkedIn (const juce::AudioProcessor& processor)
{
    return dynamic_cast<const juce::AudioPluginInstance*> (&processor) == nullptr;
}
