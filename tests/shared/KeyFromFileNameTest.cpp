#include "shared/KeyFromFileName.h"

#include <gtest/gtest.h>

namespace
{
using drovane::NotPlaced;

constexpr int C = 0, Cs = 1, D = 2, Eb = 3, E = 4, F = 5, Fs = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11;

TEST (KeyFromFileName, NamesWithOneKeyWordGiveIt)
{
    const std::pair<const char*, int> cases[] = {
        { "C.wav", C }, { "F#.flac", Fs }, { "Fs.aiff", Fs }, { "Bb.mp3", Bb }, { "Pad C.wav", C },
        { "Warm Pad - Eb.ogg", Eb }, { "C Major.wav", C }, { "A minor pad.mp3", A }, { "03 - Db.wav", Cs },
        { "c.wav", C }, { "f#.wav", Fs }, { "bB.wav", Bb }, { "Pad_G.wav", G }, { "Pad.E.wav", E },
        { "Pad C sharp.wav", Cs }, { "Pad E flat.wav", Eb }, { "Aflat.wav", Ab }, { "Gsharp.wav", Ab },
        { "Cb.wav", B }, { "B#.wav", C }, { "E#.wav", F }, { "D", D }, { "/pads/one/F.wav", F },
    };

    for (const auto& [name, key] : cases)
    {
        const auto result = drovane::keyFromFileName (name);
        EXPECT_EQ (result.key, std::optional<int> (key)) << name;
    }
}

// Signs as packs write them, and pasted with the invisible characters or full-width
// forms other systems add: a sign read as a separator would place the file a semitone off.
TEST (KeyFromFileName, SharpAndFlatSignsAreAccidentals)
{
    const std::pair<const char*, int> cases[] = {
        { "C\u266F Pad.mp3", Cs }, { "B\u266D Pad.mp3", Bb }, { "F\uFF03.wav", Fs }, { "\uFF25\u266D.wav", Eb },
        { "C\u266F\uFE0F Pad.wav", Cs }, { "G\uFE5F.wav", Ab }, { "Pad E \u266D.wav", Eb }, { "Pad C #.wav", Cs },
        { "D\U0001D12A.wav", E }, { "B\U0001D12B.wav", A }, { "F\u266Fm Pad.wav", Fs },
    };

    for (const auto& [name, key] : cases)
        EXPECT_EQ (drovane::keyFromFileName (juce::CharPointer_UTF8 (name)).key, std::optional<int> (key)) << name;

    EXPECT_EQ (drovane::keyFromToken (juce::CharPointer_UTF8 ("C\u266F")), std::optional<int> (Cs));
    EXPECT_FALSE (drovane::keyFromToken ("Am").has_value()) << "a mode belongs to file names, not to keys given alone";
}

TEST (KeyFromFileName, AKeyWithAModeIsOneKeyWord)
{
    const std::pair<const char*, int> cases[] = {
        { "Am Pad.wav", A }, { "C#m.wav", Cs }, { "Ebm.wav", Eb }, { "Cmaj.wav", C }, { "Amin.wav", A },
        { "Bbmajor.wav", Bb }, { "Pad Gm.wav", G }, { "Pad G m.wav", G }, { "C sharp minor.wav", Cs }, { "am.wav", A },
    };

    for (const auto& [name, key] : cases)
        EXPECT_EQ (drovane::keyFromFileName (name).key, std::optional<int> (key)) << name;
}

// Vendor prefixes, titles and instrument names hold key words too; the key word alone at
// the end, or alone before a mode, is the one a pack means.
TEST (KeyFromFileName, OfSeveralKeyWordsTheOneStandingOutGivesTheKey)
{
    const std::pair<const char*, int> cases[] = {
        { "ES_Warm Pad C.wav", C }, { "A Day in C.wav", C }, { "E-Piano Pad G.wav", G }, { "A pad in D.wav", D },
        { "C to G.wav", G }, { "E Piano in A minor pad.wav", A }, { "C - C.wav", C }, { "Pad C sharp Db.wav", Cs },
    };

    for (const auto& [name, key] : cases)
        EXPECT_EQ (drovane::keyFromFileName (name).key, std::optional<int> (key)) << name;
}

// A chord symbol names its root; a note with its octave ("C3") still names none.
TEST (KeyFromFileName, ChordSymbolsGiveTheirRoot)
{
    const std::pair<const char*, int> cases[] = {
        { "Cm7.wav", C }, { "Dmaj7.wav", D }, { "F#m7.wav", Fs }, { "Esus2.wav", E }, { "Gsus4.wav", G },
        { "Bbadd9.wav", Bb }, { "C5.wav", C }, { "Dmaj9.wav", D }, { "Am(add9).wav", A }, { "Warm Pad Ebm7.flac", Eb },
        { "Bb5.wav", Bb }, { "Dm7b5 Pad.wav", D }, { "Gdim.wav", G }, { "Pad Esus.wav", E }, { "A Day in Cmaj7.wav", C },
    };

    for (const auto& [name, key] : cases)
    {
        const auto result = drovane::keyFromFileName (name);
        EXPECT_EQ (result.key, std::optional<int> (key)) << name;
        EXPECT_FALSE (result.weak) << name;
    }
}

// "A" and "Am" amid the words of a title are rarely keys: they give A, but weakly.
TEST (KeyFromFileName, TitleWordsGiveAWeakKey)
{
    const std::tuple<const char*, int, bool> cases[] = {
        { "Dream A Little.wav", A, true }, { "I Am Pad.wav", A, true }, { "Take a Breath.ogg", A, true },
        { "Am Pad.wav", A, false }, { "Pad A.wav", A, false }, { "Dream A minor.wav", A, false },
        { "A Pad.wav", A, false }, { "Dream A Little in E.wav", E, false },
    };

    for (const auto& [name, key, weak] : cases)
    {
        const auto result = drovane::keyFromFileName (name);
        EXPECT_EQ (result.key, std::optional<int> (key)) << name;
        EXPECT_EQ (result.weak, weak) << name;
    }
}

TEST (KeyFromFileName, NamesWithoutOneKeyGiveNoneAndTheKeysTheyCouldMean)
{
    const std::tuple<const char*, NotPlaced, std::vector<int>> cases[] = {
        { "Pad.wav", NotPlaced::noKey, {} }, { "Major.wav", NotPlaced::noKey, {} }, { "C3.wav", NotPlaced::noKey, {} },
        { "Ambient.wav", NotPlaced::noKey, {} }, { "H.wav", NotPlaced::noKey, {} }, { "Cx.wav", NotPlaced::noKey, {} },
        { "01.wav", NotPlaced::noKey, {} }, { ".wav", NotPlaced::noKey, {} }, { "# .wav", NotPlaced::noKey, {} },
        // A letter then "b" or "B": A flat, or A and B.
        { "A b.wav", NotPlaced::twoKeys, { A, Ab, B } }, { "Pad A B.wav", NotPlaced::twoKeys, { A, Ab, B } },
        // Key words side by side, or more than one standing out.
        { "C E.wav", NotPlaced::twoKeys, { C, E } }, { "Pad C sharp D.wav", NotPlaced::twoKeys, { Cs, D } },
        { "Am to C.wav", NotPlaced::twoKeys, { A, C } }, { "E Piano Pad G 2.wav", NotPlaced::twoKeys, { E, G } },
    };

    for (const auto& [name, reason, candidates] : cases)
    {
        const auto result = drovane::keyFromFileName (name);
        EXPECT_FALSE (result.key.has_value()) << name;
        EXPECT_EQ (result.reason, reason) << name;
        EXPECT_EQ (result.candidates, candidates) << name;
    }
}

TEST (KeyFromFileName, ExtensionIsNotAWord)
{
    // The extension never counts, even when it spells a key.
    EXPECT_EQ (drovane::keyFromFileName ("Pad G.ab").key, std::optional<int> (G));
    EXPECT_FALSE (drovane::keyFromFileName ("Pad.ab").key.has_value());
}

TEST (PlaceFilesByName, PlacesUniqueKeysAndRefusesTheRestWithTheirReason)
{
    const juce::File folder ("/pads");
    juce::Array<juce::File> files;
    // "._C.wav": the copy macOS leaves beside a file in a pack unzipped elsewhere.
    for (const auto* name : { "C.wav", "Pad D.flac", "E.wav", "Warm E.ogg", "Notes.txt", "A b.wav", "Bb.mp3", "._C.wav", "._Pad.wav" })
        files.add (folder.getChildFile (name));

    const auto placed = drovane::placeFilesByName (files);

    EXPECT_EQ (placed.placedKeys, (std::vector<int> { C, D, Bb }));
    EXPECT_EQ (placed.byKey[C], files[0]);
    EXPECT_EQ (placed.byKey[D], files[1]);
    EXPECT_EQ (placed.byKey[Bb], files[6]);
    EXPECT_EQ (placed.byKey[E], juce::File());   // two files for E: neither

    ASSERT_EQ (placed.refused.size(), 4u);
    const std::tuple<int, NotPlaced, int> expected[] = {
        { 2, NotPlaced::sharedKey, E }, { 3, NotPlaced::sharedKey, E }, { 4, NotPlaced::noKey, -1 }, { 5, NotPlaced::twoKeys, -1 },
    };
    for (size_t i = 0; i < placed.refused.size(); ++i)
    {
        const auto& [index, reason, key] = expected[i];
        EXPECT_EQ (placed.refused[i].file, files[index]) << i;
        EXPECT_EQ (placed.refused[i].reason, reason) << i;
        EXPECT_EQ (placed.refused[i].key, key) << i;
    }

    EXPECT_EQ (drovane::describe (placed.refused[0]), "another file names the same key (E)");
    EXPECT_EQ (drovane::describe (placed.refused[2]), "no key in its name");
    EXPECT_EQ (drovane::describe (placed.refused[3]), "more than one key in its name (A, Ab, B)");
}

// Weak names give way to a strong one and share a key with each other, marked so that a
// listener may still place them; alone, a weak name takes its key.
TEST (PlaceFilesByName, AWeakNameTakesAKeyOnlyAlone)
{
    const juce::File folder ("/pads");
    const auto dream = folder.getChildFile ("Dream A Little.wav"), am = folder.getChildFile ("I Am Pad.wav"),
               named = folder.getChildFile ("Pad A.wav");

    const auto alone = drovane::placeFilesByName ({ dream });
    EXPECT_EQ (alone.byKey[A], dream);
    EXPECT_TRUE (alone.weakByKey[A]);

    const auto withStrong = drovane::placeFilesByName ({ dream, named });
    EXPECT_EQ (withStrong.byKey[A], named);
    EXPECT_FALSE (withStrong.weakByKey[A]);
    ASSERT_EQ (withStrong.refused.size(), 1u);
    EXPECT_EQ (withStrong.refused[0].file, dream);
    EXPECT_TRUE (withStrong.refused[0].weakName);

    const auto twoWeak = drovane::placeFilesByName ({ dream, am });
    EXPECT_TRUE (twoWeak.placedKeys.empty());
    ASSERT_EQ (twoWeak.refused.size(), 2u);
    for (const auto& refused : twoWeak.refused)
    {
        EXPECT_EQ (refused.reason, NotPlaced::sharedKey);
        EXPECT_TRUE (refused.weakName);
    }
}

TEST (PlaceFilesByName, TwelveNamedFilesFillEveryKey)
{
    juce::Array<juce::File> files;
    for (const auto* name : { "B.wav", "Bb.wav", "A.wav", "Ab.wav", "G.wav", "F#.wav", "F.wav", "E.wav", "Eb.wav", "D.wav", "C#.wav", "C.wav" })
        files.add (juce::File ("/pads").getChildFile (name));

    const auto placed = drovane::placeFilesByName (files);

    EXPECT_EQ (placed.placedKeys.size(), 12u);
    EXPECT_TRUE (placed.refused.empty());
    for (int key = 0; key < 12; ++key)
        EXPECT_EQ (placed.byKey[(size_t) key], files[11 - key]) << key;
}
} // namespace
