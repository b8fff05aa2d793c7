#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "tests/support/PadLibrary.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

// A slice of pads made as libraries make them (SoundFont chords through libfluidsynth,
// processed with sox, encoded): the hard cases of each kind heard right, or unsure where
// there is no key.
namespace
{
using testsupport::LibraryPad;
using testsupport::PadFamily;
using testsupport::PadFileFormat;
using testsupport::Processing;

constexpr const char* fluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* museScore = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, Bb = 10;

LibraryPad libraryPad (const char* what, PadFamily family, std::optional<int> key, int program, std::vector<std::vector<int>> chords)
{
    LibraryPad pad;
    pad.description = what;
    pad.family = family;
    pad.key = key;
    pad.soundFont = fluid;
    pad.program = program;
    pad.chords = std::move (chords);
    pad.seconds = 8.0;
    return pad;
}

std::vector<LibraryPad> slice()
{
    std::vector<LibraryPad> pads;

    // Right channel the left delayed by 18.2 ms: a mono mix cancels the E2 in the bass and
    // its odd harmonics.
    auto widened = libraryPad ("Haas-widened pad", PadFamily::widened, E, 89, { { 40, 47, 52, 56, 59 } });
    widened.processings = { Processing::widen };
    widened.widenMs = 18.2;
    pads.push_back (widened);

    // The root quiet in the bass, the fifth the lowest loud note.
    auto weakBass = libraryPad ("weak-bass pad", PadFamily::clean, F, 48, { { 41, 48, 57, 65, 69 } });
    weakBass.velocities = { 30 };
    pads.push_back (weakBass);

    // Tuned 45 cents sharp, with chorus: a semitone off if the tuning flips side.
    auto tuned = libraryPad ("+45 cent chorus pad", PadFamily::combined, A, 91, { { 45, 57, 60, 64, 69 } });
    tuned.tuningCents = 45.0f;
    tuned.processings = { Processing::chorus };
    tuned.format = PadFileFormat::ogg;
    tuned.sampleRate = 48000.0;
    pads.push_back (tuned);

    // Kick, snare, hats and toms: the toms' bodies ring at a pitch, yet hold no key.
    auto drums = libraryPad ("drum loop", PadFamily::noKey, std::nullopt, 0, {});
    drums.drums = true;
    pads.push_back (drums);

    pads.push_back (libraryPad ("chromatic cluster", PadFamily::noKey, std::nullopt, 89, { { 48, 49, 50, 51, 52, 53 } }));

    // C major over its third: the key is the chord's root, not the bass note.
    auto inversion = libraryPad ("C/E", PadFamily::inversion, C, 52, { { 40, 48, 55, 60, 64 } });
    inversion.soundFont = museScore;
    inversion.format = PadFileFormat::mp3;
    pads.push_back (inversion);

    // I-IV-I over a moving bass, the tonic half the time.
    auto moving = libraryPad ("I-IV-I on G", PadFamily::movement, G, 88, { { 43, 55, 59, 62 }, { 36, 55, 60, 64 }, { 43, 55, 59, 62 } });
    moving.chordShares = { 0.3, 0.4, 0.3 };
    moving.format = PadFileFormat::flac;
    pads.push_back (moving);

    juce::ignoreUnused (Bb);
    return pads;
}

TEST (KeyDetectorOnLibraryPads, HearsTheKeyALibraryNamesOrIsUnsure)
{
    if (! testsupport::canMakePadLibrary())
        GTEST_SKIP() << "needs the SoundFonts, sox and encoders scripts/setup.sh installs";

    const testsupport::TemporaryAudioFolder folder;
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;

    for (const auto& pad : slice())
    {
        SCOPED_TRACE (pad.description);
        juce::String error;
        const auto file = testsupport::makeLibraryPad (pad, folder.folder(), pad.description.replaceCharacters ("/+ ", "___"), error);
        ASSERT_TRUE (file.existsAsFile()) << error;

        const auto heard = drovane::listenToFile (file, formats, detector, error);
        ASSERT_TRUE (heard.has_value()) << error;
        EXPECT_EQ (heard->key, pad.key) << drovane::describe (*heard) << ", best " << heard->best << ", confidence " << heard->confidence;
    }
}
} // namespace
