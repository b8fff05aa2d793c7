#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** A key to play from a time on: "E@8" is key 4 from 8 seconds. */
struct KeyChange
{
    int key = 0;
    double seconds = 0.0;
};

using KeySequence = std::vector<KeyChange>;

/** The key index of a name such as "C", "F#", "Fs", "Bb" or "db" (any case, sharps or
    flats), or nothing for a name that is not a key. */
std::optional<int> keyFromName (const juce::String& name);

/** Parses "C@0 E@8 G@20": keys by name, times in seconds from 0, rising. A missing
    time means 0 for the first key. Returns nothing and sets error otherwise. */
std::optional<KeySequence> parseKeySequence (const juce::String& text, juce::String& error);
