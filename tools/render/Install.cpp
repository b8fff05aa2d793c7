// installBundles: the built bundles copied into the user's plug-in folders.
#include "Install.h"

#include <iostream>

namespace
{
juce::File userFolderFor (const juce::File& bundle)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return home.getChildFile (bundle.hasFileExtension ("vst3") ? ".vst3" : ".lv2");
}
} // namespace

bool installBundles (const juce::StringArray& bundles, juce::String& error)
{
    for (const auto& path : bundles)
    {
        const juce::File bundle (path);
        if (! bundle.isDirectory())
        {
            error = "the bundle " + path + " has not been built";
            return false;
        }
        const auto folder = userFolderFor (bundle);
        const auto target = folder.getChildFile (bundle.getFileName());
        // Copy beside the old bundle first, then swap, so a failed copy leaves the old one.
        const auto incoming = folder.getChildFile ("." + bundle.getFileName() + ".incoming");
        incoming.deleteRecursively();
        if (! folder.createDirectory() || ! bundle.copyDirectoryTo (incoming)
            || ! target.deleteRecursively() || ! incoming.moveFileTo (target))
        {
            incoming.deleteRecursively();
            error = "cannot install " + bundle.getFileName() + " into " + folder.getFullPathName();
            return false;
        }
        std::cout << "installed " << target.getFullPathName() << "\n";
    }
    std::cout << "A DAW finds them at its next plug-in scan (VST3 in ~/.vst3, LV2 in ~/.lv2).\n";
    return true;
}
