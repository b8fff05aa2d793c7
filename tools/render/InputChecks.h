#pragma once

#include <juce_core/juce_core.h>

/** Why the tool cannot read a file or folder it is given, said so that the user knows
    what to do next. */
namespace input
{
/** Empty when file can be opened and read as a file; else why not: "does not exist",
    "is a folder, not a file", "is a link to nothing", "is a loop of symbolic links",
    "cannot be read: permission denied" ... */
juce::String whyNotReadableFile (const juce::File& file);

/** The same for a folder whose files are listed ("is a file, not a folder" ...). */
juce::String whyNotReadableFolder (const juce::File& folder);
} // namespace input
