// DrovaneProcessor's parameter layout, made from the parameter table; message thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/processor/PadParameters.h"
#include "shared/KeyNames.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Version hints for hosts: the layout a parameter first appeared in.
constexpr int firstLayout = 1;
// Only fillKeys is given this hint, through addSwitch; every other parameter in createParameters
// is tagged with firstLayout.
constexpr int fillLayout = 2;   // fillKeys

// The row's plain range and step become the parameter's NormalisableRange: crossfade, for example,
// runs from 0.5 to 15 in steps of 0.1 and starts at 4.0.
void addContinuous (Layout& layout, const padparameters::Continuous& row)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { row.id, firstLayout }, row.name,
                                                             juce::NormalisableRange<float> (row.minimum, row.maximum, row.step),
                                                             row.defaultValue));
}

// Only the twelve pad switches pass isMeta as true; every other caller leaves it false.
void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue, bool isMeta = false,
              int versionHint = firstLayout)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, defaultValue,
                                                            juce::AudioParameterBoolAttributes().withMeta (isMeta)));
}

void addSwitch (Layout& layout, const padparameters::Switch& row, int versionHint = firstLayout)
{
    addBool (layout, row.id, row.name, row.defaultValue, false, versionHint);
}
} // namespace

// Gives an empty string for any key that isKey rejects, so callers can test the result. Key 3, for
// example, gives "pad_eb".
juce::String DrovaneProcessor::getPadParameterID (int key)
{
    return isKey (key) ? juce::String (padparameters::padIds[(size_t) key]) : juce::String();
}

// Parameters go into the layout in the order of these adds, and only the pad for C, key 0, starts
// switched on.
juce::AudioProcessorValueTreeState::ParameterLayout DrovaneProcessor::createParameters()
{
    namespace table = padparameters;
    Layout layout;

    addContinuous (layout, table::crossfade);
    addContinuous (layout, table::fade);
    addContinuous (layout, table::volume);
    addSwitch (layout, table::play);

    // The twelve pads act as one exclusive choice the host can automate.
    for (int key = 0; key < numKeys; ++key)
        addBool (layout, table::padIds[(size_t) key], juce::String ("Pad ") + drovane::keyNames[(size_t) key], key == 0, true);

    addSwitch (layout, table::midiTrigger);
    // The choice's items are the table's two names in order, and default index 0 selects "Manual".
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { table::playbackMode, firstLayout }, "Playback mode",
                                                              juce::StringArray (table::playbackModes.data(), (int) table::playbackModes.size()), 0));
    addSwitch (layout, table::fillKeys, fillLayout);
    return layout;
}
