// PluginTabs and PluginTabLook: the tab container's panel and the look of tabs and buttons; message thread.
#include "PluginTabs.h"

#include "PluginHeader.h"
#include "shared/JuceCompat.h"

namespace
{
const juce::Colour accent { 0xff43c6b1 };
const juce::Colour brightText { 0xffedf5f6 };
const juce::Colour dimText { 0xffa5b7c1 };

constexpr float cornerSize = 5.0f;
constexpr int underlineHeight = 2;

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area,
                           bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    juce::Path path;
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              cornerSize, cornerSize, topLeft, topRight, bottomLeft, bottomRight);
    g.fillPath (path);
}
} // namespace

PluginTabs::PluginTabs() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (36);
    setOutline (0);
}

void PluginTabs::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto depth = (float) getTabBarDepth();

    // A container shorter than its tab bar has an empty panel, never one of negative height.
    const juce::Rectangle<float> panel (bounds.getX(), bounds.getY() + depth,
                                        bounds.getWidth(), juce::jmax (0.0f, bounds.getHeight() - depth));

    // The square top-left corner joins the panel to the first tab.
    g.setColour (tabContentColour);
    fillRoundedRectangle (g, panel, false, true, true, true);
}

void PluginTabLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = shouldDrawButtonAsDown          ? accent
                  : shouldDrawButtonAsHighlighted ? backgroundColour.brighter (0.15f)
                                                  : backgroundColour;

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.55f);

    g.setColour (colour);
    g.fillRect (button.getLocalBounds());
}

void PluginTabLook::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    const auto bounds = button.getLocalBounds();
    const auto front = button.isFrontTab();

    if (front)
    {
        g.setColour (tabContentColour);
        fillRoundedRectangle (g, bounds.toFloat(), true, true, false, false);
    }

    g.setColour (isMouseOver || front ? brightText : dimText);
    g.setFont (drovane::makeFont (14.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), bounds, juce::Justification::centred, true);

    if (front || button.hasKeyboardFocus (false))
    {
        g.setColour (accent);
        g.fillRect (bounds.withTop (bounds.getBottom() - underlineHeight));
    }
}

void PluginTabLook::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
    // Tabs behind the front one show the window background.
}
