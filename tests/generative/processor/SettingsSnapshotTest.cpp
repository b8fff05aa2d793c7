/*
 * Checks settings(), the record of current settings built from the parameter tree, currentRoot and
 * the current root's pitch map. The tests expect defaults to come through as declared, min/max
 * pairs set the wrong way round to come back in order, locks outside the selection to be dropped,
 * and, when two enabled modulators share a controller number, only the lower-numbered one to stay
 * enabled.
 */
#include "generative/processor/DrovaneV2Processor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

using testsupport::setPlain;

namespace
{
struct SettingsSnapshot : public ::testing::Test
{
    DrovaneV2Processor processor;

    // field picks one of modulator n's parameters through lfoId; as these tests use it, 0 is the
    // enable switch, 1 the controller number, and 2/3, 4/5 and 6/7 the value, wait and glide
    // pairs.
    void setModulator (int n, int field, float value)
    {
        setPlain (processor.parameters, DrovaneV2Processor::lfoId (n, field), value);
    }
};
} // namespace

TEST_F (SettingsSnapshot, DefaultsGiveTheDeclaredRecordWithAFreshSeed)
{
    const auto s = processor.settings();

    EXPECT_EQ (s.seed, 0);
    EXPECT_EQ (s.channel, 1);
    EXPECT_EQ (s.root, 2);
    EXPECT_EQ (s.densityMin, 1);
    EXPECT_EQ (s.densityMax, 3);
    EXPECT_NEAR (s.movementMin, 5.0, 1e-5);
    EXPECT_NEAR (s.movementMax, 15.0, 1e-5);
    // jumpBias comes out as a fraction: the default reads 0.5 here and a plain value of 100 reads
    // 1.0 in the last test.
    EXPECT_DOUBLE_EQ (s.jumpBias, 0.5);
    EXPECT_TRUE (s.chordMovement);
    EXPECT_FALSE (s.sync);
    EXPECT_EQ (s.velocityMin, 90);
    EXPECT_EQ (s.velocityMax, 110);
    EXPECT_EQ (s.selected, processor.selectedPitches());
    EXPECT_TRUE (s.modulators[0].enabled);
    EXPECT_EQ (s.modulators[0].cc, 11);
    EXPECT_FALSE (s.modulators[1].enabled);
    EXPECT_EQ (s.modulators[3].cc, 3);
    // Modulator times are scaled by 1/100 from their plain values, as 70 and 10 becoming 0.7 and
    // 0.1 in the next test shows.
    EXPECT_FLOAT_EQ (s.modulators[0].waitMin, 0.25f);
    EXPECT_FLOAT_EQ (s.modulators[0].glideMax, 0.35f);
}

TEST_F (SettingsSnapshot, CrosswisePairsAreOrdered)
{
    const std::pair<const char*, const char*> pairs[] = {
        { "densityMin", "densityMax" }, { "movementMin", "movementMax" },
        { "spaceMin", "spaceMax" },     { "velocityMin", "velocityMax" },
    };
    const float lows[] = { 2, 3.5f, 1.5f, 20 };
    const float highs[] = { 6, 40, 30, 100 };

    for (size_t i = 0; i < std::size (pairs); ++i)
    {
        // Each max gets the low value and each min the high one, the reverse of their names, so
        // the snapshot must swap them back.
        setPlain (processor.parameters, pairs[i].first, highs[i]);
        setPlain (processor.parameters, pairs[i].second, lows[i]);
    }

    // For modulator 1, fields 2, 4 and 6 get the larger value (100 for the value pair, 70 for wait
    // and glide) and fields 3, 5 and 7 get 10.
    for (int field = 2; field < 8; field += 2)
    {
        setModulator (1, field, field == 2 ? 100.0f : 70.0f);
        setModulator (1, field + 1, 10.0f);
    }

    const auto s = processor.settings();
    EXPECT_EQ (s.densityMin, 2);
    EXPECT_EQ (s.densityMax, 6);
    EXPECT_NEAR (s.movementMin, 3.5, 1e-5);
    EXPECT_NEAR (s.movementMax, 40.0, 1e-5);
    EXPECT_NEAR (s.spaceMin, 1.5, 1e-5);
    EXPECT_NEAR (s.spaceMax, 30.0, 1e-5);
    EXPECT_EQ (s.velocityMin, 20);
    EXPECT_EQ (s.velocityMax, 100);

    const auto& m = s.modulators[1];
    // The value pair stays integral (10 and 100) while the time pairs come back as 0.1 and 0.7.
    EXPECT_EQ (m.valueMin, 10);
    EXPECT_EQ (m.valueMax, 100);
    EXPECT_FLOAT_EQ (m.waitMin, 0.1f);
    EXPECT_FLOAT_EQ (m.waitMax, 0.7f);
    EXPECT_FLOAT_EQ (m.glideMin, 0.1f);
    EXPECT_FLOAT_EQ (m.glideMax, 0.7f);
}

TEST_F (SettingsSnapshot, LocksOutsideTheSelectionAreDropped)
{
    auto& map = processor.rootMaps[2];
    // Raw bits: selection 0110 and lock 1100 overlap only in bit 2, so only 0100 stays locked.
    map.selected.store (0b0110);
    map.locked.store (0b1100);

    const auto s = processor.settings();
    EXPECT_EQ (s.selected, 0b0110u);
    EXPECT_EQ (s.locked, 0b0100u);
}

TEST_F (SettingsSnapshot, LowerModulatorClaimsASharedController)
{
    // Modulator 0 stays enabled by default but moves to controller 74; modulator 2 is then enabled
    // on the same controller.
    setModulator (0, 1, 74);
    setModulator (2, 0, 1);
    setModulator (2, 1, 74);

    auto s = processor.settings();
    // While both claim controller 74 the lower index wins and modulator 2 is reported disabled;
    // disabling modulator 0 hands the controller to modulator 2.
    EXPECT_TRUE (s.modulators[0].enabled);
    EXPECT_FALSE (s.modulators[2].enabled);

    setModulator (0, 0, 0);
    s = processor.settings();
    EXPECT_FALSE (s.modulators[0].enabled);
    EXPECT_TRUE (s.modulators[2].enabled);
    EXPECT_EQ (s.modulators[2].cc, 74);
}

TEST_F (SettingsSnapshot, TracksRootAndChannel)
{
    setPlain (processor.parameters, "channel", 9);
    setPlain (processor.parameters, "jumpBias", 100);
    setPlain (processor.parameters, "fadeIn", 2.5f);
    // The root comes from the atomic, not the parameter, and selected follows root 7's map.
    processor.currentRoot.store (7);

    const auto s = processor.settings();
    EXPECT_EQ (s.channel, 9);
    EXPECT_EQ (s.root, 7);
    EXPECT_EQ (s.selected, processor.rootMaps[7].selected.load());
    EXPECT_DOUBLE_EQ (s.jumpBias, 1.0);
    EXPECT_NEAR (s.fadeIn, 2.5, 1e-6);
}
