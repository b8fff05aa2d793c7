#pragma once

#include <juce_core/juce_core.h>

/** --detect-keys: for each file a tab-separated line on stdout (the file as given, the key
    its name gives or "-", the key heard in it or "unsure", the confidence from 0 to 1, the
    tuning offset from A440 in cents), and for each file that cannot be read a line with
    the reason on stderr. False, with a count in error, when any file could not be read. */
bool detectKeys (const juce::StringArray& paths, juce::String& error);
