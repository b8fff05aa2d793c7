// PcmAudioFormat and its reader: WAV, RF64, AIFF and AIFF-C samples decoded here, a short read failing.
#include "PcmAudioFormat.h"

#include <cmath>
#include <cstring>

namespace drovane
{
namespace
{
// Infinite and NaN samples become 0, and finite ones are clamped to [-1, 1], so out-of-range
// values in a float file never reach the output.
float sanitised (float sample) noexcept
{
    return std::isfinite (sample) ? juce::jlimit (-1.0f, 1.0f, sample) : 0.0f;
}

// One channel's samples lie a whole frame apart, so sample i is read at samples + i × frameBytes;
// toFloat decodes the bytes it finds there.
template <typename ToFloat>
void decodeChannel (const juce::uint8* samples, int frameBytes, int count, float* out, ToFloat toFloat) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = toFloat (samples + (size_t) i * (size_t) frameBytes);
}

// One channel of count frames, from the sample at samples on.
void decode (const PcmLayout& layout, const juce::uint8* samples, int count, float* out) noexcept
{
    using BO = juce::ByteOrder;
    // step is the width of a whole frame, so each read skips the other channels' samples that lie
    // between two of this channel's.
    const auto step = layout.frameBytes();
    const auto big = layout.bigEndian;

    switch (layout.encoding)
    {
        // These 8-bit samples are unsigned and centred on 128: a byte of 0 gives -1.0, 128 gives
        // 0, and 255 gives 127/128.
        case SampleEncoding::unsigned8:
            return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) ((int) p[0] - 128) * (1.0f / 128.0f); });
        case SampleEncoding::signed8:
            return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) (juce::int8) p[0] * (1.0f / 128.0f); });
        // Integers are divided by 2 to the power (bits - 1): for 16 bits, -32768 gives exactly
        // -1.0 and 32767 gives 32767/32768, just under 1.
        case SampleEncoding::signed16:
            if (big)
                return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) (juce::int16) BO::bigEndianShort (p) * (1.0f / 32768.0f); });
            return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) (juce::int16) BO::littleEndianShort (p) * (1.0f / 32768.0f); });
        case SampleEncoding::signed24:
            if (big)
                return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) BO::bigEndian24Bit (p) * (1.0f / 8388608.0f); });
            return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) BO::littleEndian24Bit (p) * (1.0f / 8388608.0f); });
        // The 32-bit scaling is done in double and only then rounded to float.
        case SampleEncoding::signed32:
            if (big)
                return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) ((double) (juce::int32) BO::bigEndianInt (p) * (1.0 / 2147483648.0)); });
            return decodeChannel (samples, step, count, out, [] (const juce::uint8* p) { return (float) ((double) (juce::int32) BO::littleEndianInt (p) * (1.0 / 2147483648.0)); });
        case SampleEncoding::float32:
            return decodeChannel (samples, step, count, out, [big] (const juce::uint8* p)
            {
                // The bytes are first put in the machine's order as an integer; std::memcpy then
                // reinterprets those bits as a float.
                const auto bits = big ? BO::bigEndianInt (p) : BO::littleEndianInt (p);
                float value;
                std::memcpy (&value, &bits, sizeof (value));
                return sanitised (value);
            });
        // The value is clamped while still a double, so a huge value cannot overflow to infinity
        // when narrowed to float.
        case SampleEncoding::float64:
            return decodeChannel (samples, step, count, out, [big] (const juce::uint8* p)
            {
                const auto bits = big ? BO::bigEndianInt64 (p) : BO::littleEndianInt64 (p);
                double value;
                std::memcpy (&value, &bits, sizeof (value));
                return sanitised ((float) juce::jlimit (-1.0, 1.0, value));   // NaN passes the limit and becomes 0
            });
    }
}

class PcmReader final : public juce::AudioFormatReader
{
public:
    PcmReader (juce::InputStream* source, const juce::String& nameOfFormat, const PcmLayout& layoutRead)
        : juce::AudioFormatReader (source, nameOfFormat), layout (layoutRead)
    {
        // The reader's fields come straight from the layout; lengthInSamples is the announced
        // frame count, which a file cut short does not reach.
        sampleRate = layout.sampleRate;
        numChannels = (unsigned int) layout.channels;
        lengthInSamples = layout.frames;
        bitsPerSample = (unsigned int) layout.bitsPerSample;
        // With this flag set, readSamples writes floats into the int buffers it is given, through
        // reinterpret_cast.
        usesFloatingPointData = true;

        // At least one frame per pass, however wide (a frame may take half a megabyte).
        framesPerPass = juce::jmax (1, bytesPerPass / layout.frameBytes());
        // The buffer holds exactly one pass. For example, 16-bit stereo frames take 4 bytes, so
        // 65536 / 4 gives 16384 frames per pass.
        bytes.allocate ((size_t) framesPerPass * (size_t) layout.frameBytes(), false);
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // This is numSamples cut to the frames left before lengthInSamples, and never below 0.
        // Asking for 1000 frames at 9500 of 10000 gives 500; asking past the end gives 0.
        const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);
        const auto frameBytes = layout.frameBytes();
        auto done = 0;
        auto failed = false;

        while (done < available)
        {
            const auto wanted = juce::jmin (framesPerPass, available - done);
            // at is a byte offset: with 4-byte frames, frame 10 lies 40 bytes past dataStart.
            const auto at = layout.dataStart + (startSampleInFile + done) * frameBytes;
            // A failed seek counts as zero bytes read, which the check below treats as a short
            // read.
            const auto got = input->setPosition (at) ? input->read (bytes.get(), wanted * frameBytes) : 0;
            // The integer division drops a partial frame at the end of what was read.
            const auto frames = juce::jmax (0, got) / frameBytes;

            // A mono file fills every channel asked for; a wider one gives its first ones.
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destSamples[channel] != nullptr)
                    decode (layout, bytes.get() + juce::jmin (channel, layout.channels - 1) * layout.bytesPerSample(), frames,
                            reinterpret_cast<float*> (destSamples[channel]) + startOffsetInDestBuffer + done);

            done += frames;

            // Only the frames that arrived were decoded; the loop stops at the first short read.
            if (frames < wanted)
            {
                failed = true;   // the file ends before the frames its header announced
                break;
            }
        }

        // Every frame from done up to numSamples is zeroed. This covers both the part past
        // lengthInSamples and any part a short read left out.
        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destSamples[channel] != nullptr && numSamples > done)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destSamples[channel]) + startOffsetInDestBuffer + done, numSamples - done);

        // Asking for frames past lengthInSamples gives silence and still succeeds; only a short
        // read fails.
        return ! failed;
    }

private:
    static constexpr int bytesPerPass = 1 << 16;

    const PcmLayout layout;
    int framesPerPass = 1;
    juce::HeapBlock<juce::uint8> bytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PcmReader)
};
} // namespace

PcmAudioFormat::PcmAudioFormat (Container containerToRead)
    : DecoderAudioFormat (containerToRead == Container::wav ? "WAV file" : "AIFF file",
                          containerToRead == Container::wav ? juce::StringArray { ".wav", ".bwf" } : juce::StringArray { ".aiff", ".aif" }),
      container (containerToRead)
{
}

// The parser is chosen by the container given at construction, not by anything in the stream.
std::variant<PcmLayout, PcmRefusal> PcmAudioFormat::readLayout (juce::InputStream& input) const
{
    return container == Container::wav ? readWavLayout (input) : readAiffLayout (input);
}

// On success the reader takes the stream. On a null source or a refused header, the stream is
// deleted only when deleteStreamIfOpeningFails is set; otherwise it stays the caller's.
juce::AudioFormatReader* PcmAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source != nullptr)
    {
        const auto layout = readLayout (*source);
        if (const auto* found = std::get_if<PcmLayout> (&layout))
            return new PcmReader (source, getFormatName(), *found);
    }

    if (deleteStreamIfOpeningFails)
        delete source;

    return nullptr;
}
} // namespace drovane
