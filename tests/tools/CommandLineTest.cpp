/*
 * Checks the render tool's command-line parsing: parseKeySequence turning text into keys and
 * times, and parseOptions accepting or refusing whole argument lists. Three parameterised suites
 * pair inputs with the expected result or with a fragment of the refusal text. The last one builds
 * pad folders whose files hold only the text "x", so placement and skipping rest on file names and
 * extensions. Plain tests then cover accepted option sets: which values land in which fields, and
 * how pads given by key combine with pad folders.
 */
#include "tools/render/Options.h"

#include <gtest/gtest.h>

namespace
{
// One parse input and what it must give. Each expected pair is a key as semitones above C (C 0, E
// 4, G 7, A# 10) and its time in seconds.
struct SequenceCase
{
    const char* text;
    std::vector<std::pair<int, double>> expected;   // empty: refused
};

class KeySequenceTest : public testing::TestWithParam<SequenceCase> {};

// A refusal must both return no sequence and fill the error, so a parser that fails silently does
// not pass. An accepted case must match in length and in every key and time.
TEST_P (KeySequenceTest, ParsesOrRefuses)
{
    juce::String error;
    const auto sequence = parseKeySequence (GetParam().text, error);
    if (GetParam().expected.empty())
    {
        EXPECT_FALSE (sequence.has_value());
        EXPECT_TRUE (error.isNotEmpty());
        return;
    }
    ASSERT_TRUE (sequence.has_value()) << error;
    ASSERT_EQ (sequence->size(), GetParam().expected.size());
    for (size_t i = 0; i < sequence->size(); ++i)
    {
        EXPECT_EQ ((*sequence)[i].key, GetParam().expected[i].first) << i;
        EXPECT_DOUBLE_EQ ((*sequence)[i].seconds, GetParam().expected[i].second) << i;
    }
}

// Letters are read in either case, and a first key without a time starts at 0. Commas may separate
// keys. Cb gives 11, wrapping to B rather than going below C. Later keys need a time, times must
// strictly rise from 0 up, and each time must be one plain number.
INSTANTIATE_TEST_SUITE_P (Sequences, KeySequenceTest, testing::Values (
    SequenceCase { "C@0 E@8 G@20", { { 0, 0.0 }, { 4, 8.0 }, { 7, 20.0 } } },
    SequenceCase { "f#", { { 6, 0.0 } } },
    SequenceCase { "Db@0, A#@2.5 cb@4", { { 1, 0.0 }, { 10, 2.5 }, { 11, 4.0 } } },
    SequenceCase { "Bb@3", { { 10, 3.0 } } },
    SequenceCase { "H@0", {} },             // not a key
    SequenceCase { "C@0 E", {} },           // a later key needs its time
    SequenceCase { "C@4 E@2", {} },         // times must rise
    SequenceCase { "C@0 E@0", {} },
    SequenceCase { "C@-1", {} },
    SequenceCase { "C@1.2.3", {} },
    SequenceCase { "C@x", {} },
    SequenceCase { "  ", {} }));

// Arguments come without a program name. errorContains only has to appear somewhere in the error,
// so a case pins the part of the message that matters.
struct OptionsCase
{
    std::vector<const char*> arguments;
    const char* errorContains;
};

// "{scratch}" in an argument names a folder holding a file "C.wav", a folder "folder", a
// link loop "loop" and a link to nothing "gone".
class OptionsErrorTest : public testing::TestWithParam<OptionsCase>
{
protected:
    // The scratch path is only a name until createDirectory makes it. "loop" is a symbolic link
    // pointing at itself.
    void SetUp() override
    {
        ASSERT_TRUE (scratch.createDirectory() && scratch.getChildFile ("folder").createDirectory());
        ASSERT_TRUE (scratch.getChildFile ("C.wav").replaceWithText ("x"));
        ASSERT_TRUE (scratch.getChildFile ("loop").createSymbolicLink (scratch.getChildFile ("loop"), true));
        ASSERT_TRUE (scratch.getChildFile ("nothing").createSymbolicLink (scratch.getChildFile ("gone"), true));
    }

    void TearDown() override { scratch.deleteRecursively(); }

    // createTempFile gives a name not in use, and Google Test builds a new fixture for each test,
    // so each case gets a scratch folder of its own.
    const juce::File scratch = juce::File::createTempFile ("scratch");
};

// Every "{scratch}" in an argument is replaced by the fixture's folder before parsing, which lets
// a case name a file or link that SetUp made.
TEST_P (OptionsErrorTest, RefusesWithAClearMessage)
{
    juce::StringArray arguments;
    for (const auto* argument : GetParam().arguments)
        arguments.add (juce::String (argument).replace ("{scratch}", scratch.getFullPathName()));
    juce::String error;
    EXPECT_FALSE (parseOptions (arguments, error).has_value());
    EXPECT_TRUE (error.contains (GetParam().errorContains)) << error;
}

// Number checks refuse words, zero where a length or seed is asked for, exponent forms and
// fractions where a whole number is asked for, and a bare "-" or ".". An option name never counts
// as the previous option's value. Options that render nothing (--install, --demo, --detect-keys)
// refuse to be combined with render options. Each single thing given twice is refused rather than
// merged, and B# clashes with C because both are key 0.
INSTANTIATE_TEST_SUITE_P (BadArguments, OptionsErrorTest, testing::Values (
    OptionsCase { { "--keys", "C@0 X@2" }, "unknown key \"X\"" },
    OptionsCase { { "--pad", "Q=a.wav" }, "KEY=FILE" },
    OptionsCase { { "--pad", "E=/no/such/pad.wav" }, "does not exist" },
    OptionsCase { { "--pads", "/no/such/folder" }, "does not exist" },
    OptionsCase { { "--soundfont", "/no/such.sf2", "--wav", "out.wav" }, "does not exist" },
    OptionsCase { { "--length", "ten" }, "--length takes a number" },
    OptionsCase { { "--length", "0" }, "--length takes a number" },
    OptionsCase { { "--rate", "1e5" }, "--rate takes a whole number" },
    OptionsCase { { "--rate", "22050.5" }, "--rate takes a whole number from 8000 to 384000 Hz" },
    OptionsCase { { "--volume", "1.5" }, "--volume takes a number" },
    OptionsCase { { "--block", "100.5" }, "--block takes a whole number" },
    OptionsCase { { "--seed", "0" }, "--seed takes a whole number" },
    OptionsCase { { "--seed" }, "--seed needs a value" },
    OptionsCase { { "--keys", "C@0 E@40", "--length", "30" }, "not inside the render" },
    OptionsCase { { "--soundfont", "/usr/share/sounds/sf2/TimGM6mb.sf2" }, "give the audio file with -o" },
    OptionsCase { { "-o", "--length", "5" }, "-o needs a value, not the option \"--length\"" },
    OptionsCase { { "--midi", "-x" }, "--midi needs a value" },
    OptionsCase { { "--preset", "Texure" }, "the presets are Drone, Drone Low, Drone 1+5, Texture, Texture Thick, Melody" },
    OptionsCase { { "--install", "--length", "5" }, "--install copies the built bundles and renders nothing: give it alone" },
    OptionsCase { { "--demo", "out", "--length", "5" }, "--demo renders pads and notes of its own: give it alone, or with --seed" },
    OptionsCase { { "--demo", "out", "--seed", "7", "--preset", "Melody" }, "give it alone, or with --seed" },
    OptionsCase { { "--gain", "30" }, "--gain takes a number from -60 to 24 dB" },
    OptionsCase { { "--gain", "-" }, "--gain takes a number from -60 to 24 dB, not \"-\"" },
    OptionsCase { { "--gain", "." }, "--gain takes a number from -60 to 24 dB, not \".\"" },
    OptionsCase { { "-o", "a.wav", "-o", "b.wav" }, "-o/--wav is given twice" },
    OptionsCase { { "--wav", "a.wav", "-o", "b.wav" }, "-o/--wav is given twice" },
    OptionsCase { { "--midi", "a.mid", "--midi", "b.mid" }, "--midi is given twice" },
    OptionsCase { { "--detect-keys" }, "--detect-keys needs at least one file" },
    OptionsCase { { "--detect-keys", "--x.wav" }, "unknown option \"--x.wav\": a file whose name starts with - goes after -- (--detect-keys -- --x.wav)" },
    OptionsCase { { "--detect-keys", "--" }, "--detect-keys needs at least one file" },
    // What stands where a file or folder is asked for, said as what it is.
    OptionsCase { { "--pads", "{scratch}/C.wav" }, "C.wav is a file, not a folder: --pads takes a folder of pad files, --pad KEY=FILE" },
    OptionsCase { { "--pads", "{scratch}/loop" }, "loop is a loop of symbolic links" },
    OptionsCase { { "--pad", "C={scratch}/folder" }, "folder is a folder, not a file" },
    OptionsCase { { "--pad", "C={scratch}/loop" }, "loop is a loop of symbolic links" },
    OptionsCase { { "--soundfont", "{scratch}/gone", "-o", "x.wav" }, "gone is a link to nothing" },
    OptionsCase { { "--pad", "C=" }, "--pad takes KEY=FILE, such as E=pads/e-major.wav, not \"C=\"" },
    // A second value for one thing is refused, not merged nor silently kept.
    OptionsCase { { "--pad", "C=a.wav", "--pad", "B#=b.wav" }, "--pad C=a.wav and --pad B#=b.wav both give C a file" },
    OptionsCase { { "--pads", "{scratch}", "--pads", "{scratch}/folder" }, "--pads is given twice" },
    OptionsCase { { "--soundfont", "a.sf2", "--soundfont", "b.sf2", "-o", "x.wav" }, "--soundfont is given twice" },
    OptionsCase { { "--demo", "a", "--demo", "b" }, "--demo is given twice" },
    OptionsCase { { "--detect-keys", "--length", "5" }, "--detect-keys needs at least one file" },
    OptionsCase { { "--detect-keys", "a.wav", "--length", "5" }, "--detect-keys listens to files and renders nothing" },
    OptionsCase { { "--frobnicate" }, "unknown option" }));

// A pad folder read as Velloran's window reads a drop of files: each file on the one key
// its name holds, in any format Velloran plays.
struct FolderCase
{
    // These names are created as small text files, so a file that must be listened to for its key
    // can never be read as audio; that is the "nor by listening" skip in the first case.
    std::vector<const char*> files;
    std::vector<std::pair<int, const char*>> placed;   // key and file name
    std::vector<const char*> skipped;                  // audio files whose names give no key, or unsupported
    const char* errorContains = nullptr;               // set: refused
};

class PadFolderTest : public testing::TestWithParam<FolderCase> {};

// The folder is deleted before the results are checked, so only paths are compared, never file
// contents. Every key from 0 up to the size of PadFiles is compared, so a key left unplaced must
// hold an empty File.
TEST_P (PadFolderTest, PlacesEachFileOnTheKeyItsNameGives)
{
    const auto folder = juce::File::createTempFile ("pads");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : GetParam().files)
        folder.getChildFile (name).replaceWithText ("x");

    juce::String error;
    const auto options = parseOptions ({ "--pads", folder.getFullPathName() }, error);
    folder.deleteRecursively();
    if (GetParam().errorContains != nullptr)
    {
        EXPECT_FALSE (options.has_value());
        EXPECT_TRUE (error.contains (GetParam().errorContains)) << error;
        return;
    }
    ASSERT_TRUE (options.has_value()) << error;
    PadFiles expected;
    for (const auto& [key, name] : GetParam().placed)
        expected[(size_t) key] = folder.getChildFile (name);
    for (size_t key = 0; key < expected.size(); ++key)
        EXPECT_EQ (options->padFiles[key], expected[key]) << "key " << key;
    juce::StringArray skipped;
    for (const auto& file : options->skippedPadFiles)
        skipped.add (describeSkippedPadFile (file));
    // The skipped descriptions are compared as an ordered list, so the expected order is part of
    // the case.
    EXPECT_EQ (skipped, juce::StringArray (GetParam().skipped.data(), (int) GetParam().skipped.size()));
}

// The first case shows a key anywhere in a name, an upper-case extension still read, a text file
// left out of the report, and a keyless audio file reported as skipped. The second shows "._" and
// hidden files neither placed nor reported, and unsupported formats reported rather than placed.
// The rest are refusals: two files on one key, a name holding several keys, no keyed files at all,
// and only unreadable or unsupported files.
INSTANTIATE_TEST_SUITE_P (Folders, PadFolderTest, testing::Values (
    FolderCase { { "C.wav", "Pad F#.flac", "Bb major.aiff", "Warm Pad - Eb.ogg", "03 - A.mp3", "G.WAV", "notes.txt", "Warm Pad.wav" },
                 { { 0, "C.wav" }, { 6, "Pad F#.flac" }, { 10, "Bb major.aiff" }, { 3, "Warm Pad - Eb.ogg" }, { 9, "03 - A.mp3" }, { 7, "G.WAV" } },
                 { "skipped \"Warm Pad.wav\" (no key in its name, nor by listening: not an audio file that can be read)" } },
    // A pack unzipped from a Mac, with a name or two only a person can read, and formats
    // Velloran does not play: each said, none a clash.
    FolderCase { { "ES_Warm Pad C.wav", "._ES_Warm Pad C.wav", "Am Pad.flac", "._Am Pad.flac", "G.m4a", "F.WV", "._B.m4a", ".hidden.wav" },
                 { { 0, "ES_Warm Pad C.wav" }, { 9, "Am Pad.flac" } },
                 { "skipped \"F.WV\" (not a format Velloran reads)", "skipped \"G.m4a\" (not a format Velloran reads)" } },
    FolderCase { { "C.wav", "C major.flac", "E.wav" }, {}, {}, "two files for C: \"C major.flac\" and \"C.wav\"" },
    FolderCase { { "Pad A b.wav", "E.wav" }, {}, {}, "\"Pad A b.wav\": more than one key in its name (A, Ab, B)" },
    FolderCase { { "Warm Pad.wav", "readme.txt" }, {}, {}, "no pad files named by key" },
    FolderCase { { "G.m4a", "Warm Pad.wav" }, {}, {}, "skipped \"G.m4a\" (not a format Velloran reads)" }));

// "Fs" in a name is read as F sharp (key 6), and C# gets no file here. With pads and --wav but no
// --midi, the options make audio and no notes.
TEST (OptionsTest, ReadsARenderOfOnesOwn)
{
    const auto folder = juce::File::createTempFile ("pads");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : { "C.wav", "Fs.flac", "Bb.aiff", "notes.txt" })
        folder.getChildFile (name).replaceWithText ("x");

    juce::String error;
    const auto options = parseOptions ({ "--pads", folder.getFullPathName(), "--keys", "C@0 F#@5", "--length", "12.5",
                                         "--seed", "42", "--float", "--gain", "-6", "--wav", folder.getChildFile ("bed.wav").getFullPathName() },
                                       error);
    folder.deleteRecursively();
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->padFiles[0].getFileName(), "C.wav");
    EXPECT_EQ (options->padFiles[6].getFileName(), "Fs.flac");
    EXPECT_EQ (options->padFiles[10].getFileName(), "Bb.aiff");
    EXPECT_EQ (options->padFiles[1], juce::File());
    EXPECT_EQ (options->keys.size(), 2u);
    EXPECT_DOUBLE_EQ (options->lengthSeconds, 12.5);
    EXPECT_EQ (options->seed, 42u);
    EXPECT_TRUE (options->floatSamples);
    EXPECT_DOUBLE_EQ (options->gainDecibels, -6.0);
    EXPECT_TRUE (options->makesAudio());
    EXPECT_FALSE (options->makesNotes());
}

// A value that starts with a minus sign and a point is a number, not an option.
TEST (OptionsTest, NegativeFractionsAreNumbers)
{
    juce::String error;
    // "-.5" and "-12.25" are taken as the values of their options, not as options, giving -0.5 and
    // -12.25 dB.
    const auto options = parseOptions ({ "--gain", "-.5", "--notes-gain", "-12.25" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_DOUBLE_EQ (options->gainDecibels, -0.5);
    EXPECT_DOUBLE_EQ (options->notesGainDecibels, -12.25);
}

// A bundle of a plug-in the render does not use would be ignored: refused instead.
TEST (OptionsTest, ABundleOfAnUnusedPluginIsRefused)
{
    // The plug-in is told apart by its bundle's name. An Ostrevo bundle given to a render that
    // writes only audio is refused as making no notes, and a Velloran bundle given to one that
    // writes only MIDI is refused as making no pad bed.
    const auto built = juce::File::createTempFile ("bundles");
    const auto ostrevo = built.getChildFile ("Ostrevo.lv2"), velloran = built.getChildFile ("Velloran.vst3");
    ASSERT_TRUE (ostrevo.createDirectory() && velloran.createDirectory());
    const std::pair<juce::StringArray, const char*> cases[] {
        { { "--plugin", ostrevo.getFullPathName(), "-o", "bed.wav" }, "this render makes no notes" },
        { { "--plugin", velloran.getFullPathName(), "--midi", "notes.mid" }, "this render makes no pad bed" },
    };
    for (const auto& [arguments, refusal] : cases)
    {
        juce::String error;
        EXPECT_FALSE (parseOptions (arguments, error).has_value()) << arguments.joinIntoString (" ");
        EXPECT_TRUE (error.contains (refusal)) << error;
    }
    built.deleteRecursively();
}

// After "--" every argument is a file to listen to, whatever its name.
TEST (OptionsTest, FilesNamedLikeOptionsFollowDoubleDash)
{
    juce::String error;
    // Files before "--" count too, and after it even a second "--" is taken as a file name.
    const auto options = parseOptions ({ "--detect-keys", "a.wav", "--", "--x.wav", "-y.wav", "--" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->detectKeyFiles, juce::StringArray ({ "a.wav", "--x.wav", "-y.wav", "--" }));
}

// A key given its own file keeps it beside a pad folder, whichever comes first.
TEST (OptionsTest, APadGivenByKeyWinsOverTheFolders)
{
    // Both argument orders are tried so that neither source wins just by coming last. C takes
    // other.wav from --pad, while D still comes from the folder.
    const auto folder = juce::File::createTempFile ("pads");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : { "C.wav", "D.wav", "other.wav" })
        folder.getChildFile (name).replaceWithText ("x");
    const auto own = "C=" + folder.getChildFile ("other.wav").getFullPathName();
    for (const auto& arguments : { juce::StringArray { "--pads", folder.getFullPathName(), "--pad", own },
                                   juce::StringArray { "--pad", own, "--pads", folder.getFullPathName() } })
    {
        juce::String error;
        const auto options = parseOptions (arguments, error);
        ASSERT_TRUE (options.has_value()) << error;
        EXPECT_EQ (options->padFiles[0].getFileName(), "other.wav") << arguments.joinIntoString (" ");
        EXPECT_EQ (options->padFiles[2].getFileName(), "D.wav");
    }
    folder.deleteRecursively();
}

// A folder of a thousand files that give no key: the refusal names a few and counts the
// rest, in lines a terminal shows.
TEST (OptionsTest, AThousandSkippedFilesAreCountedPastTheFirstFew)
{
    // All 1000 files are in a format that is not read, so nothing is placed and the folder is
    // refused. Zero-padded names make "Take 0000" sort first. The error has seven lines: an
    // opening line, five named files, and "and 995 more", since 1000 − 5 = 995.
    const auto folder = juce::File::createTempFile ("pads");
    ASSERT_TRUE (folder.createDirectory());
    for (int i = 0; i < 1000; ++i)
        folder.getChildFile ("Take " + juce::String (i).paddedLeft ('0', 4) + ".m4a").replaceWithText ("x");
    juce::String error;
    EXPECT_FALSE (parseOptions ({ "--pads", folder.getFullPathName() }, error).has_value());
    folder.deleteRecursively();

    const auto lines = juce::StringArray::fromLines (error);
    EXPECT_EQ (lines.size(), 7) << error;
    EXPECT_TRUE (lines[1].contains ("skipped \"Take 0000.m4a\" (not a format Velloran reads)")) << error;
    EXPECT_EQ (lines[6].trim(), "and 995 more files skipped");
    for (const auto& line : lines)
        EXPECT_LT (line.length(), 200) << line;
}

TEST (OptionsTest, DemoTakesASeed)
{
    juce::String error;
    // --seed before --demo is accepted, and the demo folder keeps the name given, "out".
    const auto options = parseOptions ({ "--seed", "7", "--demo", "out" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->demoFolder.getFileName(), "out");
    EXPECT_EQ (options->seed, 7u);
}
} // namespace
