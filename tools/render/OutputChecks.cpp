// checkOutputs: the outputs of a run, checked against each other and its inputs.
#include "OutputChecks.h"
#include "OutputFiles.h"

#include <sys/stat.h>

namespace
{
// One output to check: its file, and whether it holds audio or notes, which picks the format rules
// checkFormat applies.
struct Output
{
    juce::File file;
    output::Content content;
};

// A file as the system knows it: its device and inode when it exists, else its path
// with links resolved, so two names of one file compare equal.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String path;

    // A file that exists has an empty path, and a missing one has zero device and inode, so an
    // existing file never equals a missing one. Two missing outputs match when their resolved
    // paths do.
    bool operator== (const Identity& other) const
    {
        return device == other.device && inode == other.inode && path == other.path;
    }
};

// stat follows links, so a link and the file it names give the same device and inode.
Identity identify (const juce::File& file)
{
    struct stat node;
    if (::stat (file.getFullPathName().toRawUTF8(), &node) == 0)
        return { node.st_dev, node.st_ino, {} };
    return { 0, 0, output::resolve (file).getFullPathName() };
}

// Outputs left as an empty File are not asked for and are skipped. The WAV and the mix are audio;
// the MIDI file is notes.
std::vector<Output> outputsOf (const Options& options)
{
    std::vector<Output> outputs;
    for (const auto& file : { options.wavFile, options.mixFile })
        if (file != juce::File())
            outputs.push_back ({ file, output::Content::audio });
    if (options.midiFile != juce::File())
        outputs.push_back ({ options.midiFile, output::Content::notes });
    return outputs;
}

// Only the files the render reads from disk: the pad files placed on keys and the SoundFont.
std::vector<juce::File> inputsOf (const Options& options)
{
    std::vector<juce::File> inputs;
    for (const auto& file : options.padFiles)
        if (file != juce::File())
            inputs.push_back (file);
    if (options.soundFont != juce::File())
        inputs.push_back (options.soundFont);
    return inputs;
}

bool checkFormat (const Output& output, const Options& options, juce::String& error)
{
    const auto& file = output.file;
    const auto name = file.getFullPathName();
    if (output.content == output::Content::notes)
    {
        if (! file.hasFileExtension (output::acceptedExtensions (output::Content::notes)))
            error = name + ": notes are written as a standard MIDI file, " + output::acceptedExtensions (output::Content::notes);
        // Success is read from error still being empty, so this reports true only if error was
        // empty on entry.
        return error.isEmpty();
    }

    // The checks run in this order and the first one that fails sets error. For the length check,
    // an AIFF holds 357913770 stereo frames, which at 48000 Hz the message gives as 124.3 minutes.
    // A maximum of -1 skips the length check.
    if (output::audioFormatFor (file) == nullptr)
        error = name + ": the audio formats are " + output::acceptedExtensions (output::Content::audio)
              + ", named by the extension";
    else if (options.floatSamples && ! output::canWriteFloat (file))
        error = name + ": --float writes 32-bit float WAV files only (.wav)";
    else if (const auto most = output::maximumFrames (file, renderChannels);
             most >= 0 && std::llround (options.lengthSeconds * options.sampleRate) > most)
        error = name + ": this format holds at most " + juce::String (most / options.sampleRate / 60.0, 1)
              + " minutes at " + juce::String (options.sampleRate) + " Hz; write .wav or .flac";
    return error.isEmpty();
}
} // namespace

bool checkOutputs (const Options& options, juce::String& error)
{
    const auto outputs = outputsOf (options);
    std::vector<Identity> inputs;
    for (const auto& input : inputsOf (options))
        inputs.push_back (identify (input));

    std::vector<Identity> taken;
    for (const auto& output : outputs)
    {
        const auto name = output.file.getFullPathName();
        // Each output goes through these checks in order, and the first failure ends the whole
        // check. identity, declared in the second condition, stays in scope in the branches after
        // it. An output joins taken only once all its checks pass.
        if (const auto why = output::whyNotReplaceable (output.file); why.isNotEmpty())
            error = name + " " + why;
        else if (const auto identity = identify (output.file); std::find (inputs.begin(), inputs.end(), identity) != inputs.end())
            error = name + " is one of the files this render reads: write somewhere else";
        else if (std::find (taken.begin(), taken.end(), identity) != taken.end())
            error = name + " is given for two outputs: each needs a file of its own";
        else if (checkFormat (output, options, error))
            taken.push_back (identity);
        if (error.isNotEmpty())
            return false;
    }
    return true;
}
