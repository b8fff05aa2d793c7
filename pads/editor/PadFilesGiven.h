#pragma once

#include "shared/KeyFromFileName.h"

#include <juce_core/juce_core.h>

/** Files as a user gives them (dropped on the window, chosen in its dialog, or the folder
    the render tool is pointed at) placed on keys by their names. A folder among them gives
    its own files, not its subfolders'. Hidden files, and files that are not audio (notes,
    pictures), are left out; audio files of formats Velloran does not read are refused as
    unsupported, after the others, so that none vanishes unseen. */
drovane::PlacedFiles placePadFiles (const juce::Array<juce::File>& filesAndFolders);
