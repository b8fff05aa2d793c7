#pragma once

#include "Options.h"

/** Refuses, before anything is rendered, outputs that would harm a file or come out
    wrong: one that is not a regular file (device, FIFO, folder, socket, or a link to
    one), one that is one of the run's inputs (the same file, by device and inode), two
    outputs on one file, an extension that does not name the file's format, and a
    length the format cannot hold. False with error set. */
bool checkOutputs (const Options& options, juce::String& error);
