#pragma once

#include "Progress.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** A parameter as the tool sets it: its ID (the linked-in processors and LV2 match on
    it), its display name (VST3 hosts see only that) and its plain range. */
struct ParameterRef
{
    const char* id;
    const char* name;
    float low, high;
};

/** Drives one processor the way a host does, offline: buses and rate set, prepared,
    told it runs non-realtime, a playing transport at a fixed tempo, parameters set
    with change gestures, MIDI at exact sample positions, processBlock per block. */
class OfflineHost : private juce::AudioPlayHead
{
public:
    OfflineHost (juce::AudioProcessor& processor, double sampleRate, int blockSize, double tempo);
    ~OfflineHost() override;

    /** Sets a plain value; false when the processor has no such parameter. */
    bool setParameter (const ParameterRef& parameter, float plainValue);

    /** Receives each rendered block (exactly the block's frames) and its first frame;
        returns false to end the render there. */
    using AudioSink = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 firstFrame)>;

    /** Renders numFrames from the current position. input holds MIDI stamped in seconds
        from the start; audio (when set) receives the output, and midiOut (when not null)
        the processor's MIDI output stamped in seconds. False when the sink ended it. */
    bool render (juce::int64 numFrames, const juce::MidiMessageSequence& input, const AudioSink& audio,
                 juce::MidiMessageSequence* midiOut, Progress& progress);

    /** Runs the processor for numFrames with the transport stopped and the output
        dropped, leaving the position where it is: the time before a player presses start. */
    void idle (juce::int64 numFrames);

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi);

    juce::AudioProcessor& processor;
    double sampleRate;
    int blockSize;
    double tempo;
    juce::int64 position = 0;
    bool transportPlaying = true;
};
