// DrovaneV2Editor::RangeDial: the arc dial over a min/max pair; message thread.
#include "generative/editor/DrovaneV2Editor.h"
#include "shared/JuceCompat.h"

#include <cmath>

namespace
{
// Every angle in this file is measured clockwise from straight up, in radians.
constexpr float pi = juce::MathConstants<float>::pi;

// The arc: centred 28 pixels down, open at the bottom from 7:30 to 4:30.
constexpr float centreY = 28.0f;
constexpr float radius = 23.0f;
// 1.25π is 225° clockwise from up. Adding the 1.5π sweep ends at 3.75π, past 2π, which is why
// valueAt shifts its angles up by 2π.
constexpr float startAngle = 1.25f * pi;
constexpr float sweep = 1.5f * pi;
constexpr float endAngle = startAngle + sweep;
constexpr float arcThickness = 4.0f;
constexpr float dotDiameter = 6.0f;
constexpr int textTop = 56, textHeight = 21;

// Ends closer than this (in value units) count as lying together.
constexpr double togetherDistance = 0.5;

const juce::Colour trackColour { 0xff43525c };
const juce::Colour valueColour { 0xfff3cc57 };
} // namespace

// Any change to either end repaints the dial, including changes made by parameter attachments.
DrovaneV2Editor::RangeDial::RangeDial()
{
    for (auto* holder : { &low, &high })
        holder->onValueChange = [this] { repaint(); };
}

float DrovaneV2Editor::RangeDial::angleOf (juce::Slider& holder)
{
    // With cubic, the position on the arc is the cube root of the proportion, the inverse of the
    // cube in valueAt. A proportion of 0.125 therefore draws halfway round the arc.
    auto t = (float) holder.valueToProportionOfLength (holder.getValue());
    if (cubic)
        t = std::cbrt (t);
    return startAngle + sweep * t;
}

juce::String DrovaneV2Editor::RangeDial::textOf (double value) const
{
    // Without a formatter the value is truncated, not rounded, so 2.9 shows as 2.
    return formatter != nullptr ? formatter (value) : juce::String ((int) value);
}

juce::String DrovaneV2Editor::RangeDial::getText()
{
    const auto lowValue = low.getValue(), highValue = high.getValue();

    if (singleValue)
        return textOf (lowValue) + suffix;

    // The ends are sorted for display, so the smaller value is always printed first.
    return textOf (juce::jmin (lowValue, highValue)) + " - " + textOf (juce::jmax (lowValue, highValue)) + suffix;
}

void DrovaneV2Editor::RangeDial::strokeArc (juce::Graphics& g, float fromAngle, float toAngle) const
{
    // An empty or reversed span draws nothing, for example a single-value dial whose value sits at
    // the start of the arc.
    if (fromAngle >= toAngle)
        return;

    juce::Path arc;
    arc.addCentredArc ((float) getWidth() * 0.5f, centreY, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void DrovaneV2Editor::RangeDial::paint (juce::Graphics& g)
{
    const auto lowAngle = angleOf (low);
    const auto highAngle = angleOf (high);
    const auto fromAngle = singleValue ? startAngle : juce::jmin (lowAngle, highAngle);
    const auto toAngle = singleValue ? lowAngle : juce::jmax (lowAngle, highAngle);

    g.setColour (trackColour);
    strokeArc (g, startAngle, endAngle);

    g.setColour (valueColour);
    strokeArc (g, fromAngle, toAngle);

    g.setFont (drovane::makeFont (12.0f));
    g.drawText (getText(), 0, textTop, getWidth(), textHeight, juce::Justification::centred, true);

    // In single-value mode the range runs from the start of the arc, so only its upper end gets a dot.
    const auto centreX = (float) getWidth() * 0.5f;
    const auto dot = [&] (float angle)
    {
        // x uses sin and y uses minus cos because angles run clockwise from up. An angle of π
        // gives the point straight below the centre, at y = 28 + 23 = 51.
        const juce::Point<float> centre { centreX + radius * std::sin (angle), centreY - radius * std::cos (angle) };
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre (centre));
    };

    if (! singleValue)
        dot (fromAngle);
    dot (toAngle);
}

double DrovaneV2Editor::RangeDial::valueAt (juce::Point<float> position)
{
    // Clockwise from straight up; straight down (exactly pi) stays at the left end of the gap.
    auto angle = std::atan2 (position.x - (float) getWidth() * 0.5f, centreY - position.y);
    if (angle < pi)
        angle += 2.0f * pi;

    // Points in the gap clamp to the ends. Just right of straight down gives an angle near 3π, so
    // t is about 1.17 and clamps to 1. Exactly π gives a negative t, which clamps to 0.
    auto t = juce::jlimit (0.0f, 1.0f, (angle - startAngle) / sweep);
    if (cubic)
        t = t * t * t;

    // The low slider's range converts the value for both ends, so low and high must share one
    // range.
    return low.proportionOfLengthToValue ((double) t);
}

void DrovaneV2Editor::RangeDial::mouseDown (const juce::MouseEvent& e)
{
    const auto v = valueAt (e.position);
    const auto lowValue = low.getValue(), highValue = high.getValue();

    // If the two ends lie within togetherDistance, the side of the press decides which moves. With
    // both at 3, a press at 5 takes high and a press at 1 takes low. Otherwise the nearer end
    // moves, and a tie goes to high.
    if (singleValue)
        dragging = &low;
    else if (std::abs (lowValue - highValue) < togetherDistance)
        dragging = lowValue > v ? &low : &high;   // below the pair pulls it down, above pushes it up
    else
        dragging = std::abs (lowValue - v) < std::abs (highValue - v) ? &low : &high;

    // The chosen end jumps to the press point at once, before any drag.
    mouseDrag (e);
}

void DrovaneV2Editor::RangeDial::mouseDrag (const juce::MouseEvent& e)
{
    // dragging stays null until a press has chosen an end.
    if (dragging == nullptr)
        return;

    auto v = valueAt (e.position);

    if (! singleValue)
        v = dragging == &low ? juce::jmin (v, high.getValue()) : juce::jmax (v, low.getValue());

    // A synchronous notification makes onValueChange repaint, and the slider's other listeners
    // run, before this call returns.
    dragging->setValue (v, juce::sendNotificationSync);
}
