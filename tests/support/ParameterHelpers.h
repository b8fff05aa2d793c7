#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Setting and reading parameters by identifier in plain units, as a host would.
namespace testsupport
{
inline juce::RangedAudioParameter& parameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

inline void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto& p = parameter (state, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline float plain (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}
} // namespace testsupport
