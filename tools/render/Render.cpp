#include "Render.h"
#include "DemoPads.h"
#include "OutputFiles.h"
#include "Processors.h"
#include "Renders.h"
#include "SoundFontPlayer.h"
#include "Summary.h"
#include "shared/KeyNames.h"

#include <iostream>

namespace
{
constexpr const char* demoKeys = "C@0 F@14 Ab@28 G@42";
constexpr double demoSeconds = 60.0;
constexpr const char* demoSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr float notesLevel = 0.5f;   // with the synth at full gain the notes sit under the pads

// Pads plus the notes through the SoundFont, scaled down only if the sum would clip.
juce::AudioBuffer<float> mix (const juce::AudioBuffer<float>& pads, const juce::AudioBuffer<float>& notes)
{
    juce::AudioBuffer<float> sum (pads);
    for (int channel = 0; channel < sum.getNumChannels(); ++channel)
        sum.addFrom (channel, 0, notes, channel % notes.getNumChannels(), 0,
                     juce::jmin (sum.getNumSamples(), notes.getNumSamples()), notesLevel);
    const auto peak = sum.getMagnitude (0, sum.getNumSamples());
    if (peak > 0.99f)
        sum.applyGain (0.99f / peak);
    return sum;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, const Options& options, juce::String& error)
{
    if (! output::writeWav (file, audio, options.sampleRate, options.floatSamples, error))
        return false;
    std::cout << "wrote " << file.getFullPathName() << "\n";
    return true;
}
} // namespace

bool renderFiles (const Options& options, juce::String& error)
{
    // Everything is rendered before the first file is written, so a failed render
    // leaves no file behind.
    juce::MidiMessageSequence notes;
    if (options.makesNotes())
    {
        const auto seed = chooseSeed (options);
        auto rendered = renderNotes (options, seed, error);
        if (! rendered)
            return false;
        notes = *rendered;
        if (bundleFor (Plugin::ostrevo, options.plugins).isEmpty())
            std::cout << "notes: seed " << (juce::int64) seed << " (repeat with --seed " << (juce::int64) seed << ")\n";
        else
            std::cout << "notes: the Ostrevo bundle drew its own seed\n";
    }

    std::optional<juce::AudioBuffer<float>> pads, mixed;
    if (options.makesAudio())
    {
        pads = renderPadBed (options, error);
        if (! pads)
            return false;
        if (options.soundFont != juce::File())
        {
            const auto played = playThroughSoundFont (options.soundFont, notes, options.sampleRate, pads->getNumSamples(), error);
            if (! played)
                return false;
            mixed = mix (*pads, *played);
        }
    }

    if (options.midiFile != juce::File())
    {
        if (! output::writeMidi (options.midiFile, notes, options.tempo, options.sampleRate, error))
            return false;
        std::cout << "wrote " << options.midiFile.getFullPathName() << "\n";
    }
    if (! pads)
        return true;

    // A mix file of its own keeps the plain pad bed; otherwise the mix is the WAV file.
    const auto& bed = mixed && options.mixFile == juce::File() ? *mixed : *pads;
    if ((mixed && options.mixFile != juce::File() && ! writeWav (options.mixFile, *mixed, options, error))
        || ! writeWav (options.wavFile, bed, options, error))
        return false;

    int noteCount = 0;
    for (const auto* event : notes)
        noteCount += event->message.isNoteOn() ? 1 : 0;
    printSummary (bed, options.sampleRate, options.keys, noteCount);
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
        if (! output::writeWav (file, demo::makePad (key), demo::padSampleRate, false, error))
            return false;
        options.padFiles[(size_t) key] = file;
    }
    std::cout << "demo pad files (" << demo::padSeconds << " s loops): " << padFolder.getFullPathName() << "\n";

    options.keys = *parseKeySequence (demoKeys, error);
    options.lengthSeconds = demoSeconds;
    options.seed = seed;
    options.wavFile = folder.getChildFile ("pads.wav");
    options.midiFile = folder.getChildFile ("notes.mid");
    if (const juce::File soundFont (demoSoundFont); soundFont.existsAsFile())
    {
        options.soundFont = soundFont;
        options.mixFile = folder.getChildFile ("mix.wav");
    }
    else
        std::cout << "no mix: the General MIDI SoundFont " << demoSoundFont << " is not installed\n";
    return renderFiles (options, error);
}
