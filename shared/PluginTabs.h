#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tab container with the tabs on top, each page on a panel that joins the front tab. */
class PluginTabs : public juce::TabbedComponent
{
public:
    PluginTabs();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginTabs)
};

/** Look for tabs and plain buttons: rounded front tab with an accent underline,
    flat square button backgrounds. */
class PluginTabLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int width, int height) override;
};
