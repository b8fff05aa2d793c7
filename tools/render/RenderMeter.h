#pragma once

#include "KeySequence.h"
#include "shared/KeyNames.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Level of one key's stretch of a render, from when the key sounds (the first from the
    start) to the next key change or the end. */
struct SectionLevel
{
    int key;
    juce::String name;     // the key as the sequence wrote it
    double start, end;     // seconds
    float peak, rms;       // linear; the RMS is the mean square over all channels' samples
    int soundingKey;       // the key heard: key, an earlier one when key has no file, or -1 for none
    juce::String soundingName;
};

/** Measures a render block by block as it is written, so the summary costs no memory
    that grows with the length: peak and RMS per key section of the written audio, and
    the notes' level against the pads' in half-second windows while a note is held. */
class RenderMeter
{
public:
    /** notes (timestamps in seconds) tell when notes are held; without them, or
        without addParts(), there is no comparison. playable says which keys have a file:
        selecting one without keeps the key before it sounding. */
    RenderMeter (const KeySequence& keys, double sampleRate, const juce::MidiMessageSequence& notes = {},
                 std::array<bool, drovane::numKeys> playable = allKeys());

    static std::array<bool, drovane::numKeys> allKeys();

    /** The block as written, starting at frame firstFrame. */
    void addWritten (const juce::AudioBuffer<float>& block, juce::int64 firstFrame);

    /** The pads and the notes that were mixed into that block, before mixing. */
    void addParts (const juce::AudioBuffer<float>& pads, const juce::AudioBuffer<float>& notes, juce::int64 firstFrame);

    std::vector<SectionLevel> getSections() const;

    /** Median over the windows of the notes' RMS against the pads' RMS, in dB (negative:
        the notes are quieter), or nothing when no window had both sounding. */
    std::optional<float> getNotesAgainstPads() const;

    double getSeconds() const { return (double) framesWritten / sampleRate; }

private:
    struct Section
    {
        juce::int64 end;   // first frame after it
        float peak = 0.0f;
        double squares = 0.0;
        juce::int64 frames = 0;
    };

    struct Window
    {
        double padSquares = 0.0, noteSquares = 0.0;
    };

    void closeWindow();

    KeySequence keys;
    double sampleRate;
    std::array<bool, drovane::numKeys> playable;
    std::vector<Section> sections;
    juce::int64 framesWritten = 0;

    // Stretches of frames in which at least one note is held, in order.
    std::vector<std::pair<juce::int64, juce::int64>> held;
    juce::int64 windowFrames;
    juce::int64 windowStart = 0;
    Window window;
    std::vector<float> differences;   // dB, one per window that counts
};
