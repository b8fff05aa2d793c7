// installBundles: the built bundles copied into the user's plug-in folders, unless a
// package installed them beside the tool.
#include "Install.h"

#include <filesystem>
#include <iostream>

namespace
{
juce::String formatFolderOf (const juce::File& bundle)
{
    return bundle.hasFileExtension ("vst3") ? "vst3" : "lv2";
}

juce::File userFolderFor (const juce::File& bundle)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return home.getChildFile ("." + formatFolderOf (bundle));
}

// A copy that tells when a write fails (a full disk): the framework's copy of a file
// reports success for a short one.
bool copyBundle (const juce::File& bundle, const juce::File& copy)
{
    std::error_code error;
    std::filesystem::copy (bundle.getFullPathName().toStdString(), copy.getFullPathName().toStdString(),
                           std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
    return ! error;
}

juce::File packagedCopyOf (const juce::File& bundle, const juce::File& tool)
{
    return tool.getParentDirectory().getSiblingFile ("lib").getChildFile (formatFolderOf (bundle)).getChildFile (bundle.getFileName());
}
} // namespace

bool installBundles (const juce::StringArray& bundles, const juce::File& tool, juce::String& error)
{
    bool anyCopied = false;
    for (const auto& path : bundles)
    {
        const juce::File bundle (path);
        if (const auto packaged = packagedCopyOf (bundle, tool); packaged.isDirectory())
        {
            std::cout << bundle.getFileName() << " is installed with the package in "
                      << packaged.getParentDirectory().getFullPathName() << ", where hosts look already\n";
            continue;
        }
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
        if (! folder.createDirectory() || ! copyBundle (bundle, incoming)
            || ! target.deleteRecursively() || ! incoming.moveFileTo (target))
        {
            incoming.deleteRecursively();
            error = "cannot install " + bundle.getFileName() + " into " + folder.getFullPathName();
            return false;
        }
        std::cout << "installed " << target.getFullPathName() << "\n";
        anyCopied = true;
    }
    if (anyCopied)
        std::cout << "A DAW finds them at its next plug-in scan (VST3 in ~/.vst3, LV2 in ~/.lv2).\n";
    return true;
}
