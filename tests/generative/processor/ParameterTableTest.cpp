/*
 * Pins the processor's 66 parameters against a hand-written table, checking each parameter's
 * order, id, name, kind, range, step, default in real units, version hint, label, meta flag and
 * choice list. Further tests check the processor's identity and fresh state, the format of
 * modulator ids, and that every ParameterIndex entry names its id in the id table.
 */
#include "generative/processor/ParameterIds.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/PitchMasks.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

namespace
{
using drovanev2::ParameterIndex;

// Derived from the parameter's class in kindOf; anything not a bool, int or choice parameter
// counts as floating.
enum class Kind { boolean, integer, floating, choice };

struct Row
{
    juce::String id, name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    int versionHint;
    juce::String label {};
    juce::StringArray choices {};
};

// keyNames are both the root's choices and the names of the key_ toggles; keySuffixes give those
// toggles' id endings in the same order.
const juce::StringArray keyNames { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
const juce::StringArray keySuffixes { "c", "cs", "d", "eb", "e", "f", "fs", "g", "ab", "a", "bb", "b" };

// The published parameter layout, written out independently of the processor's own tables.
std::vector<Row> expectedLayout()
{
    std::vector<Row> rows;
    // Fields are id, name, kind, minimum, maximum, step, default, version hint, label and choices;
    // the root defaults to 2, which is D.
    rows.push_back ({ "root", "Root Key", Kind::choice, 0, 11, 1, 2, 1, {}, keyNames });

    for (int k = 0; k < 12; ++k)
        rows.push_back ({ "key_" + keySuffixes[k], "Root " + keyNames[k], Kind::boolean, 0, 1, 1, k == 2 ? 1.0f : 0.0f, 2 });

    rows.push_back ({ "movementMin", "Movement Min", Kind::floating, 0.1f, 60, 0.1f, 5, 1 });
    rows.push_back ({ "movementMax", "Movement Max", Kind::floating, 0.1f, 60, 0.1f, 15, 1 });
    rows.push_back ({ "spaceMin", "Space Min", Kind::floating, 0, 60, 0.1f, 0, 1 });
    rows.push_back ({ "spaceMax", "Space Max", Kind::floating, 0, 60, 0.1f, 0, 1 });
    rows.push_back ({ "sync", "Tempo Sync", Kind::boolean, 0, 1, 1, 0, 1 });
    rows.push_back ({ "chordMovement", "Chord Movement", Kind::boolean, 0, 1, 1, 1, 1 });
    rows.push_back ({ "densityMin", "Density Min (notes)", Kind::integer, 0, 8, 1, 1, 1 });
    rows.push_back ({ "densityMax", "Density Max (notes)", Kind::integer, 0, 8, 1, 3, 1 });
    rows.push_back ({ "jumpBias", "Jump Bias", Kind::integer, 0, 100, 1, 50, 1 });
    rows.push_back ({ "channel", "MIDI Channel", Kind::integer, 1, 16, 1, 1, 1 });
    rows.push_back ({ "mode", "Playback Mode", Kind::choice, 0, 1, 1, 0, 1, {}, { "Transport", "Manual" } });
    rows.push_back ({ "run", "Run", Kind::boolean, 0, 1, 1, 0, 1 });

    const char* fields[] = { "enabled", "cc", "valueMin", "valueMax", "waitMin", "waitMax", "glideMin", "glideMax" };
    const char* captions[] = { "Enabled", "CC", "Value Min", "Value Max", "Wait Min", "Wait Max", "Glide Min", "Glide Max" };
    const float maxima[] = { 1, 119, 127, 127, 100, 100, 100, 100 };
    const float ccDefaults[] = { 11, 1, 2, 3 };
    const float otherDefaults[] = { 0, 0, 23, 127, 25, 45, 15, 35 };

    // Four modulators with eight fields each give 32 rows, from lfo1_enabled to lfo4_glideMax.
    for (int n = 0; n < 4; ++n)
    {
        for (int f = 0; f < 8; ++f)
        {
            // Only modulator 1 is enabled by default, the default controllers are 11, 1, 2 and 3,
            // and the other fields share otherDefaults, whose first two entries go unused.
            const auto defaultValue = f == 0 ? (n == 0 ? 1.0f : 0.0f) : f == 1 ? ccDefaults[n] : otherDefaults[f];
            rows.push_back ({ "lfo" + juce::String (n + 1) + "_" + fields[f],
                              "Modulator " + juce::String (n + 1) + " " + captions[f],
                              f == 0 ? Kind::boolean : Kind::integer, 0, maxima[f], 1, defaultValue, 2 });
        }
    }

    // "Any channel" followed by 1 to 16, so choice n means channel n.
    juce::StringArray channels { "Any channel" };
    for (int c = 1; c <= 16; ++c)
        channels.add (juce::String (c));

    rows.push_back ({ "passThrough", "MIDI Note Pass-through", Kind::boolean, 0, 1, 1, 1, 1 });
    rows.push_back ({ "ccPassThrough", "MIDI CC Pass-through", Kind::boolean, 0, 1, 1, 1, 2 });
    rows.push_back ({ "tonicChannel", "Tonic MIDI Channel", Kind::choice, 0, 16, 1, 0, 3, {}, channels });
    rows.push_back ({ "tonicOctave", "Tonic MIDI Octave", Kind::choice, 0, 11, 1, 0, 3, {},
                      { "Any octave", "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9" } });
    rows.push_back ({ "tonicFromMidi", "Tonic from MIDI", Kind::boolean, 0, 1, 1, 0, 3 });
    rows.push_back ({ "consumeTonic", "Consume Tonic Notes", Kind::boolean, 0, 1, 1, 1, 3 });
    rows.push_back ({ "velocityMin", "Velocity Min", Kind::integer, 1, 127, 1, 90, 1 });
    rows.push_back ({ "velocityMax", "Velocity Max", Kind::integer, 1, 127, 1, 110, 1 });
    // The only parameter with a label.
    rows.push_back ({ "fadeIn", "Fade In", Kind::floating, 0, 60, 0.1f, 0, 4, "s" });
    return rows;
}

Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr) return Kind::boolean;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr) return Kind::integer;
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return Kind::choice;
    return Kind::floating;
}
} // namespace

TEST (GenerativeParameters, LayoutMatchesThePublishedTable)
{
    DrovaneV2Processor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = expectedLayout();

    // 1 root, 12 key toggles, 12 general settings, 32 modulator fields and 9 MIDI and velocity
    // settings make 66.
    ASSERT_EQ (expected.size(), 66u);
    ASSERT_EQ ((size_t) parameters.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        // Parameters are matched by index, so order is checked as well as content.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE ("parameter #" + std::to_string (i + 1) + " " + row.id.toStdString());

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (p->getParameterID(), row.id);
        // A length limit of 100 leaves the full name for comparison.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (kindOf (p), row.kind);
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The normalised default is converted back into the parameter's own units before it is
        // compared.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_EQ (p->getVersionHint(), row.versionHint);
        EXPECT_EQ (p->getLabel(), row.label);
        // Only the key_ toggles are meta parameters.
        EXPECT_EQ (p->isMetaParameter(), row.id.startsWith ("key_"));

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            EXPECT_EQ (choice->choices, row.choices);
        }
    }
}

TEST (GenerativeParameters, IdentityAndFreshState)
{
    DrovaneV2Processor processor;

    EXPECT_EQ (processor.getName(), "Ostrevo");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 0);
    EXPECT_EQ (processor.getNumPrograms(), 11);
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    // A fresh processor's root is 2, the same as the root parameter's default.
    EXPECT_EQ (processor.currentRoot.load(), 2);
    EXPECT_FALSE (processor.publishedRunning.load());
    for (auto& value : processor.publishedModulatorValues)
        EXPECT_EQ (value.load(), -1);

    // D major pentatonic over MIDI 48..83: D E F# A B in three octaves.
    const auto dPentatonic = testsupport::majorPentatonic (2, 48, 83);

    EXPECT_EQ (processor.selectedPitches(), dPentatonic);
    // Five pitch classes over three octaves give 15 set bits.
    EXPECT_EQ (std::bitset<64> (dPentatonic).count(), 15u);
    EXPECT_EQ (processor.lockedPitches(), 0u);
}

TEST (GenerativeParameters, ModulatorIds)
{
    // Both arguments are zero-based; the modulator number in the id is one-based, and field 7 is
    // glideMax.
    EXPECT_EQ (DrovaneV2Processor::lfoId (0, 0), "lfo1_enabled");
    EXPECT_EQ (DrovaneV2Processor::lfoId (1, 1), "lfo2_cc");
    EXPECT_EQ (DrovaneV2Processor::lfoId (3, 7), "lfo4_glideMax");
}

//==============================================================================
TEST (ParameterIndex, NamesEachEntryOfTheIdTable)
{
    const std::pair<ParameterIndex, const char*> expected[] = {
        { ParameterIndex::root, "root" },           { ParameterIndex::movementMin, "movementMin" },
        { ParameterIndex::movementMax, "movementMax" }, { ParameterIndex::densityMin, "densityMin" },
        { ParameterIndex::densityMax, "densityMax" }, { ParameterIndex::spaceMin, "spaceMin" },
        { ParameterIndex::spaceMax, "spaceMax" },   { ParameterIndex::sync, "sync" },
        { ParameterIndex::chordMovement, "chordMovement" }, { ParameterIndex::channel, "channel" },
        { ParameterIndex::mode, "mode" },           { ParameterIndex::run, "run" },
        { ParameterIndex::passThrough, "passThrough" }, { ParameterIndex::ccPassThrough, "ccPassThrough" },
        { ParameterIndex::tonicFromMidi, "tonicFromMidi" }, { ParameterIndex::tonicChannel, "tonicChannel" },
        { ParameterIndex::tonicOctave, "tonicOctave" }, { ParameterIndex::consumeTonic, "consumeTonic" },
        { ParameterIndex::jumpBias, "jumpBias" },   { ParameterIndex::velocityMin, "velocityMin" },
        { ParameterIndex::velocityMax, "velocityMax" }, { ParameterIndex::fadeIn, "fadeIn" },
    };

    // There are 22 pairs; they must number exactly numIds, so every entry of the id table is
    // checked once.
    ASSERT_EQ (std::size (expected), (size_t) DrovaneV2Processor::numIds);
    for (const auto& [index, id] : expected)
        EXPECT_STREQ (drovanev2::idOf (index), id);
}
