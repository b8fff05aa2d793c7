#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** A key to play from a time on: "E@8" is key 4 from 8 seconds. */
struct KeyChange
{
    int key = 0;
    double seconds = 0.0;
    juce::String name;   // as the user wrote it ("Db", "fs"): the summary says it back
};

using KeySequence = std::vector<KeyChange>;

/** Parses "C@0 E@8 G@20": keys by name ("C", "F#", "Fs", "Bb", "db": any case, as a pad
    file's name gives them), times in seconds from 0, rising. A missing time means 0 for
    the first key. Returns nothing and sets error otherwise. */
std::optional<KeySequence> parseKeySequence (const juce::String& text, juce::String& error);
