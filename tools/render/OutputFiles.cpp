// The output writers (namespace output) and the members of ReplacingFile and AudioFileWriter.
#include "OutputFiles.h"
#include "Leftovers.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace output
{
namespace
{
// One row per accepted audio extension.
struct AudioFileType
{
    const char* extension;
    std::unique_ptr<juce::AudioFormat> (*make)();
    bool floatSamples;
    juce::int64 maximumBytes;   // of sample data; -1: none a render reaches
};

// The order here is the order acceptedExtensions lists them in: ".wav, .flac, .aif, .aiff".
const AudioFileType audioFileTypes[] {
    { ".wav", [] { return std::unique_ptr<juce::AudioFormat> (new juce::WavAudioFormat()); }, true, -1 },   // RF64 past 4 GB
    { ".flac", [] { return std::unique_ptr<juce::AudioFormat> (new juce::FlacAudioFormat()); }, false, -1 },
    { ".aif", [] { return std::unique_ptr<juce::AudioFormat> (new juce::AiffAudioFormat()); }, false, INT_MAX - 1024 },
    { ".aiff", [] { return std::unique_ptr<juce::AudioFormat> (new juce::AiffAudioFormat()); }, false, INT_MAX - 1024 },
};
constexpr const char* midiExtension = ".mid";
constexpr int integerBits = 24, floatBits = 32;

// The extension is matched case-insensitively, so ".WAV" counts. A name with no extension, or one
// not in the table, gives nullptr, which callers read as an unaccepted format.
const AudioFileType* audioFileTypeFor (const juce::File& target)
{
    for (const auto& type : audioFileTypes)
        if (target.getFileExtension().equalsIgnoreCase (type.extension))
            return &type;
    return nullptr;
}

juce::String describeNode (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "a device";
    if (S_ISFIFO (mode))
        return "a FIFO";
    if (S_ISSOCK (mode))
        return "a socket";
    return "not a regular file";
}

// The stream a format writer owns and deletes: it reports failures through a note the
// writer cannot take away, including those of the last flush when it is deleted.
class WatchedStream final : public juce::OutputStream
{
public:
    // Noting in the constructor marks the shared flag when the file failed to open, even if
    // nothing is ever written.
    WatchedStream (const juce::File& file, std::shared_ptr<bool> failedNote)
        : stream (file), failed (std::move (failedNote))
    {
        note();
    }

    // The format writer deletes this stream in AudioFileWriter::finish. Flushing and noting here
    // records a failure of the last buffered bytes.
    ~WatchedStream() override
    {
        stream.flush();
        note();
    }

    void flush() override
    {
        stream.flush();
        note();
    }

    bool setPosition (juce::int64 position) override { return check (stream.setPosition (position)); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return check (stream.write (data, numBytes)); }

private:
    // Both the call's result and the stream's status count. Either failing sets the flag, and
    // nothing ever clears it.
    bool check (bool ok)
    {
        if (! ok)
            *failed = true;
        note();
        return ok;
    }

    void note()
    {
        if (! stream.openedOk() || stream.getStatus().failed())
            *failed = true;
    }

    juce::FileOutputStream stream;
    std::shared_ptr<bool> failed;
};

// The data on disk before the name moves, so a crash cannot leave a short file under it.
bool syncToDisk (const juce::File& file)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (descriptor < 0)
        return false;
    // fsync goes through the table diskCalls returns, whose entries start as ::fsync and ::rename.
    // A failed open or sync makes commit report a failed write.
    const auto ok = diskCalls().sync (descriptor) == 0;
    ::close (descriptor);
    return ok;
}

// Root may write whatever the mode bits say: it is held to the owner's bit, as a user
// owning the file would be. Anyone else asks the system, which knows groups and ACLs.
bool isReadOnly (const juce::String& path, const struct stat& node)
{
    if (::geteuid() == 0)
        return (node.st_mode & S_IWUSR) == 0;
    return ::access (path.toRawUTF8(), W_OK) != 0;
}

// The replaced file's owner (where the tool may give it) and permission bits.
void takeOverPermissions (const juce::File& from, const juce::File& to)
{
    // A missing source leaves the temporary file with the mode it was created with. The mask keeps
    // the setuid, setgid and sticky bits along with the rwx bits. chown is tried only as root, and
    // failures of either call are ignored.
    struct stat node;
    if (::stat (from.getFullPathName().toRawUTF8(), &node) != 0)
        return;
    const auto path = to.getFullPathName().toRawUTF8();
    if (::geteuid() == 0)
        (void) ::chown (path, node.st_uid, node.st_gid);
    (void) ::chmod (path, node.st_mode & 07777);
}

} // namespace

DiskCalls& diskCalls()
{
    static DiskCalls calls { ::fsync, ::rename };
    return calls;
}

juce::String acceptedExtensions (Content content)
{
    if (content == Content::notes)
        return midiExtension;
    juce::StringArray extensions;
    for (const auto& type : audioFileTypes)
        extensions.add (type.extension);
    return extensions.joinIntoString (", ");
}

std::unique_ptr<juce::AudioFormat> audioFormatFor (const juce::File& target)
{
    const auto* type = audioFileTypeFor (target);
    return type != nullptr ? type->make() : nullptr;
}

bool canWriteFloat (const juce::File& target)
{
    const auto* type = audioFileTypeFor (target);
    return type != nullptr && type->floatSamples;
}

juce::int64 maximumFrames (const juce::File& target, int numChannels)
{
    const auto* type = audioFileTypeFor (target);
    if (type == nullptr || type->maximumBytes < 0)
        return -1;
    // Frames are counted as integer samples: 2 channels × 24 bits / 8 = 6 bytes. An AIFF therefore
    // gets (INT_MAX − 1024) / 6 = 357913770 frames.
    return type->maximumBytes / (numChannels * integerBits / 8);
}

juce::File resolve (const juce::File& target)
{
    struct stat node;
    // Only a path that is itself a link is resolved, fully, through realpath. A plain path, or a
    // link realpath cannot follow (such as one to nothing), comes back unchanged.
    if (::lstat (target.getFullPathName().toRawUTF8(), &node) != 0 || ! S_ISLNK (node.st_mode))
        return target;
    char resolved[PATH_MAX];
    if (::realpath (target.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return target;
    return juce::File (juce::String::fromUTF8 (resolved));
}

juce::String whyNotReplaceable (const juce::File& target)
{
    const auto path = target.getFullPathName();
    struct stat node;
    // lstat sees the link itself. For a link, the second stat replaces node with what it points
    // to, so the regular-file and read-only checks judge the destination.
    if (::lstat (path.toRawUTF8(), &node) == 0)
    {
        const auto isLink = S_ISLNK (node.st_mode);
        if (isLink && ::stat (path.toRawUTF8(), &node) != 0)
            return "is a link to nothing";
        if (! S_ISREG (node.st_mode))
            return juce::String (isLink ? "is a link to " : "is ") + describeNode (node.st_mode)
                 + ", not a regular file: the tool writes regular files only";
        if (isReadOnly (path, node))
            return "is read-only";
    }
    else if (errno != ENOENT)
        return juce::String ("cannot be examined: ") + juce::String (std::strerror (errno));

    // A missing target (ENOENT) falls through to here. The folder is taken after resolving, so a
    // link into another folder needs that folder to exist and be writable. An empty result means
    // the target may be replaced.
    const auto folder = resolve (target).getParentDirectory();
    if (! folder.isDirectory())
        return "cannot be written: the folder " + folder.getFullPathName() + " does not exist";
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0)
        return "cannot be written: the folder " + folder.getFullPathName() + " is not writable";
    return {};
}

// target is resolved, so the finished file replaces what a link points to, not the link. The
// temporary file is hidden in the same folder and registered with leftovers while it is pending.
ReplacingFile::ReplacingFile (const juce::File& targetToReplace)
    : target (resolve (targetToReplace)), temporary (target, juce::TemporaryFile::useHiddenFile),
      pendingSlot (leftovers::add (temporary.getFile()))
{
}

ReplacingFile::~ReplacingFile()
{
    // Gone before an interrupt stops looking for it.
    temporary.deleteTemporaryFile();
    leftovers::forget (pendingSlot);
}

std::unique_ptr<juce::OutputStream> ReplacingFile::createStream()
{
    // Every stream shares the one failed flag, so commit sees failures even from a stream the
    // format writer owned and deleted.
    return std::make_unique<WatchedStream> (temporary.getFile(), failed);
}

bool ReplacingFile::commit (juce::String& error)
{
    // Permissions go on the temporary file before the rename, so the replaced file's owner and
    // mode are already in place when it appears under the name.
    takeOverPermissions (target, temporary.getFile());
    if (*failed || ! syncToDisk (temporary.getFile()))
    {
        error = "cannot write " + target.getFullPathName() + " (is the disk full?)";
        return false;
    }
    // Looked at again: the render took a while, and something else may stand there now.
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
    {
        error = target.getFullPathName() + " " + why;
        return false;
    }
    // rename within one folder swaps the name in one step, so the target is either the old file or
    // the whole new one. errno is read right after the call fails.
    if (diskCalls().rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot move the finished file to " + target.getFullPathName() + ": " + juce::String (std::strerror (errno));
        return false;
    }
    // Once renamed, the temporary file is no longer pending, so its leftovers slot is released and
    // marked -1.
    leftovers::forget (pendingSlot);
    pendingSlot = -1;
    return true;
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::create (const juce::File& target, double sampleRate, int numChannels,
                                                          bool floatSamples, juce::String& error)
{
    const auto format = audioFormatFor (target);
    if (format == nullptr)
    {
        error = target.getFullPathName() + ": the audio formats are " + acceptedExtensions (Content::audio);
        return nullptr;
    }
    // This is checked before the temporary file is made, so a refused target leaves nothing
    // behind.
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
    {
        error = target.getFullPathName() + " " + why;
        return nullptr;
    }

    std::unique_ptr<AudioFileWriter> file (new AudioFileWriter (target));
    auto stream = file->file.createStream();
    // Samples are float only when asked for and the format allows it; otherwise they are 24-bit
    // integers. If no writer is made, stream still owns the WatchedStream and deletes it, and
    // destroying file removes the temporary file.
    file->writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                 floatSamples && canWriteFloat (target) ? floatBits : integerBits, {}, 0));
    if (file->writer == nullptr)
    {
        error = "cannot write " + target.getFullPathName() + " at " + juce::String (sampleRate) + " Hz";
        return nullptr;
    }
    stream.release();   // the writer owns it now
    return file;
}

bool AudioFileWriter::write (const juce::AudioBuffer<float>& block)
{
    return writer != nullptr && writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

bool AudioFileWriter::finish (juce::String& error)
{
    writer.reset();   // writes the header and flushes through the watched stream
    return file.commit (error);
}

bool writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                 bool floatSamples, juce::String& error)
{
    auto writer = AudioFileWriter::create (target, sampleRate, audio.getNumChannels(), floatSamples, error);
    if (writer == nullptr)
        return false;
    if (! writer->write (audio))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return writer->finish (error);
}

bool writeMidi (const juce::File& target, const juce::MidiMessageSequence& sequence, double tempo,
                double sampleRate, juce::String& error)
{
    if (const auto why = whyNotReplaceable (target); why.isNotEmpty())
    {
        error = target.getFullPathName() + " " + why;
        return false;
    }

    // The aim is about one tick per sample. At 48000 Hz and 120 BPM, 60 × 48000 / 120 = 24000
    // ticks per quarter. At 44100 Hz and 60 BPM the result, 44100, is clamped to 32767.
    // ticksPerSecond uses the clamped value, so times stay right.
    const auto ticksPerQuarter = juce::jlimit (96, 32767, juce::roundToInt (60.0 * sampleRate / tempo));
    const auto ticksPerSecond = ticksPerQuarter * tempo / 60.0;

    juce::MidiMessageSequence track;
    // Microseconds per quarter note: 60000000 / 120 = 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / tempo)), 0.0);
    for (const auto* holder : sequence)
    {
        auto message = holder->message;
        // Time stamps are read as seconds and become whole ticks: 1.5 s at 48000 ticks per second
        // is tick 72000.
        message.setTimeStamp ((double) std::llround (message.getTimeStamp() * ticksPerSecond));
        track.addEvent (message);
    }
    // This links each note-on to its note-off on the new stamps. The end-of-track event goes at
    // the last event's time.
    track.updateMatchedPairs();
    const auto end = track.getEndTime();
    track.addEvent (juce::MidiMessage::endOfTrack(), end);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);

    ReplacingFile replacing (target);
    // The file is written as type 1. The stream is a temporary destroyed at the end of this
    // condition, so it has flushed and noted any failure before commit runs.
    if (! file.writeTo (*replacing.createStream(), 1))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return replacing.commit (error);
}
} // namespace output
