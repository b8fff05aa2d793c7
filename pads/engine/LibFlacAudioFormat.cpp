// LibFlacAudioFormat and its reader: FLAC decoded by libFLAC, every error it reports failing the read.
#include "LibFlacAudioFormat.h"

#include <FLAC/stream_decoder.h>

#include <cmath>

namespace drovane
{
namespace
{
struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const noexcept { FLAC__stream_decoder_delete (decoder); }
};

class LibFlacReader final : public BlockDecodingReader
{
public:
    explicit LibFlacReader (juce::InputStream* source) : BlockDecodingReader (source, "FLAC file") {}

    bool openDecoder()
    {
        decoder.reset (FLAC__stream_decoder_new());

        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, seekBytes, tellBytes, streamLength, streamEnded,
                                                 takeFrame, takeStreamInfo, noteError, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK
            || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get())
            || damaged || numChannels == 0 || sampleRate <= 0.0)
            return false;

        // A file written where its length was not known yet (from a pipe) says 0: count.
        if (lengthInSamples == 0)
            lengthInSamples = countFrames();

        return lengthInSamples > 0;
    }

protected:
    // libFLAC reports no damage while it seeks, but a seek whose frame fails its
    // checksum does not land: the read fails.
    bool seekBefore (juce::int64 frame) override
    {
        damaged = false;
        FLAC__stream_decoder_flush (decoder.get());   // leaves a failed seek or decode behind
        return FLAC__stream_decoder_seek_absolute (decoder.get(), (FLAC__uint64) frame);
    }

    bool decodeNextBlock() override
    {
        const auto taken = framesTaken;

        // A call may only read metadata or find the next sync: go on until a frame came.
        while (framesTaken == taken)
        {
            if (! FLAC__stream_decoder_process_single (decoder.get()) || damaged)
                return false;

            if (framesTaken == taken && FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM)
                return false;
        }

        return ! damaged;
    }

private:
    juce::int64 countFrames()
    {
        juce::int64 frames = 0;

        while (decodeNextBlock())
            frames += blockLength;

        const auto complete = ! damaged && FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
        blockStart = -1;   // the first read goes back to the start
        blockLength = 0;
        return complete ? frames : 0;
    }

    static LibFlacReader& readerOf (void* client) { return *static_cast<LibFlacReader*> (client); }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        const auto got = readerOf (client).input->read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 30));
        *bytes = (size_t) juce::jmax (0, got);

        if (got < 0)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seekBytes (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        return readerOf (client).input->setPosition ((juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                            : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellBytes (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        *offset = (FLAC__uint64) readerOf (client).input->getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus streamLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* client)
    {
        const auto total = readerOf (client).input->getTotalLength();
        *length = (FLAC__uint64) juce::jmax ((juce::int64) 0, total);
        return total >= 0 ? FLAC__STREAM_DECODER_LENGTH_STATUS_OK : FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    }

    static FLAC__bool streamEnded (const FLAC__StreamDecoder*, void* client)
    {
        return readerOf (client).input->isExhausted();
    }

    static void takeStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        auto& reader = readerOf (client);

        // A reset to the start reads the header again: it is taken once.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || reader.numChannels != 0)
            return;

        const auto& info = metadata->data.stream_info;
        reader.sampleRate = (double) info.sample_rate;
        reader.numChannels = info.channels;
        reader.bitsPerSample = info.bits_per_sample;
        reader.usesFloatingPointData = true;
        reader.lengthInSamples = (juce::int64) info.total_samples;
        reader.block.setSize ((int) info.channels, (int) info.max_blocksize);
    }

    static FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const buffer[], void* client)
    {
        auto& reader = readerOf (client);
        const auto& header = frame->header;

        // A frame at odds with the stream's header is damage the checksums missed.
        if (header.channels != reader.numChannels || (int) header.blocksize > reader.block.getNumSamples()
            || header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER)
        {
            reader.damaged = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const auto scale = std::ldexp (1.0f, 1 - (int) header.bits_per_sample);

        for (int channel = 0; channel < (int) header.channels; ++channel)
        {
            auto* out = reader.block.getWritePointer (channel);

            for (int i = 0; i < (int) header.blocksize; ++i)
                out[i] = (float) buffer[channel][i] * scale;
        }

        reader.blockStart = (juce::int64) header.number.sample_number;
        reader.blockLength = (int) header.blocksize;
        ++reader.framesTaken;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
    {
        readerOf (client).damaged = true;
    }

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder;
    juce::uint64 framesTaken = 0;
    bool damaged = false;   // libFLAC reported an error since the last seek

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibFlacReader)
};
} // namespace

LibFlacAudioFormat::LibFlacAudioFormat() : DecoderAudioFormat ("FLAC file", ".flac") {}

juce::AudioFormatReader* LibFlacAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    return BlockDecodingReader::open<LibFlacReader> (source, deleteStreamIfOpeningFails);
}
} // namespace drovane
