// DrovaneV2Processor's parameter layout (names, ranges and defaults of the ids in ParameterIds.h)
// and its program names; message thread.
#include "generative/processor/DrovaneV2Processor.h"
#include "shared/KeyNames.h"

// These are indexed by program number 0..10, and getProgramName returns them.
const char* const DrovaneV2Processor::presetNames[numPrograms] = {
    "Drone", "Drone Low", "Drone 1+5", "Texture", "Texture Thick", "Melody", "Sprinkle",
    "Texture (minor)", "Texture Thick (minor)", "Melody (minor)", "Sprinkle (minor)"
};

namespace
{
using drovanev2::idOf;
using Id = drovanev2::ParameterIndex;

// The choice index of a name equals its key index, so choice 2 is the third entry of
// drovane::keyNames.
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
    // There is one default per modulator, indexed by modulator number.
    std::array<int, DrovaneV2Processor::numModulators> defaults;
};

// Row f describes field f of modulatorFieldIds. Only modulator 1 is enabled by default, on CC 11,
// and modulators 2, 3 and 4 default to CCs 1, 2 and 3.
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
// The key buttons, all modulator fields and "ccPassThrough" carry hint 2. Hosts can compare hints
// to tell which parameters a saved layout lacks.
constexpr int keyButtonsAndModulators = 2;   // also "ccPassThrough"
constexpr int tonicFromMidi = 3;
constexpr int fadeIn = 4;

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// isMeta is passed only for the key buttons, which are written to follow the root choice.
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

// Every time range ends at 60 seconds with 0.1 s steps, and its start is given by the caller.
void addSeconds (Layout& layout, const juce::String& id, int hint, const juce::String& name, float start,
                 float defaultValue, const juce::String& label = {})
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, hint }, name,
                                                             juce::NormalisableRange<float> (start, 60.0f, 0.1f),
                                                             defaultValue,
                                                             juce::AudioParameterFloatAttributes().withLabel (label)));
}

// Index 0 means any channel, and index n means MIDI channel n.
juce::StringArray tonicChannelChoices()
{
    juce::StringArray choices { "Any channel" };
    for (int channel = 1; channel <= 16; ++channel)
        choices.add (juce::String (channel));
    return choices;
}

// Index 0 means any octave, and index k names C of octave k - 2. For example, index 5 gives "C3"
// and index 11 gives "C9".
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
    // The modulator number is one-based in the id, so lfoId (0, 2) gives "lfo1_valueMin".
    return "lfo" + juce::String (modulator + 1) + "_" + drovanev2::modulatorFieldIds[(size_t) field];
}

juce::AudioProcessorValueTreeState::ParameterLayout DrovaneV2Processor::createParameters()
{
    Layout layout;

    // Time parameters added through this lambda share the first-layout hint and have no unit
    // label.
    const auto addTimeParameter = [&layout] (Id id, const juce::String& name, float start, float defaultValue)
    {
        addSeconds (layout, idOf (id), firstLayout, name, start, defaultValue);
    };

    // Default index 2 agrees with currentRoot's initial 2 and with key button 2 being the only one
    // on.
    addChoice (layout, idOf (Id::root), firstLayout, "Root Key", keyNames(), 2);

    for (int key = 0; key < numKeys; ++key)
        addBool (layout, drovanev2::keyParameterIds[(size_t) key], keyButtonsAndModulators, juce::String ("Root ") + drovane::keyNames[(size_t) key], key == 2, true);

    addTimeParameter (Id::movementMin, "Movement Min", 0.1f, 5.0f);
    addTimeParameter (Id::movementMax, "Movement Max", 0.1f, 15.0f);
    // Space ranges start at 0 so that no gap is possible, while movement starts at 0.1 s.
    addTimeParameter (Id::spaceMin, "Space Min", 0.0f, 0.0f);
    addTimeParameter (Id::spaceMax, "Space Max", 0.0f, 0.0f);
    addBool (layout, idOf (Id::sync), firstLayout, "Tempo Sync", false);
    addBool (layout, idOf (Id::chordMovement), firstLayout, "Chord Movement", true);
    addInt (layout, idOf (Id::densityMin), firstLayout, "Density Min (notes)", 0, 8, 1);
    addInt (layout, idOf (Id::densityMax), firstLayout, "Density Max (notes)", 0, 8, 3);
    addInt (layout, idOf (Id::jumpBias), firstLayout, "Jump Bias", 0, 100, 50);
    addInt (layout, idOf (Id::channel), firstLayout, "MIDI Channel", 1, 16, 1);
    addChoice (layout, idOf (Id::mode), firstLayout, "Playback Mode", { "Transport", "Manual" }, 0);
    addBool (layout, idOf (Id::run), firstLayout, "Run", false);

    // The ids run lfo1_enabled through lfo1_glideMax, then lfo2_…, in modulator-major order.
    for (int modulator = 0; modulator < numModulators; ++modulator)
    {
        for (int field = 0; field < numModulatorFields; ++field)
        {
            const auto& row = modulatorFieldTable[field];
            const auto id = lfoId (modulator, field);
            const auto name = "Modulator " + juce::String (modulator + 1) + " " + row.caption;
            const auto defaultValue = row.defaults[(size_t) modulator];

            // "enabled" becomes a Bool that is on when its table default is nonzero, and every
            // other field is an Int over its row's range.
            if (field == (int) drovanev2::ModulatorField::enabled)
                addBool (layout, id, keyButtonsAndModulators, name, defaultValue != 0);
            else
                addInt (layout, id, keyButtonsAndModulators, name, row.minimum, row.maximum, defaultValue);
        }
    }

    // The order in which parameters are added is the order hosts list them, and it differs from
    // ParameterIndex order. Code ties values to parameters by id, not by position.
    addBool (layout, idOf (Id::passThrough), firstLayout, "MIDI Note Pass-through", true);
    addBool (layout, idOf (Id::ccPassThrough), keyButtonsAndModulators, "MIDI CC Pass-through", true);
    addChoice (layout, idOf (Id::tonicChannel), tonicFromMidi, "Tonic MIDI Channel", tonicChannelChoices(), 0);
    addChoice (layout, idOf (Id::tonicOctave), tonicFromMidi, "Tonic MIDI Octave", tonicOctaveChoices(), 0);
    addBool (layout, idOf (Id::tonicFromMidi), tonicFromMidi, "Tonic from MIDI", false);
    addBool (layout, idOf (Id::consumeTonic), tonicFromMidi, "Consume Tonic Notes", true);
    addInt (layout, idOf (Id::velocityMin), firstLayout, "Velocity Min", 1, 127, 90);
    addInt (layout, idOf (Id::velocityMax), firstLayout, "Velocity Max", 1, 127, 110);
    // Fade In is the only parameter labelled in seconds, and it defaults to 0.
    addSeconds (layout, idOf (Id::fadeIn), fadeIn, "Fade In", 0.0f, 0.0f, "s");

    return layout;
}
