#pragma once

#include <juce_core/juce_core.h>

/** The files and folders a run makes for a while (an unfinished output, a private LV2
    home) that must not outlive it: a signal that ends the tool removes them first. */
namespace leftovers
{
/** From now on every signal whose default action ends the process (Ctrl-C, Ctrl-\\,
    SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, a crash ...) removes what is
    registered, then ends the process as the signal asks. A signal the tool was started
    to ignore (nohup ignores SIGHUP) stays ignored. */
void removeOnEndingSignals();

/** Registers a file, a link or an empty folder (folders go after what they held) and
    returns where it is kept, or -1 when it cannot be kept. */
int add (const juce::File& path);

/** Forgets what add kept at slot (-1: nothing); the caller has removed it, or keeps it. */
void forget (int slot);
} // namespace leftovers
