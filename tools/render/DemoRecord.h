#pragma once

#include <juce_core/juce_core.h>

/** What the demo wrote into its folder, kept there beside the files: each one's size and
    modification time, so a later demo replaces its own files and nothing a user put
    there or changed since. */
namespace demo
{
/** The files among files (in folder) that exist but are not as the demo left them,
    named relative to folder. */
juce::StringArray filesNotWrittenByTheDemo (const juce::File& folder, const juce::Array<juce::File>& files);

/** Notes files, as they are now, as the demo's own. False when the note cannot be written. */
bool recordAsWritten (const juce::File& folder, const juce::Array<juce::File>& files);
} // namespace demo
