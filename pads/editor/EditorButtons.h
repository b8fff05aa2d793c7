#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One key of Velloran's editor. The editor's timer sets what it shows: the key's
    level as a fill rising over a 60 dB scale, whether a file is assigned, whether the
    key plays another key's file instead (a dimmer face and a dashed outline), whether
    its own file failed (a mark in its corner, filled or not) and whether the key is
    selected; while files are dragged over the window, whether this key would take one. */
class PadButton : public juce::TextButton
{
public:
    explicit PadButton (const juce::String& keyName);
    ~PadButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Shows the key as filled, with what it plays as its tooltip; an empty text shows it
        as a key that plays its own file or nothing. */
    void showFill (const juce::String& whatItPlays);
    bool isFilled() const noexcept { return filled; }

    float level = 0.0f;      // linear, 0..1
    bool selected = false;
    bool assigned = false;
    bool dropTarget = false;
    bool fault = false;      // its own file is missing, damaged or failed

private:
    bool filled = false;     // plays the nearest key's file, transposed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadButton)
};

/** The wide button that assigns an audio file to the selected key; shows its file name
    and, on a second line, what is wrong with it or what else there is to know. */
class FileButton : public juce::TextButton
{
public:
    FileButton();
    ~FileButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The second line; empty for none. A fault is drawn in the warning colour. */
    void showStatus (const juce::String& line, bool isFault);
    const juce::String& getStatusLine() const noexcept { return statusLine; }
    bool showsFault() const noexcept { return statusIsFault && statusLine.isNotEmpty(); }

private:
    juce::String statusLine;
    bool statusIsFault = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileButton)
};
