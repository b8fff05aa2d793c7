// DrovaneProcessor's parameter layout and pad ids; message thread.
#include "pads/processor/DrovaneProcessor.h"
#include "shared/KeyNames.h"

const char* const DrovaneProcessor::padIds[numKeys] = {
    "pad_c", "pad_cs", "pad_d", "pad_eb", "pad_e", "pad_f",
    "pad_fs", "pad_g", "pad_ab", "pad_a", "pad_bb", "pad_b"
};

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Version hint for hosts: every parameter has been there since the first layout.
constexpr int firstLayout = 1;

void addSeconds (Layout& layout, const char* id, const char* name, float start, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, firstLayout }, name,
                                                             juce::NormalisableRange<float> (start, 15.0f, 0.1f),
                                                             defaultValue));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue, bool isMeta = false)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, firstLayout }, name, defaultValue,
                                                            juce::AudioParameterBoolAttributes().withMeta (isMeta)));
}
} // namespace

juce::String DrovaneProcessor::getPadParameterID (int key)
{
    return isKey (key) ? juce::String (padIds[key]) : juce::String();
}

juce::AudioProcessorValueTreeState::ParameterLayout DrovaneProcessor::createParameters()
{
    Layout layout;

    addSeconds (layout, "crossfade", "Crossfade (seconds)", 0.5f, 4.0f);
    addSeconds (layout, "fade", "Master fade (seconds)", 0.1f, 3.0f);
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "volume", firstLayout }, "Volume",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f),
                                                             0.8f));
    addBool (layout, "play", "Start / Stop", false);

    // The twelve pads act as one exclusive choice the host can automate.
    for (int key = 0; key < numKeys; ++key)
        addBool (layout, padIds[key], juce::String ("Pad ") + drovane::keyNames[(size_t) key], key == 0, true);

    addBool (layout, "midiTrigger", "Trigger via MIDI note", false);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "playbackMode", firstLayout }, "Playback mode",
                                                              juce::StringArray { "Manual", "Transport" }, 0));
    return layout;
}
