#pragma once

#include <juce_core/juce_core.h>

/** Copies the built bundles (VST3 and LV2 folders) into the user's plug-in folders,
    ~/.vst3 and ~/.lv2, replacing older copies, and says where each went. A bundle that a
    package installed beside the tool (tool in <prefix>/bin, bundles in <prefix>/lib/vst3
    and <prefix>/lib/lv2) is where every host looks already: it is named, not copied. */
bool installBundles (const juce::StringArray& bundles, const juce::File& tool, juce::String& error);
