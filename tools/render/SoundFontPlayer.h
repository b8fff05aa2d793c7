#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Plays a MIDI sequence (timestamps in seconds) through a SoundFont with libfluidsynth,
    block by block, in step with the pad bed it is mixed into. */
class SoundFontPlayer
{
public:
    /** Nothing, with error set, when the SoundFont does not load. The player reads
        notes as it goes: they must outlive it. */
    static std::unique_ptr<SoundFontPlayer> load (const juce::File& soundFont, const juce::MidiMessageSequence& notes,
                                                  double sampleRate, juce::String& error);
    ~SoundFontPlayer();

    /** Replaces the first two channels of block with the next block.getNumSamples() frames. */
    void render (juce::AudioBuffer<float>& block);

private:
    struct Synth;

    SoundFontPlayer (std::unique_ptr<Synth>, const juce::MidiMessageSequence& notes, double sampleRate);

    std::unique_ptr<Synth> synth;
    const juce::MidiMessageSequence& notes;
    double sampleRate;
    int nextEvent = 0;
    juce::int64 position = 0;
};
