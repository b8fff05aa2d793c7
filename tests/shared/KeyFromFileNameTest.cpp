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

TEST (KeyFromFileName, NamesWithNoneOrTwoGiveNoKey)
{
    const std::pair<const char*, NotPlaced> cases[] = {
        { "Pad.wav", NotPlaced::noKey }, { "Major.wav", NotPlaced::noKey }, { "C3.wav", NotPlaced::noKey },
        { "Am.wav", NotPlaced::noKey }, { "H.wav", NotPlaced::noKey }, { "Cx.wav", NotPlaced::noKey },
        { "01.wav", NotPlaced::noKey }, { ".wav", NotPlaced::noKey }, { "# .wav", NotPlaced::noKey },
        { "C to G.wav", NotPlaced::twoKeys }, { "A pad in D.wav", NotPlaced::twoKeys }, { "C - C.wav", NotPlaced::twoKeys },
        { "Pad C sharp Db.wav", NotPlaced::twoKeys },
    };

    for (const auto& [name, reason] : cases)
    {
        const auto result = drovane::keyFromFileName (name);
        EXPECT_FALSE (result.key.has_value()) << name;
        EXPECT_EQ (result.reason, reason) << name;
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
    for (const auto* name : { "C.wav", "Pad D.flac", "E.wav", "Warm E.ogg", "Notes.txt", "C to G.wav", "Bb.mp3" })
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

    EXPECT_EQ (drovane::describe (NotPlaced::sharedKey), "another file names the same key");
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
