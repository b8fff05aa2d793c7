/*
 * Checks the divisions table from Settings and the helpers that turn dial values into division
 * indices and seconds. The table holds 13 note lengths in ascending order, counted in beats where
 * a quarter note is one beat. A division index of -1 means no rest. divisionSeconds turns an index
 * into seconds at a tempo: index 12 ("8", 32 beats) at 120 BPM gives 32 × 0.5 = 16 s.
 */
#include "generative/engine/Settings.h"

#include <gtest/gtest.h>

using namespace drovanev2;

TEST (Divisions, LabelsAndBeatsAscend)
{
    // Triplets are two thirds of their base length and dotted values one and a half times it:
    // "1/8T" is 1/3 beat, and "1" is a whole note of 4 beats.
    const std::pair<const char*, double> expected[] = {
        { "1/8T", 1.0 / 3.0 }, { "1/8", 0.5 }, { "1/4T", 2.0 / 3.0 }, { "1/8D", 0.75 }, { "1/4", 1.0 },
        { "1/2T", 4.0 / 3.0 }, { "1/4D", 1.5 }, { "1/2", 2.0 },       { "1/2D", 3.0 },  { "1", 4.0 },
        { "2", 8.0 },          { "4", 16.0 },   { "8", 32.0 },
    };

    ASSERT_EQ (divisions.size(), std::size (expected));
    for (size_t i = 0; i < divisions.size(); ++i)
    {
        EXPECT_STREQ (divisions[i].label, expected[i].first) << i;
        // This comparison is exact, so the table's beats must be the same doubles these
        // expressions produce, such as 1.0 / 3.0.
        EXPECT_EQ (divisions[i].beats, expected[i].second) << i;
    }
}

TEST (Divisions, ConversionHelpersAtKnownValues)
{
    struct Case { const char* what; double actual, expected; };
    const Case cases[] = {
        { "movement 0.1 s", (double) movementDivision (0.1), 0 },
        { "movement 60 s", (double) movementDivision (60.0), 12 },
        { "movement 5 s", (double) movementDivision (5.0), 1 },
        { "movement 15 s", (double) movementDivision (15.0), 3 },
        { "movement 7.5 s", (double) movementDivision (7.5), 1 },   // 7.5 / 60 x 12 would round to 2
        { "movement below range", (double) movementDivision (-3.0), 0 },
        { "space 0 s", (double) spaceDivision (0.0), -1 },
        { "space 2.3 s", (double) spaceDivision (2.3), -1 },
        { "space 2.4 s", (double) spaceDivision (2.4), 0 },
        { "space 60 s", (double) spaceDivision (60.0), 12 },
        { "modulator 0.25", (double) modulatorDivision (0.25), 3 },
        { "modulator 0.45", (double) modulatorDivision (0.45), 5 },
        { "modulator 0.3", (double) modulatorDivision (0.3), 4 },   // rounds, not truncates
        { "modulator 1.5", (double) modulatorDivision (1.5), 12 },
        { "wait 0.25", waitSeconds (0.25), 3.984375 },
        { "8 at 120 BPM", divisionSeconds (12, 120.0), 16.0 },
        { "1/8T at 120 BPM", divisionSeconds (0, 120.0), 1.0 / 6.0 },
        { "no rest", divisionSeconds (-1, 120.0), 0.0 },
        { "clamp negative", clamp01 (-0.5), 0.0 },
        { "clamp above", clamp01 (7.0), 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.actual, c.expected) << c.what;

    // The expected value is rounded, so it is checked to 1e-4 rather than to a few ULPs.
    EXPECT_NEAR (glideSeconds (0.15), 0.3266, 0.0001);
}
