// The formats pad files are read in, the files taken as pad files, and the check that a file holds all it announces.
#include "PadFormats.h"

#include "LibFlacAudioFormat.h"
#include "Mpg123AudioFormat.h"
#include "PcmAudioFormat.h"
#include "VorbisFileAudioFormat.h"

#include <cstring>
#include <filesystem>

namespace drovane
{
namespace
{
// Vorbis takes a file's length from its last page, so a cut file claims only what it
// holds; what tells is that its last page is not the stream's end-of-stream page and
// does not end where the file ends.
bool oggEndsWithItsLastPage (const juce::File& file)
{
    juce::FileInputStream in (file);
    const auto size = in.getTotalLength();
    const auto tailStart = juce::jmax ((juce::int64) 0, size - 65307);   // the largest page
    juce::MemoryBlock tail;

    if (! in.openedOk() || ! in.setPosition (tailStart) || in.readIntoMemoryBlock (tail) != (size_t) (size - tailStart))
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (tail.getData());
    const auto count = (int) tail.getSize();

    for (auto at = count - 27; at >= 0; --at)
    {
        if (std::memcmp (bytes + at, "OggS", 4) != 0 || at + 27 + bytes[at + 26] > count)
            continue;

        const auto segments = (int) bytes[at + 26];
        auto end = at + 27 + segments;
        for (int i = 0; i < segments; ++i)
            end += bytes[at + 27 + i];

        if (end == count)
            return (bytes[at + 5] & 0x04) != 0;
    }

    return false;
}

// Our own readers report a short or damaged read themselves. Two channels, as a pad
// plays them, however many the file has.
bool readsLastFrames (juce::AudioFormatReader& reader)
{
    constexpr juce::int64 tail = 4096;
    const auto count = (int) juce::jmin (tail, reader.lengthInSamples);
    juce::AudioBuffer<float> frames (2, count);
    return reader.read (&frames, 0, count, reader.lengthInSamples - count, true, true);
}

// The extension of the format a file's opening bytes name; empty where they name none
// (an ID3 tag may open an MP3 or a FLAC file).
juce::String extensionByContent (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::uint8 bytes[12] {};

    if (! in.openedOk() || in.read (bytes, (int) sizeof (bytes)) != (int) sizeof (bytes))
        return {};

    const auto holds = [&bytes] (int offset, const char* tag) { return std::memcmp (bytes + offset, tag, 4) == 0; };

    if ((holds (0, "RIFF") || holds (0, "RF64")) && holds (8, "WAVE"))
        return ".wav";
    if (holds (0, "FORM") && (holds (8, "AIFF") || holds (8, "AIFC")))
        return ".aiff";
    if (holds (0, "fLaC"))
        return ".flac";
    if (holds (0, "OggS"))
        return ".ogg";
    if (bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0)   // an MPEG audio frame's sync
        return ".mp3";

    return {};
}
} // namespace

juce::String padFilePatterns()
{
    return "*." + juce::StringArray::fromTokens (padFileExtensions, ";", {}).joinIntoString (";*.");
}

juce::Array<juce::File> padFilesIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    files.removeIf ([] (const juce::File& file) { return ! file.hasFileExtension (padFileExtensions); });
    files.sort();
    return files;
}

void registerPadFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new PcmAudioFormat (PcmAudioFormat::Container::wav), true);
    formats.registerFormat (new PcmAudioFormat (PcmAudioFormat::Container::aiff), false);
    formats.registerFormat (new LibFlacAudioFormat(), false);
    formats.registerFormat (new VorbisFileAudioFormat(), false);
    formats.registerFormat (new Mpg123AudioFormat(), false);
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

std::unique_ptr<juce::AudioFormatReader> createPadReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;

    // An MP3 wrapped in a WAV header opens only by its extension.
    if (auto* format = formats.findFormatForFileExtension (extensionByContent (file)))
        if (auto stream = file.createInputStream())
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);

    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

bool readsToItsEnd (juce::AudioFormatReader& reader, const juce::File& file)
{
    if (reader.getFormatName() == VorbisFileAudioFormat().getFormatName())
        return oggEndsWithItsLastPage (file);

    return readsLastFrames (reader);
}

juce::String whyUnreadable (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! file.exists())
        return "no such file";

    if (! isRegularFile (file))
        return "not a regular file (a folder, pipe or device is never read)";

    if (const auto* pcm = dynamic_cast<PcmAudioFormat*> (formats.findFormatForFileExtension (extensionByContent (file))))
        if (auto in = file.createInputStream())
            if (const auto layout = pcm->readLayout (*in); std::holds_alternative<PcmRefusal> (layout))
                return std::get<PcmRefusal> (layout);

    return "not an audio file that can be read";
}
} // namespace drovane
