#pragma once

#include "Options.h"

/** Makes what the options ask for: the notes (MIDI file), the pad bed (WAV file),
    mixed with the notes through a SoundFont when one is given; prints the seed, where
    the files went and a summary. False, with error set and nothing written, on failure. */
bool renderFiles (const Options& options, juce::String& error);

/** The demo in folder: twelve pad files of its own, a minute of pads with key changes,
    the notes as a MIDI file and, with the General MIDI SoundFont installed, the two
    mixed. A given seed repeats an earlier demo exactly. */
bool renderDemo (const juce::File& folder, std::optional<std::uint32_t> seed, juce::String& error);
