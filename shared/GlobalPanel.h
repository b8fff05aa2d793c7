#pragma once

#include "PluginTabs.h"

/** The page of settings for the whole plug-in: headings "Playback" at x 24 and
    "MIDI Routing" at x 400, each 320 wide at y 28 with a rule at y 54. The editor
    places its controls below them; they take the panel's own look and colours. */
class GlobalPanel : public juce::Component
{
public:
    GlobalPanel();
    ~GlobalPanel() override;

    void paint (juce::Graphics& g) override;

    /** One section heading with its rule, in the rectangle (x, y, 320, 24). */
    static void heading (juce::Graphics& g, const juce::String& text, int x, int y);

private:
    PluginTabLook look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPanel)
};
