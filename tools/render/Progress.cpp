// Progress's members: the progress bar of a long render.
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// Bar length in characters.
constexpr int barWidth = 40;
// Renders that finish within this time print no progress at all.
constexpr juce::uint32 quietMilliseconds = 1000;
} // namespace

// The total is kept above zero so that update's division always has a nonzero divisor.
Progress::Progress (juce::String labelToShow, double totalSeconds)
    : label (std::move (labelToShow)), total (juce::jmax (totalSeconds, 1.0e-9)),
      started (juce::Time::getMillisecondCounter()), terminal (isatty (fileno (stderr)) != 0)
{
}

Progress::~Progress()
{
    // The terminal bar is redrawn with a carriage return and no newline, so the line is ended
    // here, but only if a bar was drawn.
    if (shown && terminal)
        std::fputc ('\n', stderr);
}

void Progress::update (double secondsDone)
{
    // Once the quiet second has passed, every later call may draw.
    if (! shown && juce::Time::getMillisecondCounter() - started < quietMilliseconds)
        return;
    shown = true;

    const auto fraction = juce::jlimit (0.0, 1.0, secondsDone / total);
    if (terminal)
    {
        // Redraws only in 0.1% steps: a fraction of 0.4567 gives step 457, 18 of 40 bar cells and
        // 46%.
        const auto step = juce::roundToInt (fraction * 1000.0);
        if (step == lastStep)
            return;
        lastStep = step;
        const auto filled = juce::roundToInt (fraction * barWidth);
        std::fprintf (stderr, "\r%s [%s%s] %3d%%", label.toRawUTF8(),
                      juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", barWidth - filled).toRawUTF8(), juce::roundToInt (fraction * 100.0));
    }
    else
    {
        // Without a terminal, one line per 10% is printed: 0.4567 gives step 4, "pads: 40%".
        const auto step = (int) (fraction * 10.0);
        if (step == lastStep)
            return;
        lastStep = step;
        std::fprintf (stderr, "%s: %d%%\n", label.toRawUTF8(), step * 10);
    }
    std::fflush (stderr);
}
