// renderFiles and renderDemo: a run's notes, pad bed and mix, streamed into their files.
#include "Render.h"
#include "AudioRender.h"
#include "DemoPads.h"
#include "DemoRecord.h"
#include "OutputChecks.h"
#include "OutputFiles.h"
#include "Processors.h"
#include "Renders.h"
#include "Summary.h"

#include <iostream>

namespace
{
// Parsed by parseKeySequence in renderDemo, and the result is dereferenced there without a check,
// so this text must stay valid for that parser.
constexpr const char* demoKeys = "C@0 F@14 Ab@28 G@42";
constexpr double demoSeconds = 60.0;
constexpr const char* demoSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Where the demo puts its notes against its pads: under them, and clearly heard.
constexpr float demoNotesAgainstPads = -9.0f;

void reportWritten (const juce::File& file)
{
    std::cout << "wrote " << file.getFullPathName() << "\n";
}

// Picks the seed before rendering so it can be printed for a repeat. When options.plugins names an
// Ostrevo bundle, the printed seed would not reproduce the notes, so only that fact is reported.
// On failure nothing is printed and the empty result from renderNotes is passed on with error set.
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
    // options.seed must already hold a value. renderDemo fixes it with chooseSeed before calling,
    // so this measuring pass and the final render make the same notes and pads.
    const auto notes = renderNotes (options, *options.seed, error);
    if (! notes)
        return false;
    // A complete audio render whose meter is the only thing used. finish() is never called on it.
    AudioRender measuring (options, *notes);
    if (! measuring.run (false, error))
        return false;
    // Shifts the gain by the gap between the target and the measured median. For example, a median
    // of -4 dB gives -9 - (-4) = -5 dB more gain, putting the notes 9 dB under the pads. If no
    // window had notes held over sounding pads, the gain stays as it was.
    if (const auto level = measuring.getMeter().getNotesAgainstPads())
        options.notesGainDecibels += demoNotesAgainstPads - *level;
    std::cout << "demo notes at " << juce::String (options.notesGainDecibels, 1) << " dB (--notes-gain), "
              << juce::String (-demoNotesAgainstPads, 0) << " dB under the pads\n";
    return true;
}
} // namespace

// The outputs are checked before anything is rendered. Notes come first because the audio render
// takes them, and the MIDI file is written after the audio run but before finish().
bool renderFiles (const Options& options, juce::String& error)
{
    if (! checkOutputs (options, error))
        return false;
    for (const auto& line : skippedPadFileLines (options))
        std::cout << "pad folder: " << line << "\n";
    for (const auto& line : options.padFilesHeard)
        std::cout << "pad folder: " << line << "\n";

    // Declared before audio, so it is destroyed after the render it is handed to. It stays empty
    // when no notes are made.
    juce::MidiMessageSequence notes;
    if (options.makesNotes())
    {
        auto rendered = renderNotesOf (options, error);
        if (! rendered)
            return false;
        notes.swapWith (*rendered);
    }

    std::optional<AudioRender> audio;
    // When no audio is asked for, audio stays empty. Only the MIDI file can then be written, and
    // no summary follows.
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
    // A mix is reported only with both a mix file and a SoundFont, since mixing needs the
    // SoundFont.
    if (options.mixFile != juce::File() && options.soundFont != juce::File())
        reportWritten (options.mixFile);
    reportWritten (options.wavFile);

    std::optional<int> noteCount;
    // Counts note-ons only. It is left empty when no notes were made, so the summary omits the
    // count.
    if (options.makesNotes())
        noteCount = (int) std::count_if (notes.begin(), notes.end(), [] (const auto* event) { return event->message.isNoteOn(); });
    printSummary (std::cout, audio->getMeter(), options, noteCount);
    return true;
}

// Order: refuse a folder holding foreign files, write the pad files, record them, then choose keys
// and seed, level the notes against the pads if a SoundFont exists, render, and record again.
bool renderDemo (const juce::File& folder, std::optional<std::uint32_t> seed, juce::String& error)
{
    const auto padFolder = folder.getChildFile ("pads");
    Options options;
    for (int key = 0; key < drovane::numKeys; ++key)
        options.padFiles[(size_t) key] = padFolder.getChildFile (juce::String (drovane::keyNames[(size_t) key]) + ".wav");
    options.wavFile = folder.getChildFile ("pads.wav");
    options.midiFile = folder.getChildFile ("notes.mid");
    const auto mixFile = folder.getChildFile ("mix.wav");

    // Only what the demo wrote there itself is replaced.
    juce::Array<juce::File> demoFiles (options.padFiles.data(), (int) options.padFiles.size());
    // The list is every pad file plus the three outputs, the same list checked here and recorded
    // later.
    demoFiles.addArray ({ options.wavFile, options.midiFile, mixFile });
    if (const auto foreign = demo::filesNotWrittenByTheDemo (folder, demoFiles); ! foreign.isEmpty())
    {
        error = folder.getFullPathName() + " holds files the demo did not write, or that changed since it did: "
              + foreign.joinIntoString (", ") + ". Move them away, or give the demo another folder (--demo FOLDER)";
        return false;
    }
    if (! padFolder.createDirectory())
    {
        error = "cannot create " + padFolder.getFullPathName();
        return false;
    }

    for (int key = 0; key < drovane::numKeys; ++key)
        if (! output::writeAudio (options.padFiles[(size_t) key], demo::makePad (key), demo::padSampleRate, false, error))
            return false;
    // Recorded straight after the pads are written, so a later run still recognises them if the
    // render that follows fails.
    if (! demo::recordAsWritten (folder, demoFiles))
    {
        error = "cannot write into " + folder.getFullPathName();
        return false;
    }
    std::cout << "demo pad files (" << demo::padSeconds << " s loops): " << padFolder.getFullPathName() << "\n";

    options.keys = *parseKeySequence (demoKeys, error);
    options.lengthSeconds = demoSeconds;
    options.seed = seed;
    // chooseSeed keeps a given seed or draws one. Storing it makes the leveling pass and
    // renderFiles use the same seed.
    options.seed = chooseSeed (options);
    // Without the SoundFont, neither mixFile nor soundFont is set, so renderFiles writes only the
    // pads and the MIDI file.
    if (const juce::File soundFont (demoSoundFont); soundFont.existsAsFile())
    {
        options.soundFont = soundFont;
        options.mixFile = mixFile;
        if (! levelDemoNotes (options, error))
            return false;
    }
    else
        std::cout << "no mix: the General MIDI SoundFont " << demoSoundFont << " is not installed\n";
    // Recording happens only after a successful render, so the outputs count as the demo's own on
    // the next run.
    return renderFiles (options, error) && demo::recordAsWritten (folder, demoFiles);
}
