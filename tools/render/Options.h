#pragma once

#include "KeySequence.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** Everything a run of the tool is asked to do, as read from its command line. */
struct Options
{
    // What to make
    juce::File wavFile;                  // the pad bed, mixed with the notes when a SoundFont is given
    juce::File midiFile;                 // the generated notes
    juce::File mixFile;                  // the demo only: the mix beside the plain pad bed
    juce::File demoFolder;               // with no arguments: the demo goes here
    bool install = false;
    bool help = false;

    // Pads
    std::array<juce::File, 12> padFiles;
    KeySequence keys { { 0, 0.0 } };
    double crossfade = 4.0;
    double fade = 3.0;
    double volume = 0.8;
    bool floatSamples = false;

    // Notes
    juce::String preset = "Texture";
    double tempo = 120.0;
    bool sync = false;
    std::optional<std::uint32_t> seed;
    juce::File soundFont;

    // Render
    double lengthSeconds = 30.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::StringArray plugins;           // VST3 or LV2 bundles used instead of the linked-in processors

    bool makesAudio() const { return wavFile != juce::File(); }
    bool makesNotes() const { return midiFile != juce::File() || soundFont != juce::File(); }
};

/** Reads the command line (without the program name). Returns nothing and sets error
    for anything it cannot use: unknown options, bad numbers, unknown keys, missing or
    unreadable files, outputs in folders that do not exist. */
std::optional<Options> parseOptions (const juce::StringArray& arguments, juce::String& error);

juce::String helpText();
