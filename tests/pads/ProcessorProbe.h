#pragma once

#include "pads/PluginProcessor.h"

#include <juce_core/juce_core.h>

// Reaches into a processor's audio-thread state so a test can stand in for the
// render: make keys audible or silent without running real blocks. It wraps the
// processor rather than deriving from it, because the processor starts its loader
// thread in its constructor, before a derived class would be complete.
struct ProcessorProbe
{
    explicit ProcessorProbe (DrovaneProcessor& p) : processor (p) {}

    /** The stream the audio thread would play for a key, or null. */
    PadStream* stream (int key) const
    {
        return processor.currentBank != nullptr ? processor.currentBank->streams[(size_t) key].get() : nullptr;
    }

    /** Polls the key's status until it is no longer "Loading..." (or the time is up). */
    juce::String settledStatus (int key, int timeoutMs = 10000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto status = processor.getLoadStatus (key);

        while (status == "Loading..." && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (2);
            status = processor.getLoadStatus (key);
        }

        return status;
    }

    /** Loads a file, waits for the loader and adopts the bank it published. */
    juce::String load (int key, const juce::File& file)
    {
        processor.loadFile (key, file);
        const auto status = settledStatus (key);
        processor.acquireBank();
        return status;
    }

    DrovaneProcessor& processor;

    int& activeKey = processor.activeKey;
    int& crossfadeLength = processor.crossfadeLength;
    int& crossfadeStep = processor.crossfadeStep;
    DrovaneProcessor::Bank*& currentBank = processor.currentBank;
    std::array<float, DrovaneProcessor::numKeys>& dropoutGain = processor.dropoutGain;
    std::array<float, DrovaneProcessor::numKeys>& fadeStartGain = processor.fadeStartGain;
    std::array<bool, DrovaneProcessor::numKeys>& inDropout = processor.inDropout;
    float& masterGain = processor.masterGain;
    float& masterRamp = processor.masterRamp;
    std::array<float, DrovaneProcessor::numKeys>& padGain = processor.padGain;
    std::array<double, DrovaneProcessor::numKeys>& readPosition = processor.readPosition;
    double& sampleRate = processor.sampleRate;
    float& smoothedVolume = processor.smoothedVolume;
};
