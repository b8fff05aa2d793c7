/*
 * Checks the processor's eleven factory programs: their names, that out-of-range indices and
 * renames are ignored, the pitch maps a program writes for each root, how synced times are stored
 * as division positions, and which parameters a program change touches. Each test builds a fresh
 * DrovaneV2Processor, drives it through setCurrentProgram and the testsupport parameter helpers,
 * then reads back parameters, root maps or saved state. ProcessorSpy records listener
 * notifications so the last test can require exactly one gesture per changed range parameter.
 */
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/processor/Presets.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/PitchMasks.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

#include <map>

using testsupport::notes;
using testsupport::plain;
using testsupport::setPlain;

namespace
{
// Counts begin/end gestures per parameter index and any whole-processor notification.
struct ProcessorSpy : public juce::AudioProcessorListener
{
    // The spy registers itself on construction and unregisters in its destructor, so it must be
    // destroyed before the processor it watches; declaring it after the processor in the same
    // scope gives that order.
    explicit ProcessorSpy (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ProcessorSpy() override { processor.removeListener (this); }

    // Value changes are not counted; the tests only check gestures and whole-processor changes.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++processorChanges; }
    // std::map::operator[] value-initialises a missing key to 0, so the first gesture on an index
    // records 1.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    juce::AudioProcessor& processor;
    // Keyed by parameter index so they can be compared directly with a map built through indexOf.
    std::map<int, int> begins, ends;
    int processorChanges = 0;
};

// Translates a parameter ID into the index the listener callbacks report; id must name a parameter
// of the tree, since getParameter returns null otherwise and the result is dereferenced.
int indexOf (DrovaneV2Processor& processor, const char* id)
{
    return processor.parameters.getParameter (id)->getParameterIndex();
}
} // namespace

TEST (Presets, NamesAndOutOfRangeIndices)
{
    DrovaneV2Processor processor;
    // Listed in program index order: the four minor programs come last, after Sprinkle.
    const char* const expected[] = { "Drone", "Drone Low", "Drone 1+5", "Texture", "Texture Thick", "Melody",
                                     "Sprinkle", "Texture (minor)", "Texture Thick (minor)", "Melody (minor)",
                                     "Sprinkle (minor)" };

    // ASSERT rather than EXPECT, so a different count stops the test before the loop compares
    // names against the array's 11 entries.
    ASSERT_EQ (processor.getNumPrograms(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (processor.getProgramName (i), expected[i]);
    // -1 and 11 sit one step outside 0..10 on each side and must give an empty name rather than a
    // neighbour's.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (11), "");

    // Factory names are fixed: a rename is accepted and has no effect.
    processor.changeProgramName (3, "Renamed");
    EXPECT_EQ (processor.getProgramName (3), "Texture");

    // Program 5 plus a toggled pitch gives a state unlike the default, so an out-of-range call
    // that reset or reloaded anything would show in the saved bytes.
    processor.setCurrentProgram (5);
    processor.togglePitch (40);
    const auto before = testsupport::save (processor);

    for (int index : { -1, 11 })
    {
        // An out-of-range program must leave both the current program index and every saved byte
        // unchanged.
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 5) << index;
        EXPECT_EQ (testsupport::save (processor), before) << index;
    }
}

TEST (Presets, PitchMapsPerProgramAndRoot)
{
    // selected and locked are 64-bit masks built by notes from MIDI note numbers, compared with
    // the given root's map after the program change.
    struct Case { int program, root; std::uint64_t selected, locked; };
    const Case cases[] = {
        { 0, 0, notes ({ 48 }), notes ({ 48 }) },                      // Drone: the root, an octave up
        { 1, 11, notes ({ 47 }), notes ({ 47 }) },                     // Drone Low: the grid's first octave
        { 2, 7, notes ({ 55, 62 }), notes ({ 55, 62 }) },              // Drone 1+5: root and fifth
        { 2, 11, notes ({ 59, 66 }), notes ({ 59, 66 }) },
        { 3, 0, notes ({ 60, 62, 64, 67, 69 }), 0 },                   // Texture
        { 7, 9, notes ({ 60, 62, 64, 67, 69 }), 0 },                   // Texture (minor) on A: the same notes
        { 9, 0, notes ({ 67, 70, 72, 75, 77, 79, 82 }), 0 },           // Melody (minor): Melody's range
        { 4, 6, notes ({ 54, 56, 58, 61, 63, 66, 68, 70, 73, 75 }), 0 },   // Texture Thick on F#, 54..77
    };

    for (const auto& c : cases)
    {
        DrovaneV2Processor processor;
        processor.setCurrentProgram (c.program);

        // Programs write maps for roots other than the current one: the cases read roots 0, 6, 7,
        // 9 and 11 while the current root stays at its default of 2.
        const auto& map = processor.rootMaps[(size_t) c.root];
        EXPECT_EQ (map.selected.load(), c.selected) << "program " << c.program << " root " << c.root;
        EXPECT_EQ (map.locked.load(), c.locked) << "program " << c.program << " root " << c.root;
        EXPECT_EQ (processor.getCurrentProgram(), c.program);
        EXPECT_EQ (processor.currentRoot.load(), 2) << "a program never changes the root";
    }
}

TEST (Presets, SyncedTimesAreTheStoredFormOfTheNearestDivision)
{
    // seconds is a plain time, stored is what toPresetTime writes when sync is on, and division is
    // the index the matching lookup recovers from that stored value.
    struct Case { float seconds; bool isSpace; float stored; int division; };
    const Case cases[] = {
        { 5.0f, false, 50.0167f, 10 },   // 10 beats: "2"
        { 12.0f, false, 55.0083f, 11 },  // 24 beats, as far from "4" as from "8": the shorter wins
        { 1.0f, true, 36.9231f, 7 },     // "1/2"
        { 4.0f, true, 50.7692f, 10 },    // "2"
        { 0.2f, false, 0.1f, 0 },        // "1/8T"
        { 0.5f, false, 20.0667f, 4 },    // "1/4"
        { 0.0f, true, 0.0f, -1 },        // below 1/6 beat: no rest
        { 0.1f, true, 4.6154f, 0 },      // "1/8T"
        { 15.0f, false, 60.0f, 12 },     // "8"
    };

    for (const auto& c : cases)
    {
        const auto stored = drovanev2::toPresetTime (c.seconds, c.isSpace, true);
        // A 1e-4 tolerance covers float rounding of the stored positions, which are given to four
        // decimals.
        EXPECT_NEAR (stored, c.stored, 1.0e-4f) << c.seconds;
        // Space and movement need their own lookups because their stored scales differ: 4.0 s of
        // space stores 50.7692 and 5.0 s of movement stores 50.0167, yet both map back to division
        // 10.
        EXPECT_EQ (c.isSpace ? drovanev2::spaceDivision (stored) : drovanev2::movementDivision (stored), c.division)
            << c.seconds;
        // With sync off the stored form is the plain number of seconds, so the input must come
        // back exactly, not merely within the tolerance.
        EXPECT_EQ (drovanev2::toPresetTime (c.seconds, c.isSpace, false), c.seconds);
    }
}

TEST (Presets, RangesInSecondsOrAsStoredDivisions)
{
    // Expected values are plain parameter values: seconds when sync is off, stored division
    // positions when it is on; densities are whole counts.
    struct Case { int program; bool sync; float movementMin, movementMax, spaceMin, spaceMax; int densityMin, densityMax; };
    const Case cases[] = {
        { 5, false, 0.2f, 0.5f, 0.0f, 0.1f, 1, 1 },                   // Melody in seconds
        { 3, true, 50.0167f, 55.0083f, 36.9231f, 50.7692f, 2, 4 },     // "2", "4", "1/2", "2"
        { 5, true, 0.1f, 20.0667f, 0.0f, 4.6154f, 1, 1 },              // "1/8T", "1/4", no rest, "1/8T"
        { 0, true, 50.0167f, 60.0f, 0.0f, 0.0f, 0, 0 },                // Drone: "8" is the range's top
        { 10, false, 0.4f, 1.2f, 1.0f, 4.0f, 1, 2 },                   // Sprinkle (minor)
    };

    for (const auto& c : cases)
    {
        DrovaneV2Processor processor;
        // Sync is set before the program change because the program writes its ranges in the form
        // the sync switch selects at that moment.
        setPlain (processor.parameters, "sync", c.sync ? 1.0f : 0.0f);
        processor.setCurrentProgram (c.program);

        // The time parameters keep their 0.1 s step, which never moves a stored division.
        const std::pair<const char*, float> expected[] = {
            { "movementMin", c.movementMin }, { "movementMax", c.movementMax },
            { "spaceMin", c.spaceMin },       { "spaceMax", c.spaceMax },
            { "densityMin", (float) c.densityMin }, { "densityMax", (float) c.densityMax },
        };
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (plain (processor.parameters, id), value, 0.05f) << "program " << c.program << " " << id;

        // The division checks below only apply where the ranges hold stored divisions.
        if (! c.sync)
            continue;

        // Comparing divisions rather than numbers accepts the step-snapped values in settings() as
        // long as each still lands on the intended division.
        const auto settings = processor.settings();
        EXPECT_EQ (drovanev2::movementDivision (settings.movementMin), drovanev2::movementDivision (c.movementMin));
        EXPECT_EQ (drovanev2::movementDivision (settings.movementMax), drovanev2::movementDivision (c.movementMax));
        EXPECT_EQ (drovanev2::spaceDivision (settings.spaceMin), drovanev2::spaceDivision (c.spaceMin));
        EXPECT_EQ (drovanev2::spaceDivision (settings.spaceMax), drovanev2::spaceDivision (c.spaceMax));
    }
}

TEST (Presets, ChangesOnlyTheSixRangesWithOneGestureEach)
{
    DrovaneV2Processor processor;
    // Root 9 is set before the spy exists, so its gestures are not counted; the program change
    // must then leave it in place.
    processor.requestRoot (9);
    // A spread of parameters from other groups (chord movement, jump bias, velocity, MIDI channel,
    // a modulator's controller, tonic input); each must keep the value set here after the program
    // change.
    const std::pair<const char*, float> untouched[] = {
        { "chordMovement", 0.0f }, { "jumpBias", 80.0f }, { "velocityMin", 20.0f },
        { "channel", 4.0f },       { "lfo3_cc", 74.0f },  { "tonicFromMidi", 1.0f },
    };
    for (const auto& [id, value] : untouched)
        setPlain (processor.parameters, id, value);

    // Created after the setup writes, so only the program change's notifications are counted.
    ProcessorSpy spy (processor);
    processor.setCurrentProgram (10);

    for (const auto& [id, value] : untouched)
        EXPECT_EQ (plain (processor.parameters, id), value) << id;
    EXPECT_EQ (processor.currentRoot.load(), 9);
    EXPECT_EQ (plain (processor.parameters, "root"), 9.0f);

    std::map<int, int> once;
    for (auto* id : { "movementMin", "movementMax", "spaceMin", "spaceMax", "densityMin", "densityMax" })
        once[indexOf (processor, id)] = 1;

    // Exactly one begin and one end per range parameter and no entry for any other index: the six
    // ranges are written as separate gestures and nothing else is touched.
    EXPECT_EQ (spy.begins, once);
    EXPECT_EQ (spy.ends, once);
    // The program switch is reported only through parameter gestures, never through
    // audioProcessorChanged.
    EXPECT_EQ (spy.processorChanges, 0);
}
