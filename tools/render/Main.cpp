// drovane-render: Velloran's pad beds and Ostrevo's notes, rendered offline by driving
// the processors as a host does. With no arguments it renders a demo of its own.
#include "DemoPads.h"
#include "Install.h"
#include "Options.h"
#include "OutputFiles.h"
#include "Renders.h"
#include "SoundFontPlayer.h"
#include "Summary.h"
#include "shared/KeyNames.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr const char* demoKeys = "C@0 F@14 Ab@28 G@42";
constexpr double demoSeconds = 60.0;
constexpr const char* demoSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr float notesLevel = 0.5f;   // the SoundFont's notes sit under the pads

int fail (const juce::String& message)
{
    std::cerr << "drovane-render: " << message << "\n";
    return 1;
}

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

int render (const Options& options)
{
    juce::String error;
    juce::MidiMessageSequence notes;
    if (options.makesNotes())
    {
        const auto seed = chooseSeed (options);
        auto rendered = renderNotes (options, seed, error);
        if (! rendered)
            return fail (error);
        notes = *rendered;
        std::cout << "notes: seed " << (juce::int64) seed << " (repeat with --seed " << (juce::int64) seed << ")\n";
        if (options.midiFile != juce::File())
        {
            if (! output::writeMidi (options.midiFile, notes, options.tempo, options.sampleRate, error))
                return fail (error);
            std::cout << "wrote " << options.midiFile.getFullPathName() << "\n";
        }
    }

    if (options.makesAudio())
    {
        auto pads = renderPadBed (options, error);
        if (! pads)
            return fail (error);
        auto audio = *pads;
        if (options.soundFont != juce::File())
        {
            auto played = playThroughSoundFont (options.soundFont, notes, options.sampleRate, audio.getNumSamples(), error);
            if (! played)
                return fail (error);
            if (options.mixFile != juce::File())
            {
                if (! output::writeWav (options.mixFile, mix (audio, *played), options.sampleRate, options.floatSamples, error))
                    return fail (error);
                std::cout << "wrote " << options.mixFile.getFullPathName() << "\n";
            }
            else
                audio = mix (audio, *played);
        }
        if (! output::writeWav (options.wavFile, audio, options.sampleRate, options.floatSamples, error))
            return fail (error);
        std::cout << "wrote " << options.wavFile.getFullPathName() << "\n";

        int noteCount = 0;
        for (const auto* event : notes)
            noteCount += event->message.isNoteOn() ? 1 : 0;
        printSummary (audio, options.sampleRate, options.keys, noteCount);
    }
    return 0;
}

// The demo: twelve pad files of its own, a minute of pads with key changes, the notes
// as a MIDI file and, with the General MIDI SoundFont installed, the two mixed.
int renderDemo (const juce::File& folder)
{
    juce::String error;
    const auto padFolder = folder.getChildFile ("pads");
    if (! padFolder.createDirectory())
        return fail ("cannot create " + padFolder.getFullPathName());

    Options options;
    for (int key = 0; key < 12; ++key)
    {
        const auto file = padFolder.getChildFile (juce::String (drovane::keyNames[(size_t) key]) + ".wav");
        if (! output::writeWav (file, demo::makePad (key), demo::padSampleRate, false, error))
            return fail (error);
        options.padFiles[(size_t) key] = file;
    }
    options.keys = *parseKeySequence (demoKeys, error);
    options.lengthSeconds = demoSeconds;
    options.wavFile = folder.getChildFile ("pads.wav");
    options.midiFile = folder.getChildFile ("notes.mid");
    std::cout << "demo pad files (" << demo::padSeconds << " s loops): " << padFolder.getFullPathName() << "\n";

    const juce::File soundFont (demoSoundFont);
    if (soundFont.existsAsFile())
    {
        options.soundFont = soundFont;
        options.mixFile = folder.getChildFile ("mix.wav");
    }
    else
        std::cout << "no mix: the General MIDI SoundFont " << demoSoundFont << " is not installed\n";
    return render (options);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;   // message manager for the processors' timers

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseOptions (arguments, error);
    if (! options)
        return fail (error);
    if (options->help)
    {
        std::cout << helpText();
        return 0;
    }
    if (options->install)
        return installBundles (juce::StringArray::fromTokens (DROVANE_BUNDLES, ";", ""), error) ? 0 : fail (error);
    if (arguments.isEmpty() || options->demoFolder != juce::File())
        return renderDemo (options->demoFolder != juce::File() ? options->demoFolder
                                                               : juce::File::getCurrentWorkingDirectory().getChildFile ("drovane-demo"));
    if (! options->makesAudio() && ! options->makesNotes())
        return fail ("nothing to write: give --wav FILE for pads, --midi FILE for notes, or no arguments for the demo");
    return render (*options);
}
