// Mpg123AudioFormat and its reader: MP3 decoded by libmpg123, gapless and sample-exact.
#include "Mpg123AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace drovane
{
namespace
{
const char* const mp3FormatName = "MP3 file";

// The library's tables are set up once per process; the first reader does it.
bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// libmpg123 reads through these, so a reader works over any seekable JUCE stream.
mpg123_ssize_t readStream (void* stream, void* buffer, size_t bytes)
{
    return static_cast<juce::InputStream*> (stream)->read (buffer, (int) juce::jmin (bytes, (size_t) 1 << 30));
}

off_t seekInStream (void* opaque, off_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (opaque);
    return seekStream (*stream, (juce::int64) offset, whence) ? (off_t) stream->getPosition() : -1;
}

struct HandleDeleter
{
    void operator() (mpg123_handle* handle) const noexcept { mpg123_delete (handle); }
};

class Mpg123Reader final : public juce::AudioFormatReader
{
public:
    // The decoder reads a few hundred bytes per frame, and counting frames skips from
    // header to header: a buffer in between spares a system call for each.
    explicit Mpg123Reader (std::unique_ptr<juce::InputStream> stream)
        : juce::AudioFormatReader (new juce::BufferedInputStream (stream.get(), 1 << 16, false), mp3FormatName),
          source (std::move (stream))
    {
    }

    ~Mpg123Reader() override
    {
        handle.reset();   // before the stream it reads goes
        delete input;
        input = nullptr;
    }

    /** Gives up the stream it was created with, which then outlives the reader. */
    void releaseSource() { source.release(); }

    bool open()
    {
        if (! libraryReady())
            return false;

        int error = MPG123_OK;
        handle.reset (mpg123_new (nullptr, &error));
        if (handle == nullptr)
            return false;

        auto* h = handle.get();

        // Exact positions: no guessed seek points, no stitched-together streams.
        mpg123_param (h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
        mpg123_param (h, MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0.0);

        // A seek decodes this many frames ahead of its target and throws them away, so the
        // bit reservoir and the filter banks hold what a straight decode has there. The
        // default (4) falls short for low-rate VBR frames; the reservoir (at most 511 bytes,
        // 255 in MPEG-2) reaches back about twenty of the smallest frames.
        mpg123_param (h, MPG123_PREFRAMES, 24, 0.0);

        // Float output at the file's own rate and channel count, whatever they are.
        mpg123_format_none (h);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates (&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format (h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        if (mpg123_replace_reader_handle (h, readStream, seekInStream, nullptr) != MPG123_OK
            || mpg123_open_handle (h, input) != MPG123_OK)
            return false;

        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (h, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32)
            return false;

        // The length a LAME tag states is what the file claims. Counting its frames finds
        // the real length: exact where a file has no tag, shorter where it was cut. A cut
        // file keeps its claim, so that reading its end fails and tells. The count stops
        // at damage the decoder cannot resync past: such a file claims a frame more than
        // it reaches, for the same reason.
        const auto claimed = mpg123_length (h);
        long encoderDelay = -1;
        double unused = 0.0;
        const auto tagged = mpg123_getstate (h, MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK && encoderDelay >= 0;

        if (mpg123_scan (h) != MPG123_OK)
            return false;

        const auto counted = mpg123_length (h);
        const auto damaged = mpg123_errcode (h) == MPG123_RESYNC_FAIL;
        const auto frames = juce::jmax (counted + (damaged ? 1 : 0), tagged ? claimed : 0);
        if (frames <= 0 || channels <= 0)
            return false;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        lengthInSamples = (juce::int64) frames;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        decoded.allocate ((size_t) (chunkFrames * channels), false);
        return true;
    }

    // False when the decoder gives out before the length it announced.
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        auto done = 0;
        auto failed = false;
        const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);

        // Stream pages overlap by one frame: keep that frame rather than seek back for it.
        if (available > 0 && startSampleInFile == lastFramePosition && lastFramePosition == position - 1)
        {
            copyOut (destSamples, numDestChannels, startOffsetInDestBuffer, 1, lastFrame.data());
            done = 1;
        }
        else if (available > 0 && startSampleInFile != position)
        {
            position = -1;   // unknown until the seek has landed
            if (mpg123_seek (handle.get(), (off_t) startSampleInFile, SEEK_SET) == (off_t) startSampleInFile)
                position = startSampleInFile;
            else
                failed = true;
        }

        while (! failed && done < available)
        {
            const auto wanted = juce::jmin (chunkFrames, available - done);
            const auto frameBytes = sizeof (float) * numChannels;
            size_t bytes = 0;
            const auto result = mpg123_read (handle.get(), decoded.get(), (size_t) wanted * frameBytes, &bytes);
            const auto frames = (int) (bytes / frameBytes);

            copyOut (destSamples, numDestChannels, startOffsetInDestBuffer + done, frames, decoded.get());
            done += frames;
            position += frames;

            if (frames > 0)
            {
                std::copy_n (decoded.get() + (size_t) (frames - 1) * numChannels, numChannels, lastFrame.data());
                lastFramePosition = position - 1;
            }

            // libmpg123 resyncs past small damage without a word, and past its resync
            // limit returns MPG123_ERR, again with no frames on every call after: a call
            // that gives none ends the read.
            failed = frames == 0 && result != MPG123_NEW_FORMAT;
        }

        clearFrom (destSamples, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
        return ! failed;
    }

private:
    static constexpr int chunkFrames = 4096;

    // From interleaved frames; a mono file fills every channel asked for. Damage the
    // decoder resyncs past can leave samples far beyond full scale: they are limited here,
    // so that every reader of the file (the player, the key detector) hears the same.
    void copyOut (int* const* destSamples, int numDestChannels, int offset, int frames, const float* interleaved) const noexcept
    {
        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            if (destSamples[channel] == nullptr)
                continue;

            auto* out = reinterpret_cast<float*> (destSamples[channel]) + offset;
            const auto* in = interleaved + juce::jmin (channel, (int) numChannels - 1);

            for (int i = 0; i < frames; ++i)
            {
                const auto sample = in[(size_t) i * numChannels];
                out[i] = std::isfinite (sample) ? juce::jlimit (-1.0f, 1.0f, sample) : 0.0f;
            }
        }
    }

    static void clearFrom (int* const* destSamples, int numDestChannels, int offset, int frames) noexcept
    {
        if (frames > 0)
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destSamples[channel] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destSamples[channel]) + offset, frames);
    }

    std::unique_ptr<juce::InputStream> source;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle;
    juce::HeapBlock<float> decoded;
    std::array<float, 2> lastFrame {};   // the last frame decoded (MPEG audio has at most two channels)
    juce::int64 lastFramePosition = -1;
    juce::int64 position = 0;   // the frame the decoder gives next; -1 after a failed seek

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123Reader)
};
} // namespace

Mpg123AudioFormat::Mpg123AudioFormat() : DecoderAudioFormat (mp3FormatName, ".mp3") {}

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
}

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    auto reader = std::make_unique<Mpg123Reader> (std::unique_ptr<juce::InputStream> (source));

    if (reader->open())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->releaseSource();

    return nullptr;
}
} // namespace drovane
