// LibFlacAudioFormat and its reader: FLAC decoded by libFLAC, every error it reports failing the read.
#include "LibFlacAudioFormat.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>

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
        juce::uint8 magic[4] {};
        startsWithHeader = input->read (magic, 4) == 4 && std::memcmp (magic, "fLaC", 4) == 0;
        decoder.reset (FLAC__stream_decoder_new());

        if (! input->setPosition (0) || decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder.get(), readBytes, seekBytes, tellBytes, streamLength, streamEnded,
                                                 takeFrame, takeStreamInfo, noteError, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK
            || ! readHeader())
            return false;

        // libFLAC trusts two fields of the header that encoders get wrong, and then cannot
        // number the frames or seek. Where the file contradicts them, the decoder reads it
        // again with the header as the file's frames have it.
        if (readsFixedBlocksWithVaryingSizes())
        {
            patch.fixedBlockSize = (int) minBlockSize;
            if (! readHeaderAgain())
                return false;
        }

        // Rather than loop the few frames announced, the file plays all it holds.
        if (holdsMoreThanAnnounced())
        {
            patch.unknownLength = true;
            if (! readHeaderAgain())
                return false;
        }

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
    // Header fields the decoder is given in place of the file's own (see openDecoder).
    struct HeaderPatch
    {
        int fixedBlockSize = 0;     // the block size of a fixed-size stream; 0: as the file says
        bool unknownLength = false; // the sample count as 0, so that the frames are counted
    };

    // STREAMINFO opens a file that starts with "fLaC": where its fields lie in the file.
    static constexpr juce::int64 minBlockSizeAt = 8, maxBlockSizeAt = 10, sampleCountAt = 21, headerEnd = 26;

    bool readHeader()
    {
        damaged = false;
        return FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) && ! damaged && numChannels != 0 && sampleRate > 0.0;
    }

    bool readHeaderAgain()
    {
        numChannels = 0;   // the header is taken again
        return FLAC__stream_decoder_reset (decoder.get()) && readHeader();
    }

    // A stream of fixed-size blocks numbers its frames, not its samples: libFLAC turns the
    // numbers into positions only where the header's smallest and largest block sizes agree.
    // The smallest leaves out the last, shorter block, so it is the size of all the others.
    bool readsFixedBlocksWithVaryingSizes()
    {
        FLAC__uint64 firstFrame = 0;

        if (minBlockSize == maxBlockSize || minBlockSize < 16 || ! startsWithHeader
            || ! FLAC__stream_decoder_get_decode_position (decoder.get(), &firstFrame))
            return false;

        // The decoder reads on from where it left the stream.
        const auto decoderPosition = input->getPosition();
        juce::uint8 sync[2] {};
        const auto read = input->setPosition ((juce::int64) firstFrame) && input->read (sync, 2) == 2;
        input->setPosition (decoderPosition);

        return read && sync[0] == 0xff && sync[1] == 0xf8;   // the sync code and the fixed blocking strategy
    }

    // Whether audio follows the last frame the header announces: the frame that holds it
    // runs past it, or another frame comes after.
    bool holdsMoreThanAnnounced()
    {
        if (lengthInSamples <= 0 || ! startsWithHeader)
            return false;

        const auto last = lengthInSamples - 1;
        const auto more = decodeBlockHolding (last) && (blockStart + blockLength > lengthInSamples || decodeNextBlock());
        blockStart = -1;
        blockLength = 0;
        return more;
    }

    // Gives libFLAC the patched header fields as it reads the bytes they lie in.
    void patchHeader (juce::int64 at, FLAC__byte* bytes, size_t count) const noexcept
    {
        if (at >= headerEnd || (patch.fixedBlockSize == 0 && ! patch.unknownLength))
            return;

        const auto put = [&] (juce::int64 offset, juce::uint8 value)
        {
            if (offset >= at && offset < at + (juce::int64) count)
                bytes[offset - at] = value;
        };

        if (patch.fixedBlockSize != 0)
            for (const auto field : { minBlockSizeAt, maxBlockSizeAt })
            {
                put (field, (juce::uint8) (patch.fixedBlockSize >> 8));
                put (field + 1, (juce::uint8) patch.fixedBlockSize);
            }

        if (patch.unknownLength)
        {
            // The count takes the low four bits of its first byte and the next four bytes.
            if (sampleCountAt >= at && sampleCountAt < at + (juce::int64) count)
                bytes[sampleCountAt - at] &= 0xf0;
            for (auto offset = sampleCountAt + 1; offset < headerEnd; ++offset)
                put (offset, 0);
        }
    }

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
        auto& reader = readerOf (client);
        const auto at = reader.input->getPosition();
        const auto got = reader.input->read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 30));
        *bytes = (size_t) juce::jmax (0, got);
        reader.patchHeader (at, buffer, *bytes);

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
        reader.minBlockSize = info.min_blocksize;
        reader.maxBlockSize = info.max_blocksize;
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
    HeaderPatch patch;
    unsigned minBlockSize = 0, maxBlockSize = 0;
    bool startsWithHeader = false;   // no tag before "fLaC": the header's fields lie where patchHeader looks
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
