/*
 * Tests RangeDial, a rotary control that sets two holder sliders, low and high, from pointer
 * positions on a 270 degree arc. A press moves whichever end is nearer, and dragging clamps that
 * end at the other. Its text comes from an optional formatter plus a suffix. The fixture drives it
 * with synthesised mouse events.
 */
#include "generative/editor/DrovaneV2Editor.h"

#include <gtest/gtest.h>

namespace
{
using RangeDial = DrovaneV2Editor::RangeDial;

// A dial 112 pixels wide (arc centre at 56, 28) over the range 0.1..60, like Movement.
struct RangeDialTest : testing::Test
{
    RangeDialTest()
    {
        dial.setBounds (0, 0, 112, 80);
        // Both holders share the range, and an interval of 0 makes them continuous.
        for (auto* holder : { &dial.low, &dial.high })
            holder->setRange (0.1, 60.0, 0.0);
        dial.low.setValue (5.0);
        dial.high.setValue (15.0);
    }

    void press (juce::Point<float> at) { dial.mouseDown (event (at)); }
    void drag (juce::Point<float> at) { dial.mouseDrag (event (at)); }

    // The event's position and its mouse-down position are the same point, with no modifiers, one
    // click and no drag flag.
    juce::MouseEvent event (juce::Point<float> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dial, &dial, now, at, now, 1, false };
    }

    // The point on the arc at proportion t (0 at 7:30, 1 at 4:30) of its sweep.
    static juce::Point<float> onArc (float t)
    {
        // The angle is measured clockwise from 12 o'clock: t = 0 gives 1.25 pi (7:30) and t = 1
        // gives 2.75 pi (4:30). The radius is 23 about the centre (56, 28).
        const auto angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * t);
        return { 56.0f + 23.0f * std::sin (angle), 28.0f - 23.0f * std::cos (angle) };
    }

    RangeDial dial;
};

TEST_F (RangeDialTest, PointerAnglesMapOntoTheRange)
{
    // Straight down lies in the gap between the arc's ends. The centre column and anything left of
    // it read as the minimum, anything right of it as the maximum.
    EXPECT_DOUBLE_EQ (dial.valueAt ({ 56.0f, 70.0f }), 0.1) << "straight down is the minimum";
    EXPECT_DOUBLE_EQ (dial.valueAt ({ 56.01f, 70.0f }), 60.0) << "a hair right of it is the maximum";
    EXPECT_DOUBLE_EQ (dial.valueAt ({ 55.99f, 70.0f }), 0.1);
    // The top is halfway along the sweep: 0.1 + 0.5 × 59.9 = 30.05.
    EXPECT_NEAR (dial.valueAt ({ 56.0f, 0.0f }), 0.1 + 0.5 * 59.9, 1.0e-4) << "top, linear";

    dial.cubic = true;
    // Cubic maps the proportion t to t³, so the top gives 0.125 and a value of 0.1 + 7.4875 =
    // 7.5875.
    EXPECT_NEAR (dial.valueAt ({ 56.0f, 0.0f }), 0.1 + 0.125 * 59.9, 1.0e-4) << "top, cubic: 12.5 % of the range";
    EXPECT_NEAR (dial.valueAt (onArc (0.25f)), 0.1 + 0.25f * 0.25f * 0.25f * 59.9, 1.0e-4);
}

TEST_F (RangeDialTest, PressTakesTheNearerEndAndDraggingNeverCrossesTheOther)
{
    // The press alone moves the end. Low (5) is nearer to the minimum than high (15), so low jumps
    // to 0.1.
    press (onArc (0.0f));
    EXPECT_NEAR (dial.low.getValue(), 0.1, 1.0e-4) << "the low end was nearer";
    EXPECT_DOUBLE_EQ (dial.high.getValue(), 15.0);

    drag (onArc (1.0f));
    EXPECT_DOUBLE_EQ (dial.low.getValue(), 15.0) << "stops at the high end";
    EXPECT_EQ (dial.getText(), "15 - 15");

    // With both ends at 15 their distances tie, so the side of the press decides which end moves.
    press (onArc (0.9f));
    EXPECT_GT (dial.high.getValue(), 15.0) << "ends together: pressing above moves the high end";
    dial.high.setValue (15.0);
    press (onArc (0.1f));
    EXPECT_LT (dial.low.getValue(), 15.0) << "ends together: pressing below moves the low end";
    drag (onArc (0.99f));
    EXPECT_DOUBLE_EQ (dial.low.getValue(), 15.0);
    EXPECT_DOUBLE_EQ (dial.high.getValue(), 15.0);
}

TEST_F (RangeDialTest, DragAgainstEndsSetCrosswiseClampsAtTheOtherEndsValue)
{
    dial.low.setValue (40.0);   // host automation put low above high
    dial.high.setValue (10.0);
    EXPECT_EQ (dial.getText(), "10 - 40") << "the smaller value comes first";

    // onArc (0.05) is about 3.1. That is nearer to high (10) than to low (40), so high is taken,
    // but it may not go below low and ends at 40.
    press (onArc (0.05f));      // nearer to high (10): high may not go below low (40)
    EXPECT_DOUBLE_EQ (dial.high.getValue(), 40.0);
}

TEST_F (RangeDialTest, SingleValueDragsOnlyTheLowHolder)
{
    // In single-value mode no clamp against high applies, so low reaches 60 while high stays at
    // 15.
    dial.singleValue = true;
    press (onArc (1.0f));
    EXPECT_DOUBLE_EQ (dial.low.getValue(), 60.0);
    EXPECT_DOUBLE_EQ (dial.high.getValue(), 15.0);
}

TEST_F (RangeDialTest, TextsUseTheFormatterAndTheSuffix)
{
    dial.low.setValue (2.0);
    dial.high.setValue (5.0);
    dial.suffix = " notes";
    EXPECT_EQ (dial.getText(), "2 - 5 notes");

    // The formatter is applied to each end separately. The suffix is appended once at the end, as
    // in "2 - 5 notes".
    dial.formatter = [] (double v) { return juce::String (v, 1) + " s"; };
    dial.suffix = {};
    EXPECT_EQ (dial.getText(), "2.0 s - 5.0 s");

    // A null formatter restores the default text. In single-value mode only low is shown, followed
    // by the suffix.
    dial.formatter = nullptr;
    dial.singleValue = true;
    dial.low.setValue (50.0);
    dial.suffix = "%";
    EXPECT_EQ (dial.getText(), "50%");
}

TEST_F (RangeDialTest, ShowsTheTooltipOfTheLowHolder)
{
    // The dial's tooltip is read from the low holder and is empty until that holder has one.
    EXPECT_TRUE (dial.getTooltip().isEmpty());
    dial.low.setTooltip ("Allowed pitch jump");
    EXPECT_EQ (dial.getTooltip(), "Allowed pitch jump");
}
} // namespace
