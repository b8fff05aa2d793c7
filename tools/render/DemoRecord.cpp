// The demo's note of the files it wrote, one line each: path in the folder, inode, size
// and modification time to the nanosecond.
#include "DemoRecord.h"

#include <sys/stat.h>

namespace demo
{
namespace
{
// Kept inside the demo's folder beside the files it lists.
constexpr const char* recordName = ".drovane-demo-files";

juce::String describe (const juce::File& folder, const juce::File& file)
{
    struct stat node {};
    ::stat (file.getFullPathName().toRawUTF8(), &node);
    // One tab-separated line per file: relative path, inode, size, then seconds and nanoseconds,
    // the latter padded to nine digits (5 ns gives ".000000005"), so a file as it was left gives
    // the same string again.
    return file.getRelativePathFrom (folder) + "\t" + juce::String ((juce::uint64) node.st_ino) + "\t"
         + juce::String ((juce::int64) node.st_size) + "\t" + juce::String ((juce::int64) node.st_mtim.tv_sec) + "."
         + juce::String ((juce::int64) node.st_mtim.tv_nsec).paddedLeft ('0', 9);
}

juce::StringArray readRecord (const juce::File& folder)
{
    // A folder without a record gives no recorded lines, so every existing file counts as not the
    // demo's.
    return juce::StringArray::fromLines (folder.getChildFile (recordName).loadFileAsString());
}
} // namespace

juce::StringArray filesNotWrittenByTheDemo (const juce::File& folder, const juce::Array<juce::File>& files)
{
    const auto record = readRecord (folder);
    juce::StringArray foreign;
    // A file counts as the demo's only when its current line equals a recorded one exactly; a new
    // inode, size or time makes it foreign, and absent files are never listed.
    for (const auto& file : files)
        if (file.exists() && ! record.contains (describe (folder, file)))
            foreign.add (file.getRelativePathFrom (folder));
    return foreign;
}

bool recordAsWritten (const juce::File& folder, const juce::Array<juce::File>& files)
{
    juce::StringArray record;
    for (const auto& file : files)
        if (file.existsAsFile())
            record.add (describe (folder, file));
    // Rewrites the whole record, dropping earlier entries, with a line for each listed file that
    // exists as a file.
    return folder.getChildFile (recordName).replaceWithText (record.joinIntoString ("\n") + "\n");
}
} // namespace demo
