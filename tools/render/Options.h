#pragma once

#include "KeySequence.h"
#include "pads/engine/KeyFill.h"
#include "pads/processor/PadParameters.h"
#include "shared/KeyFromFileName.h"
#include "shared/KeyNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** A file per key, C to B; an empty File where a key has none. */
using PadFiles = std::array<juce::File, drovane::numKeys>;

/** A number from a plug-in's parameter table as the decimal it was written as: 0.1f
    is not 0.1, and "--fade 0.1" must not fall below the range. */
inline double asWritten (float value)
{
    return juce::String ((double) value, 6).getDoubleValue();
}

/** The tool's renders are stereo. */
constexpr int renderChannels = 2;

/** A file in a pad folder placed on no key, with what listening said of it (empty where
    it did not listen). */
struct SkippedPadFile
{
    drovane::PlacedFiles::Refused refused;
    juce::String notHeard;
};

/** Everything a run of the tool is asked to do, as read from its command line. */
struct Options
{
    // What to make
    juce::File wavFile;                  // the pad bed, mixed with the notes when a SoundFont is given
    juce::File midiFile;                 // the generated notes
    juce::File mixFile;                  // the demo only: the mix beside the plain pad bed
    juce::File demoFolder;               // with no arguments: the demo goes here
    juce::StringArray detectKeyFiles;    // files to listen to, as given: nothing is rendered
    bool install = false;
    bool help = false;
    bool version = false;

    // Pads
    PadFiles padFiles;
    std::array<juce::String, drovane::numKeys> padAssignments;   // each key's --pad KEY=FILE as written
    std::vector<SkippedPadFile> skippedPadFiles;   // audio files in a pad folder placed on no key, or of
                                                   // formats Velloran does not read
    juce::StringArray padFilesHeard;               // for the summary: files placed by listening, and
                                                   // files whose sound is in another key than their name's
    KeySequence keys { { 0, 0.0, "C" } };
    double crossfade = asWritten (padparameters::crossfade.defaultValue);
    double fade = asWritten (padparameters::fade.defaultValue);
    double volume = asWritten (padparameters::volume.defaultValue);
    double gainDecibels = 0.0;           // on the pad bed, after Velloran
    bool floatSamples = false;
    bool allowMissing = false;           // a key without a file keeps the key before it sounding
    bool fillKeys = false;               // a key without a file plays the nearest one's, transposed

    // Notes
    juce::String preset = "Texture";
    double tempo = 120.0;
    bool sync = false;
    std::optional<std::uint32_t> seed;
    juce::File soundFont;
    double notesGainDecibels = -6.0;     // on the SoundFont's notes: about 9 dB under the demo's pads

    // Render
    double lengthSeconds = 30.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::StringArray plugins;           // VST3 or LV2 bundles used instead of the linked-in processors

    bool makesAudio() const { return wavFile != juce::File(); }
    bool makesNotes() const { return midiFile != juce::File() || soundFont != juce::File(); }
    juce::int64 numFrames() const { return std::llround (lengthSeconds * sampleRate); }
};

/** Which keys have a file given. */
std::array<bool, drovane::numKeys> keysWithFiles (const Options& options);

/** Where each key without a file is filled from with --fill, as Velloran fills it once
    every given file has loaded; nothing anywhere without --fill. */
keyfill::Sources fillSources (const Options& options);

/** Reads the command line (without the program name). Returns nothing and sets error
    for anything it cannot use: unknown options, missing values, bad numbers, unknown
    keys or presets, missing or unreadable input files, options that do not go together.
    The outputs are checked when the render starts (checkOutputs). */
std::optional<Options> parseOptions (const juce::StringArray& arguments, juce::String& error);

/** Ostrevo's presets, as a list for messages: "Drone, Drone Low, ...". */
juce::String presetList();

/** A pad folder's skipped file for the user: skipped "G.m4a" (not a format Velloran reads). */
juce::String describeSkippedPadFile (const SkippedPadFile& file);

/** The skipped files of a run, a line each: the first few, then a line counting the rest. */
juce::StringArray skippedPadFileLines (const Options& options);

juce::String helpText();
juce::String versionText();
