// AudioRender's members: the pad bed and the notes mixed, measured and written block by block.
#include "AudioRender.h"
#include "Renders.h"

namespace
{
// The keys that sound when selected: those with a file, and with --fill those filled.
std::array<bool, drovane::numKeys> keysPlaying (const Options& options)
{
    // Starts from the keys that have a file of their own; the loop ORs in each key fillSources
    // gives a source for, so a key plays if either holds.
    auto playing = keysWithFiles (options);
    const auto fills = fillSources (options);
    for (size_t key = 0; key < playing.size(); ++key)
        playing[key] = playing[key] || fills[key].has_value();
    return playing;
}
} // namespace

// The meter and the three buffers read options through the member, which is already set because
// options is declared first in the class; decibelsToGain returns 0 for anything at or below -1000
// dB, so a very low gain silences that part.
AudioRender::AudioRender (const Options& optionsToUse, const juce::MidiMessageSequence& notes)
    : options (optionsToUse), meter (options.keys, options.sampleRate, notes, keysPlaying (options)), notesToPlay (notes),
      padGain (juce::Decibels::decibelsToGain ((float) options.gainDecibels, -1000.0f)),
      notesGain (juce::Decibels::decibelsToGain ((float) options.notesGainDecibels, -1000.0f)),
      pads (renderChannels, options.blockSize), noteBlock (renderChannels, options.blockSize), mixed (renderChannels, options.blockSize)
{
}

bool AudioRender::run (bool writing, juce::String& error)
{
    // A player exists only when a SoundFont is given; a failed load returns false with the error
    // it set.
    if (options.soundFont != juce::File())
        if (player = SoundFontPlayer::load (options.soundFont, notesToPlay, options.sampleRate, error); player == nullptr)
            return false;
    // A mix file of its own keeps the plain pad bed; otherwise the bed file is the mix.
    separateMix = player != nullptr && options.mixFile != juce::File();
    // The writers are created before any audio is rendered, so a bad output path fails at once
    // rather than after a long render.
    if (writing && (bed = createWriter (options.wavFile, error)) == nullptr)
        return false;
    if (writing && separateMix && (mix = createWriter (options.mixFile, error)) == nullptr)
        return false;

    // When the bed render fails after addBlock recorded a write failure, that message replaces
    // whatever error the render set.
    if (! renderPadBed (options, [this] (const auto& block, auto firstFrame) { return addBlock (block, firstFrame); }, error))
    {
        if (writeError.isNotEmpty())
            error = writeError;
        return false;
    }
    return true;
}

bool AudioRender::finish (juce::String& error)
{
    // Dereferences bed unconditionally, so it only follows a written run; the mix is finished
    // first and, if that fails, the bed is not finished.
    return (mix == nullptr || mix->finish (error)) && bed->finish (error);
}

std::unique_ptr<output::AudioFileWriter> AudioRender::createWriter (const juce::File& file, juce::String& error) const
{
    return output::AudioFileWriter::create (file, options.sampleRate, renderChannels, options.floatSamples, error);
}

bool AudioRender::addBlock (const juce::AudioBuffer<float>& block, juce::int64 firstFrame)
{
    const auto frames = block.getNumSamples();
    // Resizes without reallocating when the block fits, as for a last block shorter than
    // blockSize; jmin below copies a mono block's channel 0 into both channels.
    pads.setSize (renderChannels, frames, false, false, true);
    for (int channel = 0; channel < renderChannels; ++channel)
        pads.copyFrom (channel, 0, block.getReadPointer (juce::jmin (channel, block.getNumChannels() - 1)), frames, padGain);

    const auto* bedBlock = &pads;
    if (player != nullptr)
    {
        noteBlock.setSize (renderChannels, frames, false, false, true);
        // Renders exactly frames samples, keeping the notes in step with the pad block.
        player->render (noteBlock);
        noteBlock.applyGain (notesGain);
        mixed.setSize (renderChannels, frames, false, false, true);
        for (int channel = 0; channel < renderChannels; ++channel)
        {
            mixed.copyFrom (channel, 0, pads, channel, 0, frames);
            mixed.addFrom (channel, 0, noteBlock, channel, 0, frames);
        }
        // The pads and the notes are measured apart here, and the written block again below.
        meter.addParts (pads, noteBlock, firstFrame);
        // Without a separate mix the bed file carries the mix; with one, the mix goes to its own
        // file and the bed stays the pads alone.
        if (! separateMix)
            bedBlock = &mixed;
        else if (mix != nullptr && ! mix->write (mixed))
            writeError = "cannot write " + options.mixFile.getFullPathName() + " (is the disk full?)";
    }
    meter.addWritten (*bedBlock, firstFrame);
    if (bed != nullptr && ! bed->write (*bedBlock))
        writeError = "cannot write " + options.wavFile.getFullPathName() + " (is the disk full?)";
    // False on a failed write to either file, which stops the render.
    return writeError.isEmpty();
}
