#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Plays a MIDI sequence (timestamps in seconds) through a SoundFont with libfluidsynth
    and returns the stereo audio; nothing and an error when the SoundFont does not load. */
std::optional<juce::AudioBuffer<float>> playThroughSoundFont (const juce::File& soundFont,
                                                              const juce::MidiMessageSequence& notes,
                                                              double sampleRate, int numFrames,
                                                              juce::String& error);
