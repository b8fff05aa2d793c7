#pragma once

#include "pads/processor/DrovaneProcessor.h"
#include "tests/support/Patience.h"

#include <juce_core/juce_core.h>

// Reaches into a processor's player and banks so a test can stand in for the audio
// thread: make keys audible or silent without running real blocks. It can also hold
// the loader thread and run the loader's passes by hand, one at a time. It wraps the
// processor rather than deriving from it, because the processor starts its loader
// thread in its constructor, before a derived class would be complete.
struct ProcessorProbe
{
    explicit ProcessorProbe (DrovaneProcessor& p) : processor (p) {}

    /** The stream the audio thread plays for a key, or null. */
    PadStream* stream (int key) const { return const_cast<PadStream*> (player.streamPlayed (key)); }

    /** Polls a condition until it holds (or the time is up); returns whether it holds. */
    template <typename Condition>
    static bool waitFor (Condition condition, int timeoutMs = testsupport::stuckAfterMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);

        return condition();
    }

    /** Whether the key is filled from that source, or unfilled for nothing. */
    bool isFilledFrom (int key, std::optional<keyfill::Source> source) const
    {
        const auto fill = processor.getFill (key);
        return fill.has_value() == source.has_value() && (! fill.has_value() || fill->source == *source);
    }

    /** Polls the key's status until it is no longer "Loading..." (or the time is up). */
    juce::String settledStatus (int key, int timeoutMs = testsupport::stuckAfterMs) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (processor.getLoadState (key) == LoadState::loading && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);

        return processor.getLoadStatus (key);
    }

    /** Loads a file, waits for the loader and adopts the bank it published. */
    juce::String load (int key, const juce::File& file)
    {
        processor.loadFile (key, file);
        const auto status = settledStatus (key);
        processor.acquireBank();
        return status;
    }

    /** Stops the loader thread; from then on the test runs the loader's passes
        itself, on its own thread, one at a time. */
    void holdLoader() { processor.stopThread (-1); }

    /** One pass of the held loader: pending loads, failure statuses, freeing. */
    void runLoaderPass() { processor.runLoaderPass(); }

    /** Everything a restored state sets, one line per item: the selected and requested
        key, the play state, every parameter and the twelve paths. */
    juce::StringArray restoredState() const
    {
        juce::StringArray lines { "selected " + juce::String (processor.selectedKey.load()),
                                  "requested " + juce::String (processor.requestedKey.load()),
                                  "playing " + juce::String ((int) processor.playing.load()) };

        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                lines.add (ranged->getParameterID() + " " + juce::String (ranged->getValue(), 7));

        for (const auto& file : processor.padFiles)   // read on the thread that writes them
            lines.add ("file " + file.getFullPathName());

        return lines;
    }

    DrovaneProcessor& processor;
    const PadPlayer& player = processor.player;   // what its last block left behind

    // Set by hand where a test stands in for blocks.

    int& activeKey = processor.player.activeKey;
    int& crossfadeLength = processor.player.crossfadeLength;
    int& crossfadeStep = processor.player.crossfadeStep;
    std::atomic<DrovaneProcessor::Bank*>& publishedBank = processor.publishedBank;
    std::atomic<DrovaneProcessor::Bank*>& bankBeingAcquired = processor.bankBeingAcquired;
    DrovaneProcessor::Bank*& currentBank = processor.currentBank;
    decltype (PadPlayer::dropoutGain)& dropoutGain = processor.player.dropoutGain;
    decltype (PadPlayer::fadeStartGain)& fadeStartGain = processor.player.fadeStartGain;
    juce::AudioFormatManager& formatManager = processor.formatManager;   // only while the loader is held
    float& masterGain = processor.player.masterGain;
    decltype (PadPlayer::padGain)& padGain = processor.player.padGain;
    decltype (PadPlayer::readPosition)& readPosition = processor.player.readPosition;
    double& sampleRate = processor.player.sampleRate;
    float& smoothedVolume = processor.player.smoothedVolume;
};
