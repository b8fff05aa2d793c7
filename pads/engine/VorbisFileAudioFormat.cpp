// VorbisFileAudioFormat and its reader: Ogg Vorbis decoded by libvorbisfile, every hole failing the read.
#include "VorbisFileAudioFormat.h"

#include <vorbis/vorbisfile.h>

namespace drovane
{
namespace
{
size_t readBytes (void* buffer, size_t size, size_t count, void* source)
{
    const auto got = static_cast<juce::InputStream*> (source)->read (buffer, (int) juce::jmin (size * count, (size_t) 1 << 30));
    return got > 0 ? (size_t) got / size : 0;
}

int seekBytes (void* source, ogg_int64_t offset, int whence)
{
    return seekStream (*static_cast<juce::InputStream*> (source), (juce::int64) offset, whence) ? 0 : -1;
}

long tellBytes (void* source)
{
    return (long) static_cast<juce::InputStream*> (source)->getPosition();
}

class VorbisFileReader final : public BlockDecodingReader
{
public:
    explicit VorbisFileReader (juce::InputStream* source) : BlockDecodingReader (source, "Ogg-Vorbis file") {}

    ~VorbisFileReader() override
    {
        if (opened)
            ov_clear (&file);
    }

    bool openDecoder()
    {
        // The stream stays the reader's: no close callback.
        opened = ov_open_callbacks (input, &file, nullptr, 0, ov_callbacks { readBytes, seekBytes, nullptr, tellBytes }) == 0;
        if (! opened || ov_seekable (&file) == 0)
            return false;

        const auto* info = ov_info (&file, -1);
        const auto total = ov_pcm_total (&file, -1);
        if (info == nullptr || info->channels <= 0 || total <= 0)
            return false;

        sampleRate = (double) info->rate;
        numChannels = (unsigned int) info->channels;
        lengthInSamples = (juce::int64) total;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        block.setSize (info->channels, blockFrames);
        return true;
    }

protected:
    // libvorbisfile's exact seek decodes on from a page to the frame, counting packets
    // as if none were missing: past a hole it lands elsewhere and says nothing. Its page
    // seek lands where a page's own position says; the frames on to the one wanted are
    // then decoded here, where a hole is reported.
    bool seekBefore (juce::int64 frame) override
    {
        if (broken || ov_pcm_seek_page (&file, (ogg_int64_t) frame) != 0)
            return false;

        blockStart = (juce::int64) ov_pcm_tell (&file);
        blockLength = 0;
        return blockStart >= 0 && blockStart <= frame;
    }

    bool decodeNextBlock() override
    {
        float** samples = nullptr;
        auto link = 0;
        const auto got = ov_read_float (&file, &samples, blockFrames, &link);
        const auto* info = ov_info (&file, link);

        // Below zero: a hole or a broken link; zero: the stream ended before its announced length.
        // After damage libvorbis is left in a state it cannot be trusted to seek and decode
        // on from (it has divided by zero): this reader reads no more, the file is opened again.
        if (got <= 0 || info == nullptr || info->channels != (int) numChannels)
        {
            broken = got != 0;
            return false;
        }

        for (int channel = 0; channel < (int) numChannels; ++channel)
            block.copyFrom (channel, 0, samples[channel], (int) got);

        blockStart += blockLength;
        blockLength = (int) got;
        return true;
    }

private:
    static constexpr int blockFrames = 4096;

    OggVorbis_File file {};
    bool opened = false;
    bool broken = false;   // the decoder met damage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorbisFileReader)
};
} // namespace

VorbisFileAudioFormat::VorbisFileAudioFormat() : DecoderAudioFormat ("Ogg-Vorbis file", ".ogg") {}

juce::AudioFormatReader* VorbisFileAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    return BlockDecodingReader::open<VorbisFileReader> (source, deleteStreamIfOpeningFails);
}
} // namespace drovane
