// The processors the tool drives: linked in, or loaded from a built bundle, and their state.
#include "Processors.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "pads/processor/DrovaneProcessor.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
const char* nameOf (Plugin plugin)
{
    return plugin == Plugin::velloran ? "Velloran" : "Ostrevo";
}

// JUCE 7's LV2 host reads ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 as soon as it is
// made, in that order, and the first copy of a plug-in it meets wins: an installed copy
// would load in place of the bundle given. So it is made while HOME names a folder of
// the tool's own whose .lv2 holds only a link to the given bundle, which then comes
// first. The folder stays until the tool ends, as the host reads the bundle through it.
class BundleFirstHome
{
public:
    explicit BundleFirstHome (const juce::File& bundle)
    {
        // Made at once under a name of its own: processes started side by side must not
        // share one, or the first to end takes the other's bundle link away.
        auto name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("drovane-render-lv2-home.XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (name.data()) == nullptr)
            return;

        const auto& folder = folders().emplace_back (juce::String (name));
        const auto lv2 = folder.getChildFile (".lv2");
        if (! lv2.createDirectory() || ! bundle.createSymbolicLink (lv2.getChildFile (bundle.getFileName()), false))
            return;

        if (const auto* home = std::getenv ("HOME"))
            savedHome = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~BundleFirstHome()
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");
    }

private:
    struct Folders : std::vector<juce::File>
    {
        ~Folders() { for (const auto& folder : *this) folder.deleteRecursively (false); }
    };

    static Folders& folders() { static Folders all; return all; }

    std::optional<std::string> savedHome;
};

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

// The plug-in named name in a VST3 or LV2 bundle. JUCE's LV2 host looks only in its
// default folders unless told where to search, and then lists every plug-in it finds.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, const juce::String& name,
                                                       double sampleRate, int blockSize, juce::String& error)
{
    const auto isLv2 = bundle.hasFileExtension ("lv2");
    juce::AudioPluginFormatManager formats;
    {
        const auto home = isLv2 ? std::make_unique<BundleFirstHome> (bundle) : nullptr;
        formats.addDefaultFormats();
    }

    for (auto* format : formats.getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (format->getName() == "LV2" && isLv2)
        {
            const auto search = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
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
