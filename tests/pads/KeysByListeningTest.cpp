#include "pads/engine/KeysByListening.h"
#include "pads/engine/PadFormats.h"
#include "tests/support/PadCorpus.h"

#include <gtest/gtest.h>

// Files placed by name first and by their sound where the name gives no key: a name
// always wins, a key goes to one file only, and what listening could not settle says why.
namespace
{
using testsupport::CorpusPad;

class KeysByListening : public testing::Test
{
protected:
    KeysByListening() { drovane::registerPadFormats (formats); }

    juce::File pad (const juce::String& name, int key) const
    {
        return testsupport::writePad (folder, name, CorpusPad { key % 9, key, 0.0f, false, 8.0 });
    }

    juce::File noise (const juce::String& name) const
    {
        juce::AudioBuffer<float> audio (1, 8 * 44100);
        juce::Random random (5);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, random.nextFloat() - 0.5f);
        return folder.write (name, testsupport::asTestAudio (std::move (audio), 44100.0));
    }

    std::optional<drovane::Placement> place (const juce::Array<juce::File>& files, const drovane::CarryOn& carryOn = [] (int, int) { return true; })
    {
        return drovane::placeByListening (drovane::placeFilesByName (files), formats, detector, carryOn);
    }

    testsupport::TemporaryAudioFolder folder;
    juce::AudioFormatManager formats;
    drovane::KeyDetector detector;
};

TEST_F (KeysByListening, PlacesWhatTheNamesLeaveWhenTheSoundIsSureAndTheKeyFree)
{
    const auto noise = this->noise ("Noise.wav");

    const juce::Array<juce::File> files {
        pad ("Pad 1.wav", 4),          // E by its sound
        pad ("Warm C.wav", 9),         // C by its name, though it sounds like A
        pad ("Shimmer.wav", 0),        // C, which the name above took
        pad ("Air 1.wav", 5),          // F, heard in two files: neither is placed
        pad ("Air 2.wav", 5),
        pad ("C and G pad.wav", 7),    // G, one of its name's keys
        pad ("D and Bb pad.wav", 11),       // B, none of them
        noise,
    };

    const auto placement = place (files);
    ASSERT_TRUE (placement.has_value());
    const auto& placed = placement->placed;

    EXPECT_EQ (placed.placedKeys, (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (placement->heardKeys, (std::vector<int> { 4, 7 }));
    EXPECT_EQ (placed.byKey[0], files[1]);
    EXPECT_EQ (placed.byKey[4], files[0]);
    EXPECT_EQ (placed.byKey[7], files[5]);

    ASSERT_EQ (placement->disagreements.size(), 1u);
    EXPECT_EQ (drovane::describe (placement->disagreements.front()), "Warm C.wav: named C, sounds like A");

    juce::StringArray refused;
    for (size_t i = 0; i < placed.refused.size(); ++i)
        refused.add (placed.refused[i].file.getFileName() + ": " + drovane::whyNotPlaced (placed.refused[i], placement->notHeard[i]));
    EXPECT_EQ (refused.joinIntoString ("\n"), "Shimmer.wav: no key in its name, nor by listening: sounds like C, which another file names\n"
                                              "Air 1.wav: no key in its name, nor by listening: sounds like F, as another file does\n"
                                              "Air 2.wav: no key in its name, nor by listening: sounds like F, as another file does\n"
                                              "D and Bb pad.wav: more than one key in its name (D, Bb), nor by listening: sounds like B, which its name does not hold\n"
                                              "Noise.wav: no key in its name, nor by listening: no steady notes to hear a key in");
}

// Title words giving A weakly do not refuse each other: sure listening places them apart
// and says whose name it overruled; one listening cannot place keeps its name's key. The
// keys stay in order whichever way they were placed.
TEST_F (KeysByListening, SureListeningOverrulesWeakNames)
{
    const juce::Array<juce::File> files {
        pad ("Bb.wav", 10), pad ("Dream A Little.wav", 4), pad ("I Am Pad.wav", 7), noise ("Take a Breath.wav"),
    };

    const auto placement = place (files);
    ASSERT_TRUE (placement.has_value());
    const auto& placed = placement->placed;

    EXPECT_EQ (placed.placedKeys, (std::vector<int> { 4, 7, 9, 10 }));
    EXPECT_EQ (placed.byKey[4], files[1]);
    EXPECT_EQ (placed.byKey[7], files[2]);
    EXPECT_EQ (placed.byKey[9], files[3]);
    EXPECT_EQ (placed.byKey[10], files[0]);
    EXPECT_TRUE (placed.refused.empty());
    EXPECT_EQ (placement->heardKeys, (std::vector<int> { 4, 7 }));

    juce::StringArray overruled;
    for (const auto& o : placement->overruled)
        overruled.add (drovane::describeOverruling (o));
    EXPECT_EQ (overruled.joinIntoString ("\n"), "Dream A Little.wav: sounds like E, the A in its name overruled\n"
                                                "I Am Pad.wav: sounds like G, the A in its name overruled");
}

TEST_F (KeysByListening, StopsWhenAskedAndReportsItsProgress)
{
    const juce::Array<juce::File> files { pad ("A.wav", 9), pad ("Pad.wav", 2), pad ("Notes.wav", 3) };
    std::vector<std::pair<int, int>> progress;

    EXPECT_FALSE (place (files, [&] (int listened, int toListen)
    {
        progress.emplace_back (listened, toListen);
        return listened < 2;
    }).has_value());
    EXPECT_EQ (progress, (std::vector<std::pair<int, int>> { { 0, 3 }, { 1, 3 }, { 2, 3 } }));
}
} // namespace
