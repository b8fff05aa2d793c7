#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Writers that harm nothing: each writes a temporary file beside its target and renames
    it over the target only once it is complete, and only when the target is a regular
    file (or none yet). A failed or abandoned write leaves the target as it was. */
namespace output
{
/** What a file holds; the extension must say the same. */
enum class Content { audio, notes };

/** The extensions accepted for content, for messages: ".wav, .flac, .aif, .aiff". */
juce::String acceptedExtensions (Content content);

/** The audio format the target's extension names, or nothing. */
std::unique_ptr<juce::AudioFormat> audioFormatFor (const juce::File& target);

/** Whether a format stores 32-bit float samples (WAV); the others get 24-bit integers. */
bool canWriteFloat (const juce::File& target);

/** The most frames a file of the target's format holds at this channel count, or -1
    for no limit that a render can reach (AIFF's header counts bytes in 31 bits). */
juce::int64 maximumFrames (const juce::File& target, int numChannels);

/** The file a write to target replaces: target itself, or what its link points to. */
juce::File resolve (const juce::File& target);

/** Empty when target can be created or replaced as a regular file; else why not
    ("is a device", "is a folder", "is read-only", the folder is missing or read-only ...).
    A file is read-only when its mode bits say so for whoever runs the tool (for root,
    whom the system lets write anyway, its owner's bit). */
juce::String whyNotReplaceable (const juce::File& target);

/** The system calls that put a finished file in place, swappable so that a test can
    see the order in which they come. */
struct DiskCalls
{
    int (*sync) (int descriptor);
    int (*rename) (const char* from, const char* to);
};

DiskCalls& diskCalls();

/** A temporary file in the target's folder that becomes the target on commit() and
    disappears otherwise. Write failures anywhere in its stream make commit() fail. */
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);
    ~ReplacingFile();

    /** The stream to write; it may be handed to (and deleted by) a format writer. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Flushes the finished file to disk and renames it over the target, with the
        permission bits of the file it replaces. False, with error set, when any write
        failed or the target is no longer a regular file; the target is then untouched. */
    bool commit (juce::String& error);

    const juce::File& getTarget() const { return target; }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    int pendingSlot;   // where a signal that ends the tool finds the temporary file, or -1
    std::shared_ptr<bool> failed = std::make_shared<bool> (false);
};

/** An audio file written block by block, in the format its extension names: WAV with
    24-bit or 32-bit float samples, FLAC or AIFF with 24-bit samples. */
class AudioFileWriter
{
public:
    /** Nothing, with error set, when the target cannot take such a file. */
    static std::unique_ptr<AudioFileWriter> create (const juce::File& target, double sampleRate, int numChannels,
                                                    bool floatSamples, juce::String& error);

    /** False once any write has failed. */
    bool write (const juce::AudioBuffer<float>& block);

    /** Completes the file and moves it onto the target. */
    bool finish (juce::String& error);

private:
    explicit AudioFileWriter (const juce::File& target) : file (target) {}

    ReplacingFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** A whole buffer as one audio file. */
bool writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                 bool floatSamples, juce::String& error);

/** A standard MIDI file (format 1, one track) of the sequence, whose timestamps are in
    seconds. The resolution is chosen from the tempo so that a tick is one sample where
    the format allows it (at 48 kHz from about 88 BPM up), else as fine as it can be. */
bool writeMidi (const juce::File& target, const juce::MidiMessageSequence& sequence, double tempo,
                double sampleRate, juce::String& error);
} // namespace output
