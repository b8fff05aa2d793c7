// The formats pad files are read in, the files taken as pad files, and the check that a file holds all it announces.
#include "PadFormats.h"

#include "Mpg123AudioFormat.h"

#include <FLAC/stream_decoder.h>

#include <cstring>

namespace drovane
{
namespace
{
// An uncompressed file's frames have a fixed size: its length in bytes tells.
bool holdsAnnouncedBytes (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
    return reader.lengthInSamples * bytesPerFrame <= file.getSize();
}

// The framework's FLAC reader turns a failed seek into silence, so ask libFLAC itself
// to find and decode the frame that holds the last sample.
bool flacDecodesLastFrame (const juce::File& file, juce::int64 length)
{
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(), FLAC__stream_decoder_delete);
    auto damaged = false;

    const auto ignoreAudio = [] (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto noteError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* flag)
    {
        *static_cast<bool*> (flag) = true;
    };

    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), ignoreAudio, nullptr, noteError, &damaged)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;

    return FLAC__stream_decoder_seek_absolute (decoder.get(), (FLAC__uint64) (length - 1)) && ! damaged;
}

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

// Readers that report a short read themselves (our MP3 reader) show it here.
bool readsLastFrames (juce::AudioFormatReader& reader)
{
    constexpr juce::int64 tail = 4096;
    const auto count = (int) juce::jmin (tail, reader.lengthInSamples);
    juce::AudioBuffer<float> frames ((int) juce::jmax (1u, reader.numChannels), count);
    return reader.read (&frames, 0, count, reader.lengthInSamples - count, true, true);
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
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new Mpg123AudioFormat(), false);
}

bool readsToItsEnd (juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto& format = reader.getFormatName();

    if (format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName())
        return holdsAnnouncedBytes (reader, file);

    if (format == juce::FlacAudioFormat().getFormatName())
        return flacDecodesLastFrame (file, reader.lengthInSamples) && readsLastFrames (reader);

    if (format == juce::OggVorbisAudioFormat().getFormatName())
        return oggEndsWithItsLastPage (file);

    return readsLastFrames (reader);
}
} // namespace drovane
