#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** One pad file streamed from disk: a resident opening, four cache pages and a reader thread. */
class PadStream : public juce::Thread
{
public:
    PadStream (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> reader);
    ~PadStream() override;

private:
    void run() override;
};
