#pragma once

#include "Options.h"
#include "OutputFiles.h"
#include "RenderMeter.h"
#include "SoundFontPlayer.h"

/** The audio of a run, block by block: Velloran's pad bed at --gain, the SoundFont's
    notes at --notes-gain mixed over it, each block measured and (when writing) written
    to its file as it comes, so memory stays flat however long the render. */
class AudioRender
{
public:
    /** notes (timestamps in seconds) must outlive the render. */
    AudioRender (const Options& options, const juce::MidiMessageSequence& notes);

    /** Renders the whole length; writing, into temporary files beside the outputs. False
        with error set when anything fails: the temporary files then go with this object. */
    bool run (bool writing, juce::String& error);

    /** After a written run: moves the finished files onto their targets. */
    bool finish (juce::String& error);

    const RenderMeter& getMeter() const { return meter; }

private:
    std::unique_ptr<output::AudioFileWriter> createWriter (const juce::File& file, juce::String& error) const;
    bool addBlock (const juce::AudioBuffer<float>& block, juce::int64 firstFrame);

    const Options& options;
    RenderMeter meter;
    const juce::MidiMessageSequence& notesToPlay;
    std::unique_ptr<SoundFontPlayer> player;
    std::unique_ptr<output::AudioFileWriter> bed, mix;
    bool separateMix = false;   // the demo: a mix file beside the plain pad bed
    const float padGain, notesGain;
    juce::AudioBuffer<float> pads, noteBlock, mixed;
    juce::String writeError;
};
