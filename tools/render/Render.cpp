// renderFiles and renderDemo: a run's notes, pad bed and mix, streamed into their files.
#include "Render.h"
#include "DemoPads.h"
#include "OutputChecks.h"
#include "OutputFiles.h"
#include "Processors.h"
#include "RenderMeter.h"
#include "Renders.h"
#include "SoundFontPlayer.h"

#include <iostream>

namespace
{
constexpr const char* demoKeys = "C@0 F@14 Ab@28 G@42";
constexpr double demoSeconds = 60.0;
constexpr const char* demoSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Where the demo puts its notes against its pads: under them, and clearly heard.
constexpr float demoNotesAgainstPads = -9.0f;

std::array<bool, drovane::numKeys> keysWithFiles (const Options& options)
{
    std::array<bool, drovane::numKeys> withFiles {};
    for (size_t key = 0; key < withFiles.size(); ++key)
        withFiles[key] = options.padFiles[key] != juce::File();
    return withFiles;
}

void reportWritten (const juce::File& file)
{
    std::cout << "wrote " << file.getFullPathName() << "\n";
}

// The audio of a run, block by block: the pad bed at its gain, the SoundFont's notes at
// theirs mixed over it, each block measured and (when writing) written as it comes.
class AudioRender
{
public:
    AudioRender (const Options& optionsToUse, const juce::MidiMessageSequence& notes)
        : options (optionsToUse), meter (options.keys, options.sampleRate, notes, keysWithFiles (options)), notesToPlay (notes)
    {
    }

    bool run (bool writing, juce::String& error)
    {
        if (options.soundFont != juce::File())
            if (player = SoundFontPlayer::load (options.soundFont, notesToPlay, options.sampleRate, error); player == nullptr)
                return false;
        // A mix file of its own keeps the plain pad bed; otherwise the bed file is the mix.
        separateMix = player != nullptr && options.mixFile != juce::File();
        if (writing && (bed = createWriter (options.wavFile, error)) == nullptr)
            return false;
        if (writing && separateMix && (mix = createWriter (options.mixFile, error)) == nullptr)
            return false;

        if (! renderPadBed (options, [this] (const auto& block, auto firstFrame) { return addBlock (block, firstFrame); }, error))
        {
            if (writeError.isNotEmpty())
                error = writeError;
            return false;
        }
        return true;
    }

    // The files move onto their targets only now, after the whole render went well.
    bool finish (juce::String& error)
    {
        if (mix != nullptr && ! mix->finish (error))
            return false;
        if (mix != nullptr)
            reportWritten (options.mixFile);
        if (! bed->finish (error))
            return false;
        reportWritten (options.wavFile);
        return true;
    }

    const RenderMeter& getMeter() const { return meter; }

private:
    std::unique_ptr<output::AudioFileWriter> createWriter (const juce::File& file, juce::String& error) const
    {
        return output::AudioFileWriter::create (file, options.sampleRate, renderChannels, options.floatSamples, error);
    }

    bool addBlock (const juce::AudioBuffer<float>& block, juce::int64 firstFrame)
    {
        const auto frames = block.getNumSamples();
        pads.setSize (renderChannels, frames, false, false, true);
        for (int channel = 0; channel < renderChannels; ++channel)
            pads.copyFrom (channel, 0, block.getReadPointer (juce::jmin (channel, block.getNumChannels() - 1)), frames, padGain);

        const auto* bedBlock = &pads;
        if (player != nullptr)
        {
            noteBlock.setSize (renderChannels, frames, false, false, true);
            player->render (noteBlock);
            noteBlock.applyGain (notesGain);
            mixed.setSize (renderChannels, frames, false, false, true);
            for (int channel = 0; channel < renderChannels; ++channel)
            {
                mixed.copyFrom (channel, 0, pads, channel, 0, frames);
                mixed.addFrom (channel, 0, noteBlock, channel, 0, frames);
            }
            meter.addParts (pads, noteBlock, firstFrame);
            if (! separateMix)
                bedBlock = &mixed;
            else if (mix != nullptr && ! mix->write (mixed))
                writeError = "cannot write " + options.mixFile.getFullPathName() + " (is the disk full?)";
        }
        meter.addWritten (*bedBlock, firstFrame);
        if (bed != nullptr && ! bed->write (*bedBlock))
            writeError = "cannot write " + options.wavFile.getFullPathName() + " (is the disk full?)";
        return writeError.isEmpty();
    }

    const Options& options;
    RenderMeter meter;
    const juce::MidiMessageSequence& notesToPlay;
    std::unique_ptr<SoundFontPlayer> player;
    std::unique_ptr<output::AudioFileWriter> bed, mix;
    bool separateMix = false;
    const float padGain = juce::Decibels::decibelsToGain ((float) options.gainDecibels, -1000.0f);
    const float notesGain = juce::Decibels::decibelsToGain ((float) options.notesGainDecibels, -1000.0f);
    juce::AudioBuffer<float> pads { renderChannels, options.blockSize }, noteBlock { renderChannels, options.blockSize },
                             mixed { renderChannels, options.blockSize };
    juce::String writeError;
};

std::optional<juce::MidiMessageSequence> renderNotesOf (const Options& options, juce::String& error)
{
    const auto seed = chooseSeed (options);
    auto notes = renderNotes (options, seed, error);
    if (notes && bundleFor (Plugin::ostrevo, options.plugins).isEmpty())
        std::cout << "notes: seed " << (juce::int64) seed << " (repeat with --seed " << (juce::int64) seed << ")\n";
    else if (notes)
        std::cout << "notes: the Ostrevo bundle drew its own seed\n";
    return notes;
}
// The demo's pads and notes vary with the seed: a first pass measures the notes against
// the pads, and the notes' gain moves them to where they are heard.
bool levelDemoNotes (Options& options, juce::String& error)
{
    const auto notes = renderNotes (options, *options.seed, error);
    if (! notes)
        return false;
    AudioRender measuring (options, *notes);
    if (! measuring.run (false, error))
        return false;
    if (const auto level = measuring.getMeter().getNotesAgainstPads())
        options.notesGainDecibels += demoNotesAgainstPads - *level;
    std::cout << "demo notes at " << juce::String (options.notesGainDecibels, 1) << " dB (--notes-gain), "
              << juce::String (-demoNotesAgainstPads, 0) << " dB under the pads\n";
    return true;
}
} // namespace

bool renderFiles (const Options& options, juce::String& error)
{
    if (! checkOutputs (options, error))
        return false;

    juce::MidiMessageSequence notes;
    if (options.makesNotes())
    {
        auto rendered = renderNotesOf (options, error);
        if (! rendered)
            return false;
        notes.swapWith (*rendered);
    }

    std::optional<AudioRender> audio;
    if (options.makesAudio() && ! audio.emplace (options, notes).run (true, error))
        return false;

    if (options.midiFile != juce::File())
    {
        if (! output::writeMidi (options.midiFile, notes, options.tempo, options.sampleRate, error))
            return false;
        reportWritten (options.midiFile);
    }
    if (! audio)
        return true;
    if (! audio->finish (error))
        return false;

    int noteCount = 0;
    for (const auto* event : notes)
        noteCount += event->message.isNoteOn() ? 1 : 0;
    printSummary (audio->getMeter(), noteCount, ! options.floatSamples);
    return true;
}

bool renderDemo (const juce::File& folder, std::optional<std::uint32_t> seed, juce::String& error)
{
    const auto padFolder = folder.getChildFile ("pads");
    if (! padFolder.createDirectory())
    {
        error = "cannot create " + padFolder.getFullPathName();
        return false;
    }

    Options options;
    for (int key = 0; key < drovane::numKeys; ++key)
    {
        const auto file = padFolder.getChildFile (juce::String (drovane::keyNames[(size_t) key]) + ".wav");
        if (! output::writeAudio (file, demo::makePad (key), demo::padSampleRate, false, error))
            return false;
        options.padFiles[(size_t) key] = file;
    }
    std::cout << "demo pad files (" << demo::padSeconds << " s loops): " << padFolder.getFullPathName() << "\n";

    options.keys = *parseKeySequence (demoKeys, error);
    options.lengthSeconds = demoSeconds;
    options.seed = seed;
    options.seed = chooseSeed (options);
    options.wavFile = folder.getChildFile ("pads.wav");
    options.midiFile = folder.getChildFile ("notes.mid");
    if (const juce::File soundFont (demoSoundFont); soundFont.existsAsFile())
    {
        options.soundFont = soundFont;
        options.mixFile = folder.getChildFile ("mix.wav");
        if (! levelDemoNotes (options, error))
            return false;
    }
    else
        std::cout << "no mix: the General MIDI SoundFont " << demoSoundFont << " is not installed\n";
    return renderFiles (options, error);
}
