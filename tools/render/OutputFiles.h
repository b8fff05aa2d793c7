#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

/** Writers that leave nothing behind on failure: each writes a temporary file beside
    the target and renames it over the target only once it is complete. */
namespace output
{
/** A WAV file of 24-bit integer or 32-bit float samples. */
bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
               bool floatSamples, juce::String& error);

/** A standard MIDI file (format 1, one track) of the sequence, whose timestamps are in
    seconds. The resolution is chosen from the tempo so that a tick is one sample where
    the format allows it (at 48 kHz from about 88 BPM up), else as fine as it can be. */
bool writeMidi (const juce::File& target, const juce::MidiMessageSequence& sequence, double tempo,
                double sampleRate, juce::String& error);
} // namespace output
