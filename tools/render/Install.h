#pragma once

#include <juce_core/juce_core.h>

/** Copies the built bundles (VST3 and LV2 folders) into the user's plug-in folders,
    ~/.vst3 and ~/.lv2, replacing older copies, and says where each went. */
bool installBundles (const juce::StringArray& bundles, juce::String& error);
