#pragma once

#include <juce_core/juce_core.h>

/** Shows how far a render has come: a bar redrawn in place on a terminal, a plain line
    per tenth otherwise. Renders that finish within about a second show nothing. */
class Progress
{
public:
    Progress (juce::String label, double totalSeconds);
    ~Progress();

    void update (double secondsDone);

private:
    juce::String label;
    double total;
    juce::uint32 started;
    bool terminal;
    bool shown = false;
    int lastStep = -1;
};
