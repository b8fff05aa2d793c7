#include "Processors.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "pads/processor/DrovaneProcessor.h"

namespace
{
const char* nameOf (Plugin plugin)
{
    return plugin == Plugin::velloran ? "Velloran" : "Ostrevo";
}

// The plug-in named name in a VST3 or LV2 bundle. JUCE's LV2 host looks only in its
// default folders unless told where to search, and then lists every plug-in it finds.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, const juce::String& name,
                                                       double sampleRate, int blockSize, juce::String& error)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    for (auto* format : formats.getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (format->getName() == "LV2" && bundle.hasFileExtension ("lv2"))
        {
            // That host reads its default folders first, and the first copy of a plug-in wins.
            const auto defaults = format->getDefaultLocationsToSearch();
            for (int i = 0; i < defaults.getNumPaths(); ++i)
                if (const auto copy = defaults[i].getChildFile (bundle.getFileName()); copy.isDirectory() && copy != bundle)
                {
                    error = "the installed " + copy.getFullPathName() + " would load instead of " + bundle.getFullPathName()
                          + ": give that one, or remove it";
                    return nullptr;
                }
            const auto search = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            for (const auto& id : search)
                format->findAllTypesForFile (found, id);
        }
        else if (format->getName() == "VST3" && bundle.hasFileExtension ("vst3"))
            format->findAllTypesForFile (found, bundle.getFullPathName());

        for (const auto* description : found)
            if (description->name == name)
                return formats.createPluginInstance (*description, sampleRate, blockSize, error);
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
