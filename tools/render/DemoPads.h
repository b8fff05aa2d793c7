#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The demo's own pad sounds: for each key a soft chord of a few seconds whose every
    partial fits a whole number of cycles into the file, so it loops without a seam. */
namespace demo
{
constexpr double padSampleRate = 44100.0;
constexpr double padSeconds = 6.0;

juce::AudioBuffer<float> makePad (int key);
} // namespace demo
