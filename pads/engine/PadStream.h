#pragma once

#include "pads/engine/LoopResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

/** One pad file streamed from disk without ever blocking the audio thread.

    The opening of the file stays resident (the head); the rest passes through four
    fixed-size cache pages that the stream's own reader thread fills ahead of the
    position the audio thread announces in wantedPosition. The file is an endless
    loop: the frame after the last one is frame 0.

    A stream may play its file at another rate than the file's own, transposed or not:
    then the head and the pages hold the file converted to that rate (by the loader for
    the head, by the reader thread for the pages), and sampleRate and length describe
    the converted loop, so that whoever reads it finds whole frames at its own rate.

    Threads: the loader constructs and destroys it, the audio thread reads frames (through
    a PageLease or readFrame) and stores wantedPosition, any thread may read readFailed.
*/
class PadStream : public juce::Thread
{
public:
    /** Frames kept resident from the start of the file: exactly pages 0 to 3. */
    static constexpr juce::int64 maxHeadFrames = 0x20000;
    /** Frames a cache page covers; each page holds one more for interpolation. */
    static constexpr juce::int64 pageFrames = 0x8000;
    static constexpr int numPages = 4;

    /** Takes over an opened reader, decodes the head and starts the reader thread.
        The file plays at playbackRate, transposed by the given semitones; a rate of 0
        plays it at its own rate (transposed or not), and at its own rate untransposed
        its frames are served exactly as decoded.
        Throws std::runtime_error ("Could not decode opening audio") when the head
        cannot be read, and lets std::bad_alloc through when the buffers cannot be had.
    */
    PadStream (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> reader,
               double playbackRate = 0.0, int semitones = 0);
    ~PadStream() override;

    /** The audio thread's reading of a stream over a run of frames, such as one stretch
        of the render. The cache page it last read from stays pinned until it reads from
        another page, misses a frame or ends, so consecutive frames of one page pay for
        the pin once; a page it holds is never refilled. One lease at a time per stream,
        and nothing else reads the stream while it lives.
    */
    class PageLease
    {
    public:
        explicit PageLease (PadStream& streamToRead) noexcept : stream (streamToRead) {}
        ~PageLease() { release(); }

        /** Writes the stereo frame at position + fraction (linearly interpolated) to
            out[0] and out[1] and returns true, or returns false and leaves out untouched
            when that frame is not in memory. Never waits.
            position must lie in 0 .. length - 1 and fraction in [0, 1).
        */
        bool readFrame (juce::int64 position, float fraction, float* out) noexcept
        {
            jassert (position >= 0 && position < stream.length);

            // Inline for the render's inner loop: most reads come from the head or the held page.
            if (position < stream.head.getNumSamples() - 1)
            {
                interpolate (stream.head.getArrayOfReadPointers(), (int) position, fraction, out);
                return true;
            }

            if (const auto offset = position - heldStart; (juce::uint64) offset < (juce::uint64) pageFrames)
            {
                interpolate (heldChannels.data(), (int) offset, fraction, out);
                return true;
            }

            return readFrameFromPages (position, fraction, out);
        }

        /** Copies the frames from position on into left and right for as long as they
            come from the memory the first one lies in (the head or the page held) and lie
            before the end of the loop; up to count of them. Returns how many it copied and
            moves position on past them, unwrapped: it reaches length at the loop's end.
            Copies none where readFrame would have to look for a page: the frame after a
            run is read with readFrame. position must lie in 0 .. length - 1.
        */
        int readRun (juce::int64& position, int count, float* left, float* right) noexcept
        {
            jassert (position >= 0 && position < stream.length);

            const float* const* channels = nullptr;
            auto firstFrame = (juce::int64) 0;
            auto endFrame = (juce::int64) stream.head.getNumSamples() - 1;

            if (position < endFrame)
            {
                channels = stream.head.getArrayOfReadPointers();
            }
            else if ((juce::uint64) (position - heldStart) < (juce::uint64) pageFrames)
            {
                channels = heldChannels.data();
                firstFrame = heldStart;
                endFrame = juce::jmin (heldStart + pageFrames, stream.length);
            }
            else
            {
                return 0;
            }

            const auto done = (int) juce::jmin ((juce::int64) count, endFrame - position);
            const auto offset = position - firstFrame;
            std::copy_n (channels[0] + offset, done, left);
            std::copy_n (channels[1] + offset, done, right);
            position += done;
            return done;
        }

        /** Rendering faster than real time only (a host's export): like readFrame, but a
            frame that is not in memory is asked for at once and waited for, up to timeoutMs.
            Returns false when it has not arrived by then. Never call it in real time.
        */
        bool waitForFrame (juce::int64 position, float fraction, float* out, int timeoutMs);

    private:
        // Held while no page is: position - noPage is never below pageFrames.
        static constexpr juce::int64 noPage = -pageFrames;

        bool readFrameFromPages (juce::int64 position, float fraction, float* out) noexcept;

        // Inline, so that a lease that only read the head costs nothing to end.
        void release() noexcept
        {
            if (! pinned)
                return;

            stream.pinnedPage.exchange (-1);
            pinned = false;
            heldStart = noPage;
        }

        PadStream& stream;
        bool pinned = false;
        juce::int64 heldStart = noPage;
        std::array<const float*, 2> heldChannels {};

        JUCE_DECLARE_NON_COPYABLE (PageLease)
    };

    /** One frame, as PageLease::readFrame reads it, holding no page afterwards. */
    bool readFrame (juce::int64 position, float fraction, float* out) noexcept
    {
        return PageLease (*this).readFrame (position, fraction, out);
    }

    /** One frame, as PageLease::waitForFrame waits for it, holding no page afterwards. */
    bool waitForFrame (juce::int64 position, float fraction, float* out, int timeoutMs)
    {
        return PageLease (*this).waitForFrame (position, fraction, out, timeoutMs);
    }

    /** Whether a file may be opened for streaming at all: a regular file, or a link to
        one. Opening a FIFO blocks until something writes to it, and a device may never end. */
    static bool isStreamable (const juce::File& file);

    /** Bytes of sample memory held by the head, the pages and, for a converted stream,
        the filter and the file's frames a page is converted from. */
    std::size_t getBufferBytes() const noexcept;

    const juce::File file;
    const double fileRate;          // the file's own rate and length
    const juce::int64 fileLength;
    const double sampleRate;        // the rate and length of the frames the stream serves:
    const juce::int64 length;       // the file's own, or the file converted

    /** Where the audio thread reads, in frames; -1 while the stream is silent. */
    std::atomic<juce::int64> wantedPosition { -1 };

    /** Set for good once a page could not be decoded or the file not be reopened. */
    std::atomic<bool> readFailed { false };

private:
    struct Page
    {
        juce::AudioBuffer<float> buffer;
        std::atomic<juce::int64> index { -1 };
    };

    using WantedPages = std::array<juce::int64, 3>;

    static void interpolate (const float* const* channels, int offset, float fraction, float* out) noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = channels[channel] + offset;
            out[channel] = samples[0] + (samples[1] - samples[0]) * fraction;
        }
    }

    void run() override;
    int readAhead (juce::uint32& lastActivity);
    bool reopen();
    bool isCached (juce::int64 page) const noexcept;
    bool fillPage (juce::int64 page, const WantedPages& keep);
    bool decode (juce::AudioBuffer<float>& destination, juce::int64 start, int count);
    bool decodeFile (juce::AudioBuffer<float>& destination, juce::int64 start, int count);

    juce::AudioBuffer<float> head;
    std::array<Page, numPages> pages;
    std::atomic<int> pinnedPage { -1 };   // the slot a PageLease holds
    juce::WaitableEvent pageFilled;   // signalled by the reader after each page it fills
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormatManager formatManager;
    std::unique_ptr<LoopResampler> resampler;   // none when the file's frames are served as they are
    juce::AudioBuffer<float> fileFrames;        // what one page or less is converted from

    friend struct PadStreamProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadStream)
};
