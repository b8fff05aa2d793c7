#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace drovane
{
/** Moves a stream as a C library's seek callback asks (whence is SEEK_SET, SEEK_CUR or
    SEEK_END); false where the stream cannot go. */
bool seekStream (juce::InputStream& stream, juce::int64 offset, int whence);

/** A format Velloran reads itself, or through a codec library it drives itself, so that
    it sees every error in the file. Reading only; there is no writer. */
class DecoderAudioFormat : public juce::AudioFormat
{
public:
    using juce::AudioFormat::AudioFormat;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override { return nullptr; }

    using juce::AudioFormat::createWriterFor;
};

/** A reader over a decoder that gives its frames in blocks, in order: a read is served
    from the last block decoded, decodes on from there or seeks. A read fails (returns
    false) when the decoder reports damage or ends before the frames the file announced,
    so a damaged file is never heard as the silence or noise a decoder puts in its place.
*/
class BlockDecodingReader : public juce::AudioFormatReader
{
public:
    using juce::AudioFormatReader::AudioFormatReader;

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Opens a reader of this kind over source, or returns null. */
    template <typename Reader>
    static juce::AudioFormatReader* open (juce::InputStream* source, bool deleteStreamIfOpeningFails)
    {
        auto reader = std::make_unique<Reader> (source);

        if (reader->openDecoder())
            return reader.release();

        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;   // the caller keeps it

        return nullptr;
    }

protected:
    /** Makes the decoder give the block that holds frame, or blocks before it, next. */
    virtual bool seekBefore (juce::int64 frame) = 0;
    /** Decodes the next block into block, blockStart and blockLength; false on damage or at the end. */
    virtual bool decodeNextBlock() = 0;

    /** Makes block the one that holds frame; false where the decoder cannot get there. */
    bool decodeBlockHolding (juce::int64 frame);

    juce::AudioBuffer<float> block;
    juce::int64 blockStart = 0;   // -1 after a failure: the decoder's position is unknown
    int blockLength = 0;

private:
    bool holds (juce::int64 frame) const noexcept { return frame >= blockStart && frame < blockStart + blockLength; }
};
} // namespace drovane
