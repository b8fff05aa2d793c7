#pragma once

#include "pads/engine/KeysByListening.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <optional>

/** Places dropped or chosen files (and folders' files) by their names and by listening, on
    a thread of its own: reading the start of each file takes a moment, and the window must
    not wait.
    The window starts it and asks, as it refreshes, how far it got and for the result.
*/
class PlacementJob : private juce::Thread
{
public:
    PlacementJob();
    ~PlacementJob() override;   // abandons a placement under way after the file being read

    /** Starts placing the files and folders' files; a placement under way is abandoned. */
    void start (juce::Array<juce::File> files);

    /** Whether a placement is under way, and how many files it listened to of how many. */
    bool isBusy() const noexcept { return busy; }
    int filesListened() const noexcept { return listened; }
    int filesToListen() const noexcept { return toListen; }

    /** The finished placement, handed over once. */
    std::optional<drovane::Placement> takeResult();

private:
    void run() override;

    juce::AudioFormatManager formats;
    drovane::KeyDetector detector;

    juce::CriticalSection lock;   // guards the two below: the message thread and this one
    juce::Array<juce::File> files;
    std::optional<drovane::Placement> result;

    std::atomic<bool> busy { false };
    std::atomic<int> listened { 0 }, toListen { 0 };
};
