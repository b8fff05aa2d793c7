// DrovaneV2Editor::FlatLook: special drawing chosen by component properties; message thread.
#include "generative/editor/DrovaneV2Editor.h"
#include "shared/JuceCompat.h"

namespace
{
// Outline drawn around a root key that is toggled on or has keyboard focus, so the chosen root and
// the focused one stand out from their fill.
const juce::Colour rootKeyOutlineColour { 0xff8aead9 };
const juce::Colour readoutTrackColour { 0xff43525c };

// Only the presence of the property counts, not its value: a component whose property is set to
// false still gets the special drawing.
bool has (const juce::Component& component, const juce::Identifier& property)
{
    return component.getProperties().contains (property);
}
} // namespace

// These names are the keys that components put in their properties; the look reads nothing else to
// decide how to draw them.
const juce::Identifier DrovaneV2Editor::FlatLook::rootKey { "rootKey" };
const juce::Identifier DrovaneV2Editor::FlatLook::copyRootMap { "copyRootMap" };
const juce::Identifier DrovaneV2Editor::FlatLook::octaveLabel { "octaveLabel" };
const juce::Identifier DrovaneV2Editor::FlatLook::ccReadout { "ccReadout" };

void DrovaneV2Editor::FlatLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Buttons without the rootKey property keep the stock V4 background; only root keys get the
    // flat inset fill and outline below.
    if (! has (button, rootKey))
    {
        juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    constexpr float cornerSize = 4.0f;
    // The 1-pixel inset keeps the 1.5-pixel outline inside the button so its edge is not clipped.
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    // Pressed wins over hovered: a button both down and under the pointer brightens by 0.16, a
    // merely hovered one by 0.08.
    const auto brightening = shouldDrawButtonAsDown ? 0.16f : shouldDrawButtonAsHighlighted ? 0.08f : 0.0f;

    g.setColour (backgroundColour.brighter (brightening));
    g.fillRoundedRectangle (area, cornerSize);

    if (button.getToggleState() || button.hasKeyboardFocus (false))
    {
        g.setColour (rootKeyOutlineColour);
        g.drawRoundedRectangle (area, cornerSize, 1.5f);
    }
}

void DrovaneV2Editor::FlatLook::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Every special drawing uses the off text colour whatever the toggle state.
    const auto textColour = button.findColour (juce::TextButton::textColourOffId);

    if (has (button, copyRootMap))
    {
        // Two sheets: the front one whole, the one behind by its left and top edges.
        constexpr float lineWidth = 1.25f;
        // The icon spans cx - 6 to cx + 6 across and cy - 6 to cy + 7 down, so it stays centred on
        // the button at any size.
        const auto centre = button.getLocalBounds().toFloat().getCentre();
        const auto cx = centre.x, cy = centre.y;

        g.setColour (textColour);
        g.drawRect (juce::Rectangle<float> (cx - 3.0f, cy - 2.0f, 9.0f, 9.0f), lineWidth);
        g.drawLine (cx - 6.0f, cy + 3.0f, cx - 6.0f, cy - 6.0f, lineWidth);
        g.drawLine (cx - 6.0f, cy - 6.0f, cx + 3.0f, cy - 6.0f, lineWidth);
        return;
    }

    if (has (button, octaveLabel))
    {
        // The octave name sits at the bottom of the C keys.
        auto bounds = button.getLocalBounds();
        g.setColour (textColour);
        g.setFont (drovane::makeFont (11.0f));
        // The name fills the bottom 20 pixels, or the whole key if it is shorter; on a 102-pixel
        // white key that is the last fifth.
        g.drawText (button.getButtonText(), bounds.removeFromBottom (juce::jmin (bounds.getHeight(), 20)),
                    juce::Justification::centred, true);
        return;
    }

    // Other text buttons fall through to the V2 text drawing.
    juce::LookAndFeel_V2::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void DrovaneV2Editor::FlatLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPos, float minSliderPos, float maxSliderPos,
                                                  juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Sliders without the ccReadout property keep the stock V4 linear slider.
    if (! has (slider, ccReadout))
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // A thin vertical level from the value down; the thumb colour is transparent until a value was sent.
    const auto cx = (float) x + (float) width * 0.5f;
    // The track is 4 pixels wide, centred, and runs the full slider height.
    const auto bottom = (float) (y + height);

    g.setColour (readoutTrackColour);
    g.fillRoundedRectangle (cx - 2.0f, (float) y, 4.0f, (float) height, 2.0f);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // The level runs from the value down to the bottom and is at least 4 pixels tall, so a value
    // at the very bottom still shows a dot; the 6-pixel circle marks the value itself.
    g.fillRoundedRectangle (cx - 2.0f, sliderPos, 4.0f, juce::jmax (bottom - sliderPos, 4.0f), 2.0f);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ cx, sliderPos }));
}

juce::Label* DrovaneV2Editor::FlatLook::createSliderTextBox (juce::Slider& slider)
{
    // Readouts take the stock text box with a 12-point font; other sliders get it unchanged.
    auto* textBox = juce::LookAndFeel_V4::createSliderTextBox (slider);
    if (has (slider, ccReadout))
        textBox->setFont (drovane::makeFont (12.0f));
    return textBox;
}
