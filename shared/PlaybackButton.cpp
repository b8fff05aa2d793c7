// PlaybackButton: state and drawing of the round start/stop button; message thread.
#include "PlaybackButton.h"

namespace
{
const juce::Colour playingColour { 0xff59d1bf };
const juce::Colour idleColour { juce::Colours::white };

const juce::String startText { "Start playback" };
const juce::String stopText { "Stop playback" };
} // namespace

PlaybackButton::PlaybackButton() : juce::TextButton (startText)
{
    setComponentID ("playStop");
    setClickingTogglesState (true);
}

void PlaybackButton::update (bool enabled, bool toggleOn, bool isPlaying)
{
    setEnabled (enabled);
    setToggleState (toggleOn, juce::dontSendNotification);

    // While the host transport decides, the text follows what really happens.
    const auto shownOn = enabled ? toggleOn : isPlaying;
    setButtonText (shownOn ? stopText : startText);

    if (isPlaying != playing)
    {
        playing = isPlaying;
        repaint();
    }
}

void PlaybackButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = bounds.reduced (juce::jmin (2.0f, bounds.getWidth() * 0.5f),
                                      juce::jmin (2.0f, bounds.getHeight() * 0.5f));
    const auto enabled = isEnabled();

    if ((shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown) && enabled)
    {
        g.setColour (juce::Colours::white.withAlpha (shouldDrawButtonAsDown ? 0.18f : 0.10f));
        g.fillEllipse (area);
    }

    // A transport-driven run stays at full strength although the button is disabled.
    g.setColour ((playing ? playingColour : idleColour).withAlpha (enabled || playing ? 1.0f : 0.5f));
    g.drawEllipse (area, hasKeyboardFocus (true) ? 2.0f : 1.0f);

    const auto centre = area.getCentre();

    if (playing)
    {
        g.fillRoundedRectangle (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f, 1.0f);
    }
    else
    {
        juce::Path triangle;
        triangle.addTriangle (centre.x - 4.0f, centre.y - 7.0f,
                              centre.x - 4.0f, centre.y + 7.0f,
                              centre.x + 8.0f, centre.y);
        g.fillPath (triangle);
    }
}
