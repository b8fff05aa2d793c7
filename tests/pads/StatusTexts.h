#pragma once

#include <juce_core/juce_core.h>

// The per-key status texts as the editor shows them, written out again so that a slip in
// the processor's own table shows.
namespace statustext
{
const juce::String loading = "Loading...";
const juce::String ready = "Ready";
const juce::String unassigned = "Unassigned";
const juce::String missing = "Missing or unsupported file";
const juce::String emptyOrBadRate = juce::String::fromUTF8 (u8"Empty file or unsupported sample rate (8–384 kHz)");
const juce::String diskFailed = "Disk read failed: check the audio file/drive";
const juce::String undecodable = "Could not decode opening audio";
} // namespace statustext
