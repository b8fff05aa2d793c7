#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** The tonic Debian's Queen Mary key detector (GetKeyMode, A440, as its Vamp plug-in
    runs it) hears most often over the sound's blocks, C = 0. A peer to measure against
    in the benchmark only. */
std::optional<int> queenMaryTonic (const juce::AudioBuffer<float>& audio, double sampleRate);
