// DrovaneV2Editor::LockButton: the padlock that holds a pitch as a drone; message thread.
#include "generative/editor/DrovaneV2Editor.h"

namespace
{
const juce::Colour lockedColour { 0xfff3cc57 };
const juce::Colour unlockedColour { 0xffa5b7c1 };
constexpr float pressedAlpha = 0.7f;
constexpr float strokeWidth = 1.2f;
} // namespace

DrovaneV2Editor::LockButton::LockButton() : juce::Button ("Lock note") {}

void DrovaneV2Editor::LockButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto locked = getToggleState();
    const auto bounds = getLocalBounds().toFloat();
    const auto centre = bounds.getCentre();
    const auto cx = centre.x, cy = centre.y;

    g.setColour ((locked ? lockedColour : unlockedColour).withAlpha (shouldDrawButtonAsDown ? pressedAlpha : 1.0f));

    if (shouldDrawButtonAsHighlighted || hasKeyboardFocus (false))
        g.drawRoundedRectangle (bounds.reduced (1.0f), 3.0f, 1.0f);

    g.drawRoundedRectangle (cx - 4.0f, cy - 1.0f, 8.0f, 6.0f, 1.0f, strokeWidth);

    // Closed, the shackle is centred on the body; open, it swings 3 pixels right with its right leg lifted.
    const auto sx = locked ? cx - 3.0f : cx;
    juce::Path shackle;
    shackle.startNewSubPath (sx, cy - 1.0f);
    shackle.lineTo (sx, cy - 3.0f);
    shackle.cubicTo (sx, cy - 7.0f, sx + 6.0f, cy - 7.0f, sx + 6.0f, cy - 3.0f);
    if (locked)
        shackle.lineTo (sx + 6.0f, cy - 1.0f);
    g.strokePath (shackle, juce::PathStrokeType (strokeWidth));
}
