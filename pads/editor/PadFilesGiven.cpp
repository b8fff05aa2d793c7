// Which of the files a user gives are pad files, and where each goes.
#include "pads/editor/PadFilesGiven.h"

#include "pads/engine/PadFormats.h"

namespace
{
// Audio formats pads are sold or recorded in that Velloran does not read.
constexpr const char* otherAudioExtensions = "m4a;m4b;mp4;aac;alac;wv;opus;oga;spx;wma;ape;caf;w64;rf64;aifc;au;snd;"
                                             "mp2;ac3;dts;tta;mpc;dsf;dff;mka;amr;3gp";

bool isUnsupportedAudio (const juce::File& file)
{
    return file.hasFileExtension (otherAudioExtensions) && ! file.hasFileExtension (drovane::padFileExtensions)
        && ! drovane::isHiddenFile (file);
}
} // namespace

drovane::PlacedFiles placePadFiles (const juce::Array<juce::File>& filesAndFolders)
{
    juce::Array<juce::File> padFiles, unsupported;

    for (const auto& file : filesAndFolders)
    {
        if (file.isDirectory())
        {
            padFiles.addArray (drovane::padFilesIn (file));

            auto others = file.findChildFiles (juce::File::findFiles, false);
            others.removeIf ([] (const juce::File& f) { return ! isUnsupportedAudio (f); });
            others.sort();
            unsupported.addArray (others);
        }
        else if (file.hasFileExtension (drovane::padFileExtensions))
        {
            padFiles.add (file);
        }
        else if (isUnsupportedAudio (file))
        {
            unsupported.add (file);
        }
    }

    // A FIFO named like a pad file would hold up listening, and the loader, until
    // something writes to it.
    juce::Array<juce::File> notFiles;
    for (const auto& file : padFiles)
        if (! drovane::isRegularFile (file))
            notFiles.add (file);
    padFiles.removeValuesIn (notFiles);

    auto placed = drovane::placeFilesByName (padFiles);

    for (const auto& file : unsupported)
        placed.refused.push_back ({ file, drovane::NotPlaced::unsupported, -1, {} });
    for (const auto& file : notFiles)
        placed.refused.push_back ({ file, drovane::NotPlaced::notAFile, -1, {} });

    return placed;
}
