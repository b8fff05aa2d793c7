// parseOptions and the help text: the command line read through one table per kind of option.
#include "Options.h"
#include "OutputFiles.h"
#include "Processors.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "pads/editor/PadFilesGiven.h"
#include "pads/engine/KeysByListening.h"
#include "pads/engine/PadFormats.h"
#include "shared/KeyFromFileName.h"

#include <algorithm>
#include <map>

namespace
{
// Called at each use, so a relative path on the command line resolves against the working folder
// at that moment.
const auto cwd = [] { return juce::File::getCurrentWorkingDirectory(); };

// Options that take no value.
struct FlagOption
{
    const char* name;
    // A pointer to the bool in Options that the flag sets to true; a flag given twice simply stays
    // true.
    bool Options::* field;
};

constexpr FlagOption flagOptions[] {
    { "--help", &Options::help }, { "-h", &Options::help }, { "--version", &Options::version },
    { "--install", &Options::install }, { "--float", &Options::floatSamples }, { "--sync", &Options::sync },
    { "--allow-missing", &Options::allowMissing }, { "--fill", &Options::fillKeys },
};

// Options that take every argument up to the next option.
struct ListOption
{
    const char* name;
    // A pointer to the list in Options that the option fills; a second use of the option adds to
    // the same list.
    juce::StringArray Options::* field;
};

// A list option takes arguments until one looks like an option. "--detect-keys a.wav b.wav"
// collects two files, and the option with no files at all is an error.
constexpr ListOption listOptions[] {
    { "--detect-keys", &Options::detectKeyFiles },
};

// Numbers: the range each accepts, whether it must be whole, where it goes and (for the
// help) its default.
struct NumberOption
{
    const char* name;
    // Inclusive bounds that readNumber checks. When whole is set, the value must also have no
    // fraction.
    double low, high;
    bool whole;
    // Appended to the range in the help and in errors, with its leading space when it has one, as
    // in "20 to 300 BPM".
    const char* unit;
    void (*set) (Options&, double);
    // When null, the help shows only the range, as for --seed, which has no default.
    double (*get) (const Options&);   // nullptr: no default to show
};

template <auto field>
void setField (Options& options, double value)
{
    // Converts to the member's own type. Options marked whole are checked to be integers first, so
    // for those the conversion drops no fraction.
    options.*field = (std::remove_reference_t<decltype (options.*field)>) value;
}

template <auto field>
double getField (const Options& options)
{
    // Reads a default from a default-made Options, for the help's "(default ...)".
    return (double) (options.*field);
}

template <auto field>
constexpr NumberOption numberOption (const char* name, double low, double high, bool whole, const char* unit)
{
    // One template argument makes both the setter and the getter, so a row cannot set one member
    // and show another's default.
    return { name, low, high, whole, unit, setField<field>, getField<field> };
}

// An option that sets one of Velloran's parameters takes the parameter's own range.
template <auto field>
NumberOption velloranOption (const char* name, const padparameters::Continuous& parameter, const char* unit)
{
    // The bounds come from Velloran's own parameter definition, so the check and the help follow
    // that parameter's range.
    return numberOption<field> (name, asWritten (parameter.minimum), asWritten (parameter.maximum), false, unit);
}

// findRow searches this table by name. Each row's name also marks its place in the help text,
// where "{--rate}" is replaced by that row's range and default.
const NumberOption numberOptions[] {
    velloranOption<&Options::crossfade> ("--crossfade", padparameters::crossfade, " s"),
    velloranOption<&Options::fade> ("--fade", padparameters::fade, " s"),
    velloranOption<&Options::volume> ("--volume", padparameters::volume, ""),
    numberOption<&Options::gainDecibels> ("--gain", -60.0, 24.0, false, " dB"),
    numberOption<&Options::notesGainDecibels> ("--notes-gain", -60.0, 24.0, false, " dB"),
    numberOption<&Options::tempo> ("--tempo", 20.0, 300.0, false, " BPM"),
    numberOption<&Options::lengthSeconds> ("--length", 0.1, 4.0 * 3600.0, false, " s"),
    numberOption<&Options::sampleRate> ("--rate", 8000.0, 384000.0, true, " Hz"),
    numberOption<&Options::blockSize> ("--block", 16.0, 8192.0, true, ""),
    { "--seed", 1.0, 2147483647.0, true, "", [] (Options& o, double v) { o.seed = (std::uint32_t) v; }, nullptr },
};

// Options that take a file, a name or a list.
struct ValueOption
{
    const char* name;
    // Called with the option's value. A value it rejects sets error, which stops parsing.
    void (*apply) (Options&, const juce::String& value, juce::String& error);
};

// Accepts a plain decimal with a minus only at the front: "-6", "2.5", ".5" and "-.5" pass, while
// "1e3", "5-", "--5", "1.2.3" and "." fail.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (! trimmed.containsAnyOf ("0123456789") || ! trimmed.containsOnly ("0123456789.-")
        || trimmed.lastIndexOfChar ('-') > 0 || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

// Lists each skipped file as "; skipped "name" (why)", ready to be appended to an error.
juce::String skippedPadFilesOf (const Options& options)
{
    juce::String text;
    for (const auto& file : options.skippedPadFiles)
        text << "; " << describeSkippedPadFile (file);
    return text;
}

// The pad files in a folder, placed on keys with the rule Velloran's window uses: by their
// names ("C.wav", "Pad F#.flac", "Warm Pad - Eb.ogg") and, where a name gives no key, by
// listening, in every format Velloran plays. Files placed on neither way, or of formats
// Velloran does not read, are skipped (and listed, with why); two files naming one key, or
// a name whose key stays unclear, leave the user's meaning open: an error naming the files.
void readPadFolder (Options& options, const juce::String& path, juce::String& error)
{
    const auto folder = cwd().getChildFile (path);
    if (! folder.isDirectory())
    {
        error = "pad folder " + folder.getFullPathName() + " does not exist";
        return;
    }
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;
    // placePadFiles places files by their names, and placeByListening then listens to the files
    // still unplaced.
    const auto placement = *drovane::placeByListening (placePadFiles ({ folder }), formats, detector, [] (int, int) { return true; });
    const auto& placed = placement.placed;
    juce::StringArray unclear;
    std::map<int, juce::StringArray> sharing;   // per key, the files that all name it
    // refused and notHeard share one index, so notHeard[i] is what listening found for refused[i].
    // A file naming two keys is unclear, a file naming a key another file also names is collected
    // under that key, and every other refused file is skipped and listed.
    for (size_t i = 0; i < placed.refused.size(); ++i)
    {
        const auto& refused = placed.refused[i];
        const auto name = "\"" + refused.file.getFileName() + "\"";
        if (refused.reason == drovane::NotPlaced::twoKeys)
            unclear.add (name + ": " + drovane::whyNotPlaced (refused, placement.notHeard[i]));
        else if (refused.reason == drovane::NotPlaced::sharedKey)
            sharing[refused.key].add (name);
        else
            options.skippedPadFiles.push_back ({ refused, placement.notHeard[i] });
    }
    // Each file placed by listening is reported, with a note when its name gave a different key
    // that listening overruled.
    for (const auto key : placement.heardKeys)
    {
        const auto& file = placed.byKey[(size_t) key];
        const auto overruled = std::find_if (placement.overruled.begin(), placement.overruled.end(), [&] (const auto& o) { return o.file == file; });
        options.padFilesHeard.add ("\"" + file.getFileName() + "\" placed on " + drovane::keyNames[(size_t) key] + " by listening"
                                   + (overruled != placement.overruled.end() ? juce::String (" (the ") + drovane::keyNames[(size_t) overruled->named] + " in its name overruled)" : juce::String()));
    }
    for (const auto& disagreement : placement.disagreements)
        options.padFilesHeard.add (drovane::describe (disagreement) + " (placed by its name)");
    // All files refused for one key go into one message, such as two files for that key joined by
    // "and".
    for (const auto& [key, names] : sharing)
        unclear.add ("two files for " + juce::String (drovane::keyNames[(size_t) key]) + ": " + names.joinIntoString (" and "));
    // Unclear wins over empty. The loop below still copies whatever was placed into padFiles, but
    // a set error ends parsing.
    if (! unclear.isEmpty())
        error = "the pad folder " + folder.getFullPathName() + " is unclear: " + unclear.joinIntoString ("; ")
              + " (one key per name, one file per key)";
    else if (placed.placedKeys.empty())
        error = "no pad files named by key (C.wav, F#.flac, ...) or heard to be in one in " + folder.getFullPathName()
              + skippedPadFilesOf (options);
    for (const auto key : placed.placedKeys)
        options.padFiles[(size_t) key] = placed.byKey[(size_t) key];
}

void readPadAssignment (Options& options, const juce::String& assignment, juce::String& error)
{
    // The key is the trimmed text before the first "=", and the path is everything after it, so a
    // path may itself hold "=". "E=pads/e.wav" sets key 4's file, and a later --pad for the same
    // key replaces it.
    const auto key = drovane::keyFromToken (assignment.upToFirstOccurrenceOf ("=", false, false).trim());
    if (! assignment.containsChar ('=') || ! key)
        error = "--pad takes KEY=FILE, such as E=pads/e-major.wav, not \"" + assignment + "\"";
    else
        options.padFiles[(size_t) *key] = cwd().getChildFile (assignment.fromFirstOccurrenceOf ("=", false, false));
}

void readPreset (Options& options, const juce::String& name, juce::String& error)
{
    // Matches in any case but stores the spelling from presetNames, so later comparisons see one
    // form.
    for (const auto* preset : DrovaneV2Processor::presetNames)
        if (name.equalsIgnoreCase (preset))
        {
            options.preset = preset;
            return;
        }
    error = "unknown preset \"" + name + "\": the presets are " + presetList();
}

// "-o" and "--wav" set the same member. settingOf makes them count as one option in the
// given-twice check.
const ValueOption valueOptions[] {
    { "--wav", [] (Options& o, const juce::String& v, juce::String&) { o.wavFile = cwd().getChildFile (v); } },
    { "-o", [] (Options& o, const juce::String& v, juce::String&) { o.wavFile = cwd().getChildFile (v); } },
    { "--midi", [] (Options& o, const juce::String& v, juce::String&) { o.midiFile = cwd().getChildFile (v); } },
    { "--demo", [] (Options& o, const juce::String& v, juce::String&) { o.demoFolder = cwd().getChildFile (v); } },
    { "--soundfont", [] (Options& o, const juce::String& v, juce::String&) { o.soundFont = cwd().getChildFile (v); } },
    { "--plugin", [] (Options& o, const juce::String& v, juce::String&) { o.plugins.add (cwd().getChildFile (v).getFullPathName()); } },
    { "--preset", readPreset },
    { "--pads", readPadFolder },
    { "--pad", readPadAssignment },
    { "--keys", [] (Options& o, const juce::String& v, juce::String& e) { if (auto keys = parseKeySequence (v, e)) o.keys = *keys; } },
};

template <typename Row, size_t size>
const Row* findRow (const Row (&table)[size], const juce::String& name)
{
    // An exact, case-sensitive match on the whole name.
    const auto* row = std::find_if (std::begin (table), std::end (table), [&] (const Row& r) { return name == r.name; });
    return row != std::end (table) ? row : nullptr;
}

// "-o --length 5" is a forgotten value, not a file named "--length"; "-6" is a number.
bool looksLikeOption (const juce::String& text)
{
    // "-6" and "-.5" are values, while "-o" and "--x" are options. A lone "-" counts as a value.
    return text.startsWith ("--") || (text.length() > 1 && text[0] == '-' && ! juce::CharacterFunctions::isDigit (text[1]) && text[1] != '.');
}

juce::String describeNumber (const NumberOption& row, double value)
{
    // A whole number prints without a fraction, so the rate's range reads "8000 to 384000 Hz".
    return row.whole ? juce::String ((juce::int64) value) : juce::String (value);
}

juce::String describeRange (const NumberOption& row)
{
    return describeNumber (row, row.low) + " to " + describeNumber (row, row.high) + row.unit;
}

// A list of words in lines no wider than the help's, each after the first indented.
juce::String wrapForHelp (const juce::String& text, int indent)
{
    // The indent counts toward the 92 columns. A word too long to fit still goes on a line of its
    // own.
    constexpr int width = 92;
    juce::String wrapped, line;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (line.isNotEmpty() && indent + line.length() + 1 + word.length() > width)
        {
            wrapped << line << "\n" << juce::String::repeatedString (" ", indent);
            line = {};
        }
        line << (line.isEmpty() ? "" : " ") << word;
    }
    return wrapped + line;
}

void readNumber (const NumberOption& row, const juce::String& text, Options& options, juce::String& error)
{
    const auto number = parseNumber (text);
    // The number must parse, lie within low..high inclusive and, for whole options, have no
    // fraction. "--rate 44100.5" and "--block 8" fail, "--rate 44100" passes.
    if (! number || *number < row.low || *number > row.high || (row.whole && *number != std::floor (*number)))
        error = juce::String (row.name) + " takes a " + (row.whole ? "whole number" : "number") + " from "
              + describeRange (row) + ", not \"" + text + "\"";
    else
        row.set (options, *number);
}

// Options that name one file or folder: a second would silently drop the first, and with
// it an output or the pads asked for. (A later number overrides an earlier one, as
// scripts that append to a default command line expect.)
constexpr const char* singleFileOptions[] { "--wav", "--midi", "--demo", "--soundfont", "--pads" };

// The options that set one thing, under one name: -o is --wav.
juce::String settingOf (const juce::String& name)
{
    return name == "-o" ? "--wav" : name;
}

// Step 1: one option and its value, if it takes one, from position i on. given collects
// the options read so far.
void readOption (const juce::StringArray& arguments, int& i, Options& options, juce::StringArray& given, juce::String& error)
{
    // The kinds are tried in order: flags, lists, then numbers and values.
    const auto& name = arguments[i];
    if (const auto* flag = findRow (flagOptions, name))
    {
        options.*(flag->field) = true;
        return;
    }
    if (const auto* list = findRow (listOptions, name))
    {
        auto& values = options.*(list->field);
        while (i + 1 < arguments.size() && ! looksLikeOption (arguments[i + 1]))
            values.add (arguments[++i]);
        if (values.isEmpty())
            error = name + " needs at least one file";
        return;
    }
    const auto* number = findRow (numberOptions, name);
    const auto* value = findRow (valueOptions, name);
    if (number == nullptr && value == nullptr)
    {
        error = "unknown option \"" + name + "\" (see --help)";
        return;
    }
    const auto setting = settingOf (name);
    // Only the single-file options are refused when repeated. A repeated number overrides the
    // earlier one, and --pad and --plugin may repeat.
    const auto single = std::any_of (std::begin (singleFileOptions), std::end (singleFileOptions), [&] (const char* o) { return setting == o; });
    if (single && given.contains (setting))
    {
        error = (setting == "--wav" ? juce::String ("-o/--wav") : name) + " is given twice: give it once";
        return;
    }
    given.add (setting);
    // "-o --length 5" fails here with "-o needs a value, not the option "--length"", rather than
    // naming a file "--length".
    if (i + 1 == arguments.size() || looksLikeOption (arguments[i + 1]))
    {
        error = name + " needs a value" + (i + 1 < arguments.size() ? ", not the option \"" + arguments[i + 1] + "\"" : juce::String());
        return;
    }
    // Consumes the value, so the caller's ++i moves on to the next option.
    const auto& text = arguments[++i];
    if (number != nullptr)
        readNumber (*number, text, options, error);
    else
        value->apply (options, text, error);
}

// Step 2: options that do not go together.
void checkCombination (const Options& options, int numArguments, juce::String& error)
{
    // numArguments counts values too. "--demo out" is 2, "--demo out --seed 7" is 4, and
    // "--detect-keys a b" is 3, one more than its files. Only the first rule that fails sets
    // error.
    if (options.install && numArguments > 1)
        error = "--install copies the built bundles and renders nothing: give it alone";
    else if (! options.detectKeyFiles.isEmpty() && numArguments != options.detectKeyFiles.size() + 1)
        error = "--detect-keys listens to files and renders nothing: give it with files only";
    else if (options.demoFolder != juce::File() && numArguments != (options.seed ? 4 : 2))
        error = "--demo renders pads and notes of its own: give it alone, or with --seed";
    else if (options.keys.back().seconds >= options.lengthSeconds)
        error = "the last key change (" + juce::String (options.keys.back().seconds) + " s) is not inside the render of "
              + juce::String (options.lengthSeconds) + " s";
    else if (options.soundFont != juce::File() && ! options.makesAudio())
        error = "--soundfont mixes the notes into the pad bed: give the audio file with -o";
    else if (options.seed && bundleFor (Plugin::ostrevo, options.plugins).isNotEmpty())
        error = "--seed needs the Ostrevo built into this tool: a loaded bundle draws its own seed, as in a DAW";
    else if (const auto ostrevo = bundleFor (Plugin::ostrevo, options.plugins); ostrevo.isNotEmpty() && ! options.makesNotes())
        error = "--plugin " + ostrevo + ": this render makes no notes, so Ostrevo would not play (give --midi FILE or --soundfont FILE)";
    else if (const auto velloran = bundleFor (Plugin::velloran, options.plugins); velloran.isNotEmpty() && ! options.makesAudio())
        error = "--plugin " + velloran + ": this render makes no pad bed, so Velloran would not play (give -o FILE)";
    // Runs only when the chain above set no error. Every --plugin must be an existing folder
    // ending in .vst3 or .lv2 that bundleFor takes as Velloran or Ostrevo.
    for (const auto& path : options.plugins)
        if (error.isEmpty() && (! juce::File (path).isDirectory() || ! juce::File (path).hasFileExtension ("vst3;lv2")
                                || (bundleFor (Plugin::velloran, { path }).isEmpty() && bundleFor (Plugin::ostrevo, { path }).isEmpty())))
            error = "--plugin takes a built Velloran or Ostrevo bundle (Velloran.vst3, Ostrevo.lv2, ...), not " + path;
}

void checkReadable (const juce::File& file, const juce::String& what, juce::String& error)
{
    // existsAsFile is false for a folder, so a folder given where a file is read is refused here.
    if (! file.existsAsFile())
        error = what + " " + file.getFullPathName() + " does not exist or is not a file";
    else if (! file.hasReadAccess())
        error = what + " " + file.getFullPathName() + " cannot be read";
}

// Step 3: the files the render reads.
void checkInputs (const Options& options, juce::String& error)
{
    // Keys without a file are passed over, and the first unreadable file stops the checks.
    for (const auto& file : options.padFiles)
        if (error.isEmpty() && file != juce::File())
            checkReadable (file, "pad file", error);
    if (error.isEmpty() && options.soundFont != juce::File())
        checkReadable (options.soundFont, "SoundFont", error);
}
} // namespace

// Runs three steps, each only when the one before set no error. The first error ends parsing, and
// nothing is returned.
std::optional<Options> parseOptions (const juce::StringArray& arguments, juce::String& error)
{
    Options options;
    juce::StringArray given;
    // The loop condition checks error, so parsing stops at the first bad option. readOption moves
    // i past any value it takes.
    for (int i = 0; i < arguments.size() && error.isEmpty(); ++i)
        readOption (arguments, i, options, given, error);
    if (error.isEmpty())
        checkCombination (options, arguments.size(), error);
    if (error.isEmpty())
        checkInputs (options, error);
    if (error.isNotEmpty())
        return std::nullopt;
    return options;
}

// The presets joined with ", " in presetNames order, for the help and for the unknown-preset
// error.
juce::String presetList()
{
    return juce::StringArray (DrovaneV2Processor::presetNames, DrovaneV2Processor::numPrograms).joinIntoString (", ");
}

juce::String describeSkippedPadFile (const SkippedPadFile& file)
{
    return "skipped \"" + file.refused.file.getFileName() + "\" (" + drovane::whyNotPlaced (file.refused, file.notHeard) + ")";
}

juce::String versionText()
{
    return juce::String ("drovane-render ") + DROVANE_VERSION;
}

juce::String helpText()
{
    // Placeholders in braces are filled in below. Each "{--name}" gets that number option's range
    // and default, while {audio}, {notes}, {presets} and {preset} get the output extensions and
    // preset names.
    juce::String text = R"help(drovane-render: pad beds and generated notes from Velloran and Ostrevo, offline.

Usage:
  drovane-render                       the demo in ./drovane-demo: pad files of its own, a
                                       minute of pads with key changes, the notes as a MIDI
                                       file and (with the General MIDI SoundFont installed)
                                       the two mixed
  drovane-render --demo FOLDER         the same demo in FOLDER (--seed repeats one exactly);
                                       a demo replaces only files it wrote there itself
  drovane-render [options]             a render of your own
  drovane-render --install             copies the built VST3 and LV2 bundles to ~/.vst3 and ~/.lv2
  drovane-render --version             prints the version
  drovane-render --detect-keys FILE... the key each file's name gives and the key heard in
                                       it, a line per file, tab-separated: the file, the
                                       key by name (or -), the key by listening (or unsure),
                                       the confidence from 0 to 1 and the tuning offset
                                       from A440 in cents. Exits with 1 when a file could
                                       not be read, saying why on stderr

Pads (Velloran):
  --pads FOLDER        pad files named by key: C.wav, Pad F#.flac, Bb major.aiff, Eb.mp3,
                       Warm Pad - A.ogg, Am Pad.flac ... (one key in each name, or one key
                       word alone at its end or before a mode; sharps and flats also as
                       signs; one file per key); a file whose name gives no key is placed
                       by listening when the key heard is sure and free; files placed
                       neither way, or in formats Velloran does not read, are skipped and
                       listed; hidden files ignored
  --pad KEY=FILE       one key's file (repeatable); WAV, AIFF, FLAC, MP3 or Ogg Vorbis
  --keys "C@0 E@8"     key sequence: KEY@SECONDS, rising times (default "C@0"); every key
                       in it needs a pad file
  --allow-missing      render a key without a file anyway: the key before it keeps
                       sounding, as on stage, and the summary says so
  --fill               a key without a file plays the nearest key's file, transposed by
                       up to six semitones (the file above at an equal distance), as
                       Velloran's "Fill missing keys" does; the summary names each
                       filled key's file and interval
  --crossfade S        crossfade between keys, {--crossfade}
  --fade S             master fade in at the start, {--fade}
  --volume V           Velloran's volume, {--volume}
  --gain DB            the pad bed's level in the file, {--gain}.
                       Velloran leaves room for all twelve keys at once (1/sqrt(12)), so
                       a full-scale pad file comes out at -10.8 dBFS at volume 1;
                       --gain 10.8 brings it back to full scale
  -o FILE, --wav FILE  write the pad bed here; the extension names the format:
                       {audio} (24-bit; --float makes a .wav 32-bit float)

Notes (Ostrevo):
  --midi FILE          write the generated notes and controllers as a standard MIDI
                       file ({notes})
  --preset NAME        {presets}
                       (default {preset})
  --tempo BPM          {--tempo}; --sync ties the times to the tempo
  --seed N             {--seed}: the same seed gives the same notes. Without it a
                       seed is drawn and printed, so any render can be repeated
  --soundfont FILE     play the notes through this SoundFont and mix them over the pad bed
  --notes-gain DB      the SoundFont notes' level in the mix, {--notes-gain}
The key sequence sets Velloran's key and Ostrevo's root alike. With a SoundFont the summary
shows the notes' level against the pads'.

Render:
  --length S           length in seconds, {--length}
  --rate HZ            sample rate, {--rate}
  --block N            block size, {--block}
  --plugin BUNDLE      use a built VST3 or LV2 bundle of Velloran or Ostrevo instead of the
                       processor built into this tool (repeatable)
Outputs are written whole or not at all: a render goes to a hidden file beside the
output and replaces it only when complete, with the permission bits it had; an interrupt
(Ctrl-C) removes the hidden file. Only regular files that are not read-only are written,
never one the render reads, and never one file for two outputs. -o, --midi, --pads and
--soundfont are given once each.

Examples:
  drovane-render --pads ~/pads --keys "C@0 E@8 G@20" --length 40 -o bed.wav
  drovane-render --preset Melody --keys "A@0" --tempo 90 --sync --length 60 --seed 7 --midi melody.mid
  drovane-render --pads ~/pads --keys "D@0 G@30" --length 60 --midi notes.mid \
                 --soundfont /usr/share/sounds/sf2/TimGM6mb.sf2 -o mix.flac
  drovane-render --plugin build/.../Velloran.lv2 --pads ~/pads -o bed.wav
)help";

    // Defaults come from a default-made Options, so the help shows the values the code starts
    // with.
    const Options defaults;
    for (const auto& row : numberOptions)
        text = text.replace ("{" + juce::String (row.name) + "}",
                             describeRange (row) + (row.get != nullptr ? " (default " + describeNumber (row, row.get (defaults)) + ")" : juce::String()));
    // Indent 23 puts wrapped preset lines under the help's description column, where "--preset
    // NAME" begins its text.
    return text.replace ("{audio}", output::acceptedExtensions (output::Content::audio))
               .replace ("{notes}", output::acceptedExtensions (output::Content::notes))
               .replace ("{presets}", wrapForHelp (presetList(), 23))
               .replace ("{preset}", defaults.preset);
}

std::array<bool, drovane::numKeys> keysWithFiles (const Options& options)
{
    // Value-initialised to all false, then set true for each key that has a pad file.
    std::array<bool, drovane::numKeys> withFiles {};
    for (size_t key = 0; key < withFiles.size(); ++key)
        withFiles[key] = options.padFiles[key] != juce::File();
    return withFiles;
}

keyfill::Sources fillSources (const Options& options)
{
    // Without --fill no key is filled, and the sources stay empty.
    return options.fillKeys ? keyfill::chooseSources (keysWithFiles (options)) : keyfill::Sources {};
}
