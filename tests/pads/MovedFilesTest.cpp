/*
 * Tests that assigning files restores a project whose saved paths no longer exist. A processor
 * loads pads, its state is saved, and the files are then moved or deleted. Files given again for
 * some keys let the other missing keys be found by file name in the given files' folders. Keys
 * whose files still exist keep them, and the returned array holds only the files that were found,
 * not the ones given.
 */
#include "tests/pads/ProcessorProbe.h"
#include "tests/pads/StatusTexts.h"
#include "tests/support/SavedState.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

using namespace statustext;

namespace
{
// A project moved to another folder or machine: its saved paths no longer exist, and the
// user gives one pad again from where the files are now.
class MovedFiles : public testing::Test
{
protected:
    /** A short WAV at a path inside the test's folder. */
    juce::File write (const juce::String& path)
    {
        // Creates the parent folder first, so that nested paths such as "Pads/Pad 0.wav" can be
        // written.
        audioFolder.path (path).getParentDirectory().createDirectory();
        testsupport::TestAudio audio;
        audio.frames = 4800;
        return audioFolder.write (path, audio);
    }

    static std::array<juce::File, DrovaneProcessor::numKeys> given (std::initializer_list<std::pair<int, juce::File>> files)
    {
        // Keys left out of the list stay an empty juce::File; each listed key must lie in 0 to
        // numKeys - 1 to index the array.
        std::array<juce::File, DrovaneProcessor::numKeys> byKey;
        for (const auto& [key, file] : files)
            byKey[(size_t) key] = file;
        return byKey;
    }

    /** The paths a saved state holds, key by key. */
    static juce::StringArray savedPaths (DrovaneProcessor& p)
    {
        const auto state = testsupport::save (p);
        // Each key's path is read from the saved XML's attribute "file" followed by the key
        // number.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::StringArray paths;
        for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
            paths.add (xml->getStringAttribute ("file" + juce::String (key)));
        return paths;
    }

    testsupport::TemporaryAudioFolder audioFolder;
    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
};

TEST_F (MovedFiles, ARenamedFolderComesBackWholeFromOneFileGivenAgain)
{
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        ASSERT_EQ (probe.load (key, write ("Pads/Pad " + juce::String (key) + ".wav")), ready);

    // Saved before the move, so the state still points into "Pads".
    const auto state = testsupport::save (processor);
    const auto moved = audioFolder.path ("Pads on the new machine");
    ASSERT_TRUE (audioFolder.path ("Pads").moveFileTo (moved));

    DrovaneProcessor restored;
    ProcessorProbe restoredProbe (restored);
    testsupport::load (restored, state);
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        ASSERT_EQ (restoredProbe.settledStatus (key), missing) << key;

    // Only key 5 is given; every other key should be found as "Pad N.wav" in the same moved
    // folder. Key 5's entry in the result stays empty because it was given, not found.
    const auto found = restored.assignFiles (given ({ { 5, moved.getChildFile ("Pad 5.wav") } }));

    juce::StringArray expected;
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        const auto file = moved.getChildFile ("Pad " + juce::String (key) + ".wav");
        EXPECT_EQ (restoredProbe.settledStatus (key), ready) << key;
        EXPECT_EQ (found[(size_t) key], key == 5 ? juce::File() : file) << key;
        expected.add (file.getFullPathName());
    }

    // The saved state now holds the new folder's paths for every key.
    EXPECT_EQ (savedPaths (restored), expected);
}

TEST_F (MovedFiles, OnlyKeysWhoseFilesAreGoneAreLookedForInEachGivenFilesFolder)
{
    const auto elsewhere = write ("Elsewhere/Kept.wav");
    const auto gone = write ("Old/Gone.wav");
    const auto goneToo = write ("Old/Also gone.wav");
    const auto neverFound = write ("Old/Lost.wav");

    // Key 0's file still exists, so it must not be swapped for New/Kept.wav.
    ASSERT_EQ (probe.load (0, elsewhere), ready);   // still there: stays, though "New" has one too
    for (const auto& [key, file] : { std::pair { 2, neverFound }, { 3, gone }, { 5, goneToo } })
        ASSERT_EQ (probe.load (key, file), ready);
    ASSERT_TRUE (audioFolder.path ("Old").deleteRecursively());

    write ("New/Kept.wav");
    const auto foundFile = write ("New/Gone.wav");
    const auto foundElsewhere = write ("Other/Also gone.wav");

    // Gone.wav turns up in New and Also gone.wav in Other, but Lost.wav is in neither, so key 2
    // keeps only its old name.
    const auto found = processor.assignFiles (given ({ { 4, write ("New/Given.wav") }, { 6, write ("Other/Given too.wav") } }));

    const juce::StringArray expectedNames { "Kept.wav", "", "Lost.wav", "Gone.wav", "Given.wav", "Also gone.wav", "Given too.wav", "", "", "", "", "" };
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        EXPECT_EQ (processor.getFileName (key), expectedNames[key]) << key;

    EXPECT_EQ (processor.getLoadStatus (0), ready);
    EXPECT_EQ (probe.settledStatus (3), ready);
    EXPECT_EQ (probe.settledStatus (5), ready);
    EXPECT_EQ (found, given ({ { 3, foundFile }, { 5, foundElsewhere } }));
}
} // namespace
