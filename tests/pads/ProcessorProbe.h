#pragma once

#include "pads/PluginProcessor.h"

#include <juce_core/juce_core.h>

// A processor whose audio-thread state a test can set and read, standing in for
// the render: it makes keys audible or silent without running real blocks.
struct ProcessorProbe : DrovaneProcessor
{
    using DrovaneProcessor::activeKey;
    using DrovaneProcessor::crossfadeLength;
    using DrovaneProcessor::crossfadeStep;
    using DrovaneProcessor::currentBank;
    using DrovaneProcessor::dropoutGain;
    using DrovaneProcessor::fadeStartGain;
    using DrovaneProcessor::heldFrame;
    using DrovaneProcessor::inDropout;
    using DrovaneProcessor::masterGain;
    using DrovaneProcessor::padGain;
    using DrovaneProcessor::readPosition;
    using DrovaneProcessor::sampleRate;
    using DrovaneProcessor::smoothedVolume;

    /** The stream the audio thread would play for a key, or null. */
    PadStream* stream (int key) const
    {
        return currentBank != nullptr ? currentBank->streams[(size_t) key].get() : nullptr;
    }

    /** Polls the key's status until it is no longer "Loading..." (or the time is up). */
    juce::String settledStatus (int key, int timeoutMs = 10000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto status = getLoadStatus (key);

        while (status == "Loading..." && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (2);
            status = getLoadStatus (key);
        }

        return status;
    }

    /** Loads a file, waits for the loader and adopts the bank it published. */
    juce::String load (int key, const juce::File& file)
    {
        loadFile (key, file);
        const auto status = settledStatus (key);
        acquireBank();
        return status;
    }
};
