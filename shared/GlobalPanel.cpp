// GlobalPanel: the page of plug-in-wide settings with its headings and look; message thread.
#include "GlobalPanel.h"

#include "shared/JuceCompat.h"

namespace
{
const juce::Colour headingText { 0xffedf5f6 };
const juce::Colour rule { 0xff445761 };

constexpr int headingWidth = 320;
constexpr int headingHeight = 24;
constexpr int ruleOffset = 26;

// Pairs a look-and-feel colour id with the ARGB value it gets.
struct ColourSetting
{
    int id;
    juce::uint32 argb;
};

const ColourSetting panelColours[] {
    { juce::ComboBox::backgroundColourId,     0xff192329 },
    { juce::ComboBox::outlineColourId,        0xff445761 },
    { juce::TextButton::buttonColourId,       0xff2b3b43 },
    { juce::Slider::textBoxOutlineColourId,   0xff445761 },
    { juce::Slider::thumbColourId,            0xff43c6b1 },
    { juce::ToggleButton::tickColourId,       0xff43c6b1 },
};
} // namespace

// The panel's own look is coloured and then set on the panel, so its child controls draw with it
// unless they have a look of their own.
GlobalPanel::GlobalPanel()
{
    for (const auto& setting : panelColours)
        look.setColour (setting.id, juce::Colour (setting.argb));

    setLookAndFeel (&look);
}

// The panel stops using the look before the look, a member of the panel, is destroyed.
GlobalPanel::~GlobalPanel()
{
    setLookAndFeel (nullptr);
}

void GlobalPanel::paint (juce::Graphics& g)
{
    // No background: the tab panel shows through.
    heading (g, "Playback", 24, 28);
    heading (g, "MIDI Routing", 400, 28);
}

// Draws the text left-aligned in a 320 by 24 box, shortened with an ellipsis if it does not fit. A
// one-pixel rule follows 26 pixels below y, which is 2 pixels under the box: for "Playback" at y
// 28, the rule is at 54.
void GlobalPanel::heading (juce::Graphics& g, const juce::String& text, int x, int y)
{
    g.setColour (headingText);
    g.setFont (drovane::makeFont (15.0f, juce::Font::bold));
    g.drawText (text, x, y, headingWidth, headingHeight, juce::Justification::centredLeft, true);

    g.setColour (rule);
    g.fillRect (x, y + ruleOffset, headingWidth, 1);
}
