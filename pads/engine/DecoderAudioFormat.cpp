// BlockDecodingReader: reads served from decoded blocks; any decoder error fails the read.
#include "DecoderAudioFormat.h"

#include <cstdio>

namespace drovane
{
bool seekStream (juce::InputStream& stream, juce::int64 offset, int whence)
{
    // SEEK_SET counts from 0; for example SEEK_END with offset -10 on a 100-byte stream goes to
    // 90. An unknown (negative) length or a target before 0 gives false without moving.
    const auto base = whence == SEEK_CUR ? stream.getPosition()
                    : whence == SEEK_END ? stream.getTotalLength() : 0;

    return base >= 0 && base + offset >= 0 && stream.setPosition (base + offset);
}

bool BlockDecodingReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // Past the announced end there is nothing to decode: silence, as every reader gives.
    const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);
    auto done = 0;

    while (done < available)
    {
        const auto frame = startSampleInFile + done;

        // A frame in the block already held is copied without decoding; when the decoder cannot
        // reach it the loop stops and the rest is cleared below.
        if (! holds (frame) && ! decodeBlockHolding (frame))
            break;

        // For example blockStart 4096, blockLength 1152 and frame 5000 give offset 904, so at most
        // 248 frames come from this block.
        const auto offset = (int) (frame - blockStart);
        const auto count = juce::jmin (available - done, blockLength - offset);

        // A mono file fills every channel asked for.
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destSamples[channel] != nullptr)
                juce::FloatVectorOperations::copy (reinterpret_cast<float*> (destSamples[channel]) + startOffsetInDestBuffer + done,
                                                   block.getReadPointer (juce::jmin (channel, (int) numChannels - 1), offset), count);

        done += count;
    }

    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destSamples[channel] != nullptr && numSamples > done)
            juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destSamples[channel]) + startOffsetInDestBuffer + done, numSamples - done);

    // Silence past the announced end does not fail the read; only frames within it left undecoded
    // do.
    return done == available;
}

bool BlockDecodingReader::decodeBlockHolding (juce::int64 frame)
{
    // Reading straight on needs no seek; after a failure blockStart is -1, so the next read always
    // seeks.
    const auto follows = blockStart >= 0 && frame == blockStart + blockLength;
    auto found = follows || seekBefore (frame);

    while (found && ! holds (frame))
        found = decodeNextBlock() && blockLength > 0 && blockStart <= frame;

    if (! found)
    {
        blockStart = -1;
        blockLength = 0;
    }

    return found;
}
} // namespace drovane
