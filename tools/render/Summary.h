#pragma once

#include "KeySequence.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Level of one key's stretch of a render. */
struct SectionLevel
{
    int key;
    double start, end;     // seconds
    float peak, rms;       // linear, over all channels
};

std::vector<SectionLevel> measureSections (const juce::AudioBuffer<float>& audio, double sampleRate,
                                           const KeySequence& keys);

/** Prints length, peak and RMS per key section and the note count. */
void printSummary (const juce::AudioBuffer<float>& audio, double sampleRate, const KeySequence& keys, int noteCount);
