// DrovaneV2Processor's parameter layout and the id tables it is built from; message thread.
#include "generative/processor/DrovaneV2Processor.h"
#include "shared/KeyNames.h"

const char* const DrovaneV2Processor::ids[numIds] = {
    "root", "movementMin", "movementMax", "densityMin", "densityMax", "spaceMin", "spaceMax",
    "sync", "chordMovement", "channel", "mode", "run", "passThrough", "ccPassThrough",
    "tonicFromMidi", "tonicChannel", "tonicOctave", "consumeTonic", "jumpBias",
    "velocityMin", "velocityMax", "fadeIn"
};

const char* const DrovaneV2Processor::keyIds[numKeys] = {
    "key_c", "key_cs", "key_d", "key_eb", "key_e", "key_f",
    "key_fs", "key_g", "key_ab", "key_a", "key_bb", "key_b"
};

const char* const DrovaneV2Processor::modulatorFields[numModulatorFields] = {
    "enabled", "cc", "valueMin", "valueMax", "waitMin", "waitMax", "glideMin", "glideMax"
};

const char* const DrovaneV2Processor::presetNames[numPrograms] = {
    "Drone", "Drone Low", "Drone 1+5", "Texture", "Texture Thick", "Melody", "Sprinkle",
    "Texture (minor)", "Texture Thick (minor)", "Melody (minor)", "Sprinkle (minor)"
};

namespace
{
juce::StringArray keyNames()
{
    juce::StringArray names;
    for (auto* name : drovane::keyNames)
        names.add (name);
    return names;
}

// One row per modulator field, in field order. "enabled" is the only Bool; its
// default and that of "cc" differ per modulator.
struct ModulatorField
{
    const char* caption;
    int minimum, maximum;
    std::array<int, DrovaneV2Processor::numModulators> defaults;
};

const ModulatorField modulatorFieldTable[DrovaneV2Processor::numModulatorFields] = {
    { "Enabled",   0,   1, { 1, 0, 0, 0 } },
    { "CC",        0, 119, { 11, 1, 2, 3 } },
    { "Value Min", 0, 127, { 23, 23, 23, 23 } },
    { "Value Max", 0, 127, { 127, 127, 127, 127 } },
    { "Wait Min",  0, 100, { 25, 25, 25, 25 } },
    { "Wait Max",  0, 100, { 45, 45, 45, 45 } },
    { "Glide Min", 0, 100, { 15, 15, 15, 15 } },
    { "Glide Max", 0, 100, { 35, 35, 35, 35 } },
};

// Version hints for hosts: the release of the parameter layout that added a parameter.
constexpr int firstLayout = 1;
constexpr int keyButtonsAndModulators = 2;   // also "ccPassThrough"
constexpr int tonicFromMidi = 3;
constexpr int fadeIn = 4;

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addBool (Layout& layout, const juce::String& id, int hint, const juce::String& name, bool defaultValue,
              bool isMeta = false)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, hint }, name, defaultValue,
                                                            juce::AudioParameterBoolAttributes().withMeta (isMeta)));
}

void addInt (Layout& layout, const juce::String& id, int hint, const juce::String& name, int minimum, int maximum,
             int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, hint }, name, minimum, maximum,
                                                           defaultValue));
}

void addChoice (Layout& layout, const juce::String& id, int hint, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, hint }, name, choices,
                                                              defaultIndex));
}

void addSeconds (Layout& layout, const juce::String& id, int hint, const juce::String& name, float start,
                 float defaultValue, const juce::String& label = {})
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, hint }, name,
                                                             juce::NormalisableRange<float> (start, 60.0f, 0.1f),
                                                             defaultValue,
                                                             juce::AudioParameterFloatAttributes().withLabel (label)));
}

juce::StringArray tonicChannelChoices()
{
    juce::StringArray choices { "Any channel" };
    for (int channel = 1; channel <= 16; ++channel)
        choices.add (juce::String (channel));
    return choices;
}

juce::StringArray tonicOctaveChoices()
{
    juce::StringArray choices { "Any octave" };
    for (int octave = -1; octave <= 9; ++octave)
        choices.add ("C" + juce::String (octave));
    return choices;
}
} // namespace

juce::String DrovaneV2Processor::lfoId (int modulator, int field)
{
    return "lfo" + juce::String (modulator + 1) + "_" + modulatorFields[field];
}

juce::AudioProcessorValueTreeState::ParameterLayout DrovaneV2Processor::createParameters()
{
    Layout layout;

    const auto addTimeParameter = [&layout] (int idIndex, const juce::String& name, float start, float defaultValue)
    {
        addSeconds (layout, ids[idIndex], firstLayout, name, start, defaultValue);
    };

    addChoice (layout, "root", firstLayout, "Root Key", keyNames(), 2);

    for (int key = 0; key < numKeys; ++key)
        addBool (layout, keyIds[key], keyButtonsAndModulators, juce::String ("Root ") + drovane::keyNames[(size_t) key], key == 2, true);

    addTimeParameter (1, "Movement Min", 0.1f, 5.0f);
    addTimeParameter (2, "Movement Max", 0.1f, 15.0f);
    addTimeParameter (5, "Space Min", 0.0f, 0.0f);
    addTimeParameter (6, "Space Max", 0.0f, 0.0f);
    addBool (layout, "sync", firstLayout, "Tempo Sync", false);
    addBool (layout, "chordMovement", firstLayout, "Chord Movement", true);
    addInt (layout, "densityMin", firstLayout, "Density Min (notes)", 0, 8, 1);
    addInt (layout, "densityMax", firstLayout, "Density Max (notes)", 0, 8, 3);
    addInt (layout, "jumpBias", firstLayout, "Jump Bias", 0, 100, 50);
    addInt (layout, "channel", firstLayout, "MIDI Channel", 1, 16, 1);
    addChoice (layout, "mode", firstLayout, "Playback Mode", { "Transport", "Manual" }, 0);
    addBool (layout, "run", firstLayout, "Run", false);

    for (int modulator = 0; modulator < numModulators; ++modulator)
    {
        for (int field = 0; field < numModulatorFields; ++field)
        {
            const auto& row = modulatorFieldTable[field];
            const auto id = lfoId (modulator, field);
            const auto name = "Modulator " + juce::String (modulator + 1) + " " + row.caption;
            const auto defaultValue = row.defaults[(size_t) modulator];

            if (field == 0)
                addBool (layout, id, keyButtonsAndModulators, name, defaultValue != 0);
            else
                addInt (layout, id, keyButtonsAndModulators, name, row.minimum, row.maximum, defaultValue);
        }
    }

    addBool (layout, "passThrough", firstLayout, "MIDI Note Pass-through", true);
    addBool (layout, "ccPassThrough", keyButtonsAndModulators, "MIDI CC Pass-through", true);
    addChoice (layout, "tonicChannel", tonicFromMidi, "Tonic MIDI Channel", tonicChannelChoices(), 0);
    addChoice (layout, "tonicOctave", tonicFromMidi, "Tonic MIDI Octave", tonicOctaveChoices(), 0);
    addBool (layout, "tonicFromMidi", tonicFromMidi, "Tonic from MIDI", false);
    addBool (layout, "consumeTonic", tonicFromMidi, "Consume Tonic Notes", true);
    addInt (layout, "velocityMin", firstLayout, "Velocity Min", 1, 127, 90);
    addInt (layout, "velocityMax", firstLayout, "Velocity Max", 1, 127, 110);
    addSeconds (layout, "fadeIn", fadeIn, "Fade In", 0.0f, 0.0f, "s");

    return layout;
}
