// PadButton and FileButton: drawing of the key and file buttons of Velloran's editor; message thread.
#include "pads/editor/EditorButtons.h"

#include "pads/editor/EditorColours.h"
#include "shared/JuceCompat.h"

#include <cmath>

namespace
{
using namespace editorColours;

// An unlit face marks a key with nothing assigned, filled, selected or sounding.
const juce::Colour unlitSurface { 0xff192329 };
const juce::Colour filledSurface { 0xff1c282e };   // a key playing another key's file: dimmer than its own
// The colour of the level fill rising inside each pad.
const juce::Colour levelFill { 0xff138f80 };
const juce::Colour padOutline { 0xff5d7580 };
const juce::Colour dimText { 0xff899ba3 };
const juce::Colour fileOutline { 0xff354952 };
const juce::Colour fileText { 0xffe1ecef };

constexpr float padCorner = 7.0f;
constexpr float fileCorner = 8.0f;
// The span of the level fill: −60 dB and below draws empty, and 0 dB or more draws full.
constexpr float levelRangeDecibels = 60.0f;
// The fault mark is an 8 px dot, 5 px in from the top-right corner of the drawing area.
constexpr float faultMarkSize = 8.0f;
constexpr float faultMarkInset = 5.0f;

/** The area both buttons draw in: one pixel in from the top and the bottom. */
juce::Rectangle<float> drawingArea (const juce::Component& button)
{
    // The height is clamped at zero, so a button under 2 px tall gives an empty area rather than a
    // negative one.
    const auto bounds = button.getLocalBounds().toFloat();
    return { bounds.getX(), bounds.getY() + 1.0f, bounds.getWidth(), juce::jmax (0.0f, bounds.getHeight() - 2.0f) };
}

/** How much of the button a level fills: its decibels above -60, over 60 dB. */
float levelFraction (float level)
{
    // Zero and negative levels draw empty, which also keeps log10 away from zero and negative
    // input.
    if (level <= 0.0f)
        return 0.0f;

    // For example, level 0.1 is −20 dB, which is 40 dB above the floor, so the fraction is 40 / 60
    // ≈ 0.67. Level 0.001 gives 0, and anything above 1 is capped at 1.
    const auto aboveFloor = juce::jmax (20.0f * std::log10 (level), -levelRangeDecibels) + levelRangeDecibels;
    return juce::jmin (aboveFloor / levelRangeDecibels, 1.0f);
}
} // namespace

PadButton::PadButton (const juce::String& keyName) : juce::TextButton (keyName)
{
    // Starts unfilled, which sets the default tooltip from the key's name.
    showFill ({});
}

void PadButton::showFill (const juce::String& whatItPlays)
{
    filled = whatItPlays.isNotEmpty();
    // A filled key's tooltip says what it plays. Any other key's tooltip explains the level fill.
    setTooltip (filled ? whatItPlays : getButtonText() + " pad. Background fill shows the current audio level.");
}

PadButton::~PadButton() = default;

void PadButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto r = drawingArea (*this);
    // The 0.001 threshold is −60 dB, the level at which the fill draws nothing, so a key lights as
    // soon as any fill shows.
    const auto lit = assigned || filled || selected || level > 0.001f;

    // Filled comes before lit, so a key borrowing another key's file always shows the dimmer face.
    auto background = filled ? filledSurface : lit ? surface : unlitSurface;
    g.setColour (shouldDrawButtonAsHighlighted ? background.brighter (0.08f) : background);
    g.fillRoundedRectangle (r, padCorner);

    {
        juce::Path shape;
        shape.addRoundedRectangle (r, padCorner);

        // The fill is clipped to the rounded shape so that its square corners stay inside the pad.
        // The saved state restores the clip before the outline and the text are drawn.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setColour (shouldDrawButtonAsDown ? accent.darker (0.2f) : levelFill);
        // The fill rises from the bottom. At a fraction of 0.67 in a 58 px area, its top lies
        // about 19 px below the area's top.
        g.fillRect (r.withTop (r.getY() + (1.0f - levelFraction (level)) * r.getHeight()));
    }

    // Outlines in order of precedence: drop target, then selected or focused, then filled with a
    // dash, then plain, which is fainter and thinner when unlit.
    if (dropTarget)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (r.reduced (1.0f), padCorner, 2.4f);
    }
    else if (selected || hasKeyboardFocus (false))
    {
        g.setColour (brightText);
        g.drawRoundedRectangle (r, padCorner, 1.8f);
    }
    else if (filled)
    {
        juce::Path outline;
        outline.addRoundedRectangle (r.reduced (0.5f), padCorner);
        const float dashes[] { 4.0f, 3.0f };
        // The dashed stroke replaces the path in place and is then filled, since a stroked path is
        // an area.
        juce::PathStrokeType (1.0f).createDashedStroke (outline, outline, dashes, 2);
        g.setColour (padOutline.withAlpha (0.85f));
        g.fillPath (outline);
    }
    else
    {
        g.setColour (padOutline.withAlpha (lit ? 0.85f : 0.35f));
        g.drawRoundedRectangle (r, padCorner, lit ? 1.0f : 0.6f);
    }

    // A failed file of its own is marked whether or not the key is filled from elsewhere.
    if (fault)
    {
        g.setColour (warning);
        g.fillEllipse (r.getRight() - faultMarkInset - faultMarkSize, r.getY() + faultMarkInset, faultMarkSize, faultMarkSize);
    }

    // The text stays dim only on an unlit key that is not under the pointer.
    g.setColour (shouldDrawButtonAsHighlighted || lit ? brightText : dimText);
    g.setFont (drovane::makeFont (16.0f, juce::Font::bold));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

FileButton::FileButton() = default;

void FileButton::showStatus (const juce::String& line, bool isFault)
{
    // Repaints only on a real change, since the editor's timer calls this 30 times a second.
    if (line == statusLine && isFault == statusIsFault)
        return;

    statusLine = line;
    statusIsFault = isFault;
    repaint();
}

FileButton::~FileButton() = default;

void FileButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto r = drawingArea (*this);
    // A disabled button, as while the file dialog is open, draws its icon and text at half
    // opacity. The face and outline stay as they are.
    const auto alpha = isEnabled() ? 1.0f : 0.5f;

    g.setColour (shouldDrawButtonAsDown ? surface.brighter (0.02f)
                 : shouldDrawButtonAsHighlighted ? surface.brighter (0.08f)
                                                 : surface);
    g.fillRoundedRectangle (r, fileCorner);

    g.setColour (hasKeyboardFocus (false) ? accent : fileOutline);
    g.drawRoundedRectangle (r, fileCorner, 1.0f);

    // A sheet with two lines of text.
    const auto cy = r.getY() + r.getHeight() * 0.5f;
    g.setColour (accent.withAlpha (alpha));
    // The icon sits at fixed x 20 to 34, centred vertically. The text starts 50 px in, clear of
    // it.
    g.drawRoundedRectangle (20.0f, cy - 9.0f, 14.0f, 18.0f, 2.0f, 1.3f);
    g.drawLine (24.0f, cy - 3.0f, 30.0f, cy - 3.0f, 1.2f);
    g.drawLine (24.0f, cy + 2.0f, 30.0f, cy + 2.0f, 1.2f);

    auto text = getLocalBounds().withTrimmedLeft (50).withTrimmedRight (20);

    // With a status line, the lower half holds it and the file name sits at the bottom of the
    // upper half. Without one, the name is centred vertically.
    if (statusLine.isNotEmpty())
    {
        auto status = text.removeFromBottom (text.getHeight() / 2).withTrimmedTop (1);
        g.setColour ((statusIsFault ? warning : labelText).withAlpha (alpha));
        g.setFont (drovane::makeFont (12.5f));
        g.drawText (statusLine, status, juce::Justification::topLeft, true);
        text = text.withTrimmedBottom (1);
    }

    g.setColour (fileText.withAlpha (alpha));
    g.setFont (drovane::makeFont (14.0f));
    g.drawText (getButtonText(), text, statusLine.isNotEmpty() ? juce::Justification::bottomLeft : juce::Justification::centredLeft, true);
}
