#include "Options.h"
#include "Processors.h"
#include "shared/KeyNames.h"

namespace
{
// One row per numeric option: its name, where it goes, its allowed range.
struct NumberOption
{
    const char* name;
    double Options::* field;
    double low, high;
};

constexpr NumberOption numberOptions[] {
    { "--crossfade", &Options::crossfade, 0.5, 15.0 },
    { "--fade", &Options::fade, 0.1, 15.0 },
    { "--volume", &Options::volume, 0.0, 1.0 },
    { "--tempo", &Options::tempo, 20.0, 300.0 },
    { "--length", &Options::lengthSeconds, 0.1, 4.0 * 3600.0 },
    { "--rate", &Options::sampleRate, 8000.0, 384000.0 },
};

// The options other than numbers that take a value.
const juce::StringArray valueOptions { "--wav", "-o", "--midi", "--demo", "--soundfont", "--preset", "--plugin",
                                       "--pads", "--pad", "--keys", "--seed", "--block" };

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-")
        || trimmed.lastIndexOfChar ('-') > 0 || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

bool checkReadable (const juce::File& file, const juce::String& what, juce::String& error)
{
    if (! file.existsAsFile())
        error = what + " " + file.getFullPathName() + " does not exist or is not a file";
    else if (! file.hasReadAccess())
        error = what + " " + file.getFullPathName() + " cannot be read";
    return error.isEmpty();
}

bool checkWritable (const juce::File& file, juce::String& error)
{
    const auto folder = file.getParentDirectory();
    if (file.isDirectory())
        error = file.getFullPathName() + " is a folder, not a file to write";
    else if (! folder.isDirectory())
        error = "cannot write " + file.getFullPathName() + ": the folder " + folder.getFullPathName() + " does not exist";
    else if (! folder.hasWriteAccess())
        error = "cannot write " + file.getFullPathName() + ": the folder is not writable";
    return error.isEmpty();
}

// Files named by key in a folder: "C.wav", "F#.flac", "Bb.aiff", "Eb.mp3" (sharps may be
// written with "s": "Fs.wav"). A key without a file stays silent.
bool readPadFolder (const juce::File& folder, Options& options, juce::String& error)
{
    if (! folder.isDirectory())
    {
        error = "pad folder " + folder.getFullPathName() + " does not exist";
        return false;
    }
    int found = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        if (! file.hasFileExtension ("wav;aif;aiff;flac;mp3"))
            continue;
        if (const auto key = keyFromName (file.getFileNameWithoutExtension()))
        {
            options.padFiles[(size_t) *key] = file;
            ++found;
        }
    }
    if (found == 0)
        error = "no pad files named by key (C.wav, F#.flac, ...) in " + folder.getFullPathName();
    return found > 0;
}
} // namespace

std::optional<Options> parseOptions (const juce::StringArray& arguments, juce::String& error)
{
    Options options;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < arguments.size() && error.isEmpty(); ++i)
    {
        const auto& argument = arguments[i];
        const auto isNumberOption = std::any_of (std::begin (numberOptions), std::end (numberOptions),
                                                 [&] (const auto& row) { return argument == row.name; });
        if ((isNumberOption || valueOptions.contains (argument)) && i + 1 == arguments.size())
        {
            error = argument + " needs a value";
            break;
        }
        const auto value = [&] { return arguments[++i]; };

        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--install")
            options.install = true;
        else if (argument == "--float")
            options.floatSamples = true;
        else if (argument == "--sync")
            options.sync = true;
        else if (argument == "--wav" || argument == "-o")
            options.wavFile = cwd.getChildFile (value());
        else if (argument == "--midi")
            options.midiFile = cwd.getChildFile (value());
        else if (argument == "--demo")
            options.demoFolder = cwd.getChildFile (value());
        else if (argument == "--soundfont")
            options.soundFont = cwd.getChildFile (value());
        else if (argument == "--preset")
            options.preset = value();
        else if (argument == "--plugin")
            options.plugins.add (cwd.getChildFile (value()).getFullPathName());
        else if (argument == "--pads")
            readPadFolder (cwd.getChildFile (value()), options, error);
        else if (argument == "--pad")
        {
            const auto assignment = value();
            const auto key = keyFromName (assignment.upToFirstOccurrenceOf ("=", false, false));
            if (! assignment.containsChar ('=') || ! key)
                error = "--pad takes KEY=FILE, such as E=pads/e-major.wav, not \"" + assignment + "\"";
            else
                options.padFiles[(size_t) *key] = cwd.getChildFile (assignment.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (argument == "--keys")
        {
            if (auto keys = parseKeySequence (value(), error))
                options.keys = *keys;
        }
        else if (argument == "--seed" || argument == "--block")
        {
            const auto text = value();
            const auto number = parseNumber (text);
            const auto high = argument == "--seed" ? 2147483647.0 : 8192.0;
            const auto low = argument == "--seed" ? 1.0 : 16.0;
            if (! number || *number != std::floor (*number) || *number < low || *number > high)
                error = argument + " takes a whole number from " + juce::String ((juce::int64) low) + " to "
                      + juce::String ((juce::int64) high) + ", not \"" + text + "\"";
            else if (argument == "--seed")
                options.seed = (std::uint32_t) *number;
            else
                options.blockSize = (int) *number;
        }
        else if (const auto* row = std::find_if (std::begin (numberOptions), std::end (numberOptions),
                                                 [&] (const auto& r) { return argument == r.name; });
                 row != std::end (numberOptions))
        {
            const auto text = value();
            const auto number = parseNumber (text);
            if (! number || *number < row->low || *number > row->high)
                error = argument + " takes a number from " + juce::String (row->low) + " to " + juce::String (row->high)
                      + ", not \"" + text + "\"";
            else
                options.*(row->field) = *number;
        }
        else
            error = "unknown option \"" + argument + "\" (see --help)";
    }

    if (error.isEmpty() && options.keys.back().seconds >= options.lengthSeconds)
        error = "the last key change (" + juce::String (options.keys.back().seconds) + " s) is not inside the render of "
              + juce::String (options.lengthSeconds) + " s";

    for (size_t key = 0; key < options.padFiles.size() && error.isEmpty(); ++key)
        if (options.padFiles[key] != juce::File())
            checkReadable (options.padFiles[key], "pad file", error);
    if (error.isEmpty() && options.soundFont != juce::File())
        checkReadable (options.soundFont, "SoundFont", error);
    for (const auto& output : { options.wavFile, options.midiFile })
        if (error.isEmpty() && output != juce::File())
            checkWritable (output, error);
    if (error.isEmpty() && options.soundFont != juce::File() && ! options.makesAudio())
        error = "--soundfont mixes the notes into the pad bed: give the WAV file with --wav";
    for (const auto& path : options.plugins)
        if (error.isEmpty() && (! juce::File (path).isDirectory() || ! juce::File (path).hasFileExtension ("vst3;lv2")
                                || (bundleFor (Plugin::velloran, { path }).isEmpty() && bundleFor (Plugin::ostrevo, { path }).isEmpty())))
            error = "--plugin takes a built Velloran or Ostrevo bundle (Velloran.vst3, Ostrevo.lv2, ...), not " + path;
    if (error.isEmpty() && options.seed && bundleFor (Plugin::ostrevo, options.plugins).isNotEmpty())
        error = "--seed needs the Ostrevo built into this tool: a loaded bundle draws its own seed, as in a DAW";

    if (error.isNotEmpty())
        return std::nullopt;
    return options;
}

juce::String helpText()
{
    return R"help(drovane-render: pad beds and generated notes from Velloran and Ostrevo, offline.

Usage:
  drovane-render                       the demo: pad files of its own, a minute of pads with
                                       key changes, the notes as a MIDI file and (with the
                                       General MIDI SoundFont installed) the two mixed
  drovane-render [options]             a render of your own
  drovane-render --install             copies the built VST3 and LV2 bundles to ~/.vst3 and ~/.lv2

Pads (Velloran):
  --pads FOLDER        pad files named by key: C.wav, F#.flac, Bb.aiff, Eb.mp3 ...
  --pad KEY=FILE       one key's file (repeatable); WAV, AIFF, FLAC or MP3
  --keys "C@0 E@8"     key sequence: KEY@SECONDS, rising times (default "C@0")
  --crossfade S        crossfade between keys, 0.5 to 15 s (default 4)
  --fade S             master fade in at the start, 0.1 to 15 s (default 3)
  --volume V           0 to 1 (default 0.8)
  --wav FILE, -o FILE  write the pad bed here (24-bit WAV; --float for 32-bit float)

Notes (Ostrevo):
  --midi FILE          write the generated notes and controllers as a standard MIDI file
  --preset NAME        Drone, Drone Low, Drone 1+5, Texture, Texture Thick, Melody, Sprinkle,
                       or a "(minor)" twin of the last four (default Texture)
  --tempo BPM          20 to 300 (default 120); --sync ties the times to the tempo
  --seed N             1 to 2147483647: the same seed gives the same notes. Without it a
                       seed is drawn and printed, so any render can be repeated
  --soundfont FILE     play the notes through this SoundFont and mix them over the pad bed
The key sequence sets Velloran's key and Ostrevo's root alike.

Render:
  --length S           length in seconds (default 30)
  --rate HZ            sample rate, 8000 to 384000 (default 48000)
  --block N            block size, 16 to 8192 (default 512)
  --plugin BUNDLE      use a built VST3 or LV2 bundle of Velloran or Ostrevo instead of the
                       processor built into this tool (repeatable)

Examples:
  drovane-render --pads ~/pads --keys "C@0 E@8 G@20" --length 40 -o bed.wav
  drovane-render --preset Melody --keys "A@0" --tempo 90 --sync --length 60 --seed 7 --midi melody.mid
  drovane-render --pads ~/pads --keys "D@0 G@30" --length 60 --midi notes.mid \
                 --soundfont /usr/share/sounds/sf2/TimGM6mb.sf2 -o mix.wav
  drovane-render --plugin build/.../Velloran.lv2 --pads ~/pads -o bed.wav
)help";
}
