/*
 * Pins down the host-visible parameter layout against one table: order, IDs, names, version hints,
 * empty labels, meta flags, defaults, ranges and parameter classes. It also checks that the pad
 * IDs follow the same table in key order, that out-of-range keys give no ID, and what type name
 * the parameters' state tree has.
 */
#include "pads/processor/DrovaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The AudioParameter subclass a row's parameter must be.
enum class Kind { floating, boolean, choice };

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    // For booleans and choices the range is 0 to 1 in steps of 1, and defaultValue is compared
    // with the plain value, so for playbackMode it is a choice index.
    float start, end, interval, defaultValue;
    // Whether isMetaParameter must report true; in this table, only the twelve pads do.
    bool meta;
    int versionHint = 1;   // the layout the parameter first appeared in
};

// The host-visible parameter table, in host order.
const Row expected[] = {
    { "crossfade", "Crossfade (seconds)", Kind::floating, 0.5f, 15.0f, 0.1f, 4.0f, false },
    { "fade", "Master fade (seconds)", Kind::floating, 0.1f, 15.0f, 0.1f, 3.0f, false },
    { "volume", "Volume", Kind::floating, 0.0f, 1.0f, 0.001f, 0.8f, false },
    { "play", "Start / Stop", Kind::boolean, 0, 1, 1, 0, false },
    { "pad_c", "Pad C", Kind::boolean, 0, 1, 1, 1, true },
    { "pad_cs", "Pad C#", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_d", "Pad D", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_eb", "Pad Eb", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_e", "Pad E", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_f", "Pad F", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_fs", "Pad F#", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_g", "Pad G", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_ab", "Pad Ab", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_a", "Pad A", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_bb", "Pad Bb", Kind::boolean, 0, 1, 1, 0, true },
    { "pad_b", "Pad B", Kind::boolean, 0, 1, 1, 0, true },
    { "midiTrigger", "Trigger via MIDI note", Kind::boolean, 0, 1, 1, 0, false },
    { "playbackMode", "Playback mode", Kind::choice, 0, 1, 1, 0, false },
    { "fillKeys", "Fill missing keys", Kind::boolean, 0, 1, 1, 1, false, 2 },
};
} // namespace

TEST (PadParameters, MatchTheHostTableInOrder)
{
    DrovaneProcessor processor;
    const auto& parameters = processor.getParameters();
    // An ASSERT ends the test on a count mismatch, so the loop below never indexes past the table.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expected[i];
        // Each failure inside the loop is labelled with the row's ID.
        SCOPED_TRACE (row.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getVersionHint(), row.versionHint);
        // A limit of 100 characters is long enough that no expected name is shortened.
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->isMetaParameter(), row.meta);
        // Raw values are plain, so a fresh instance shows each default in its own units, for
        // example 4 seconds of crossfade.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // A skew of 1 keeps every range linear.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);

        switch (row.kind)
        {
            case Kind::floating: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr); break;
            case Kind::boolean:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr); break;
            case Kind::choice:   EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr); break;
        }
    }

    // Normalised 0 and 1 map to Manual and Transport in this order, which tests rely on when they
    // write 1.0 to select transport mode.
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("playbackMode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->choices, juce::StringArray ({ "Manual", "Transport" }));
}

TEST (PadParameters, PadIdsComeFromOneTable)
{
    // The pads start at row 4, after crossfade, fade, volume and play, and run in key order.
    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        EXPECT_EQ (DrovaneProcessor::getPadParameterID (key), expected[4 + key].id);

    // Keys below 0 or above 11, down to the smallest int, must give an empty ID.
    for (const auto key : { -1, 12, -2147483647 - 1 })
        EXPECT_EQ (DrovaneProcessor::getPadParameterID (key), "") << key;
}

TEST (PadParameters, StateTypeIsParameters)
{
    DrovaneProcessor processor;
    // Checks the type name of the parameters' ValueTree state.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS");
}
