// PadStream: one pad file, its pages filled ahead on its own reader thread and read on the audio thread.
#include "pads/engine/PadStream.h"

#include "pads/engine/PadFormats.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr int channels = 2;
constexpr juce::int64 firstStreamedPage = PadStream::maxHeadFrames / PadStream::pageFrames;

// Reader thread timing, in milliseconds.
constexpr juce::uint32 closeAfterIdle = 250;
constexpr int idlePoll = 20;
constexpr int reopenRetry = 100;
constexpr int pollAfterFill = 1;
constexpr int pollWithoutFill = 2;

// The frames a file of fileLength frames at fileRate lasts when played at playbackRate,
// transposed: rounded to whole frames, so the converted loop's pitch is off by at most
// half a frame per loop.
juce::int64 convertedLength (juce::int64 fileLength, double fileRate, double playbackRate, int semitones)
{
    if (fileLength <= 0 || ! (fileRate > 0.0))
        return 0;

    if (playbackRate == fileRate && semitones == 0)
        return fileLength;

    const auto frames = (double) fileLength * playbackRate / fileRate * std::exp2 (-semitones / 12.0);
    return juce::jmax ((juce::int64) 1, (juce::int64) std::llround (frames));
}

// Damaged files must not reach the mix as NaN or as samples far beyond full scale.
void sanitise (juce::AudioBuffer<float>& buffer, int count) noexcept
{
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < count; ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-1.0f, 1.0f, samples[i]) : 0.0f;
    }
}
} // namespace

PadStream::PadStream (const juce::File& fileToStream, std::unique_ptr<juce::AudioFormatReader> openedReader,
                      double playbackRate, int semitones)
    : juce::Thread ("Pad disk reader"),
      file (fileToStream),
      fileRate (openedReader != nullptr ? openedReader->sampleRate : 0.0),
      fileLength (openedReader != nullptr ? openedReader->lengthInSamples : 0),
      sampleRate (playbackRate > 0.0 ? playbackRate : fileRate),
      length (convertedLength (fileLength, fileRate, sampleRate, semitones)),
      reader (std::move (openedReader))
{
    // Every read position is taken modulo the length, so an empty reader has nothing to loop.
    if (reader == nullptr || fileLength <= 0 || length <= 0)
        throw std::runtime_error ("Could not decode opening audio");

    for (auto& page : pages)
        page.buffer.setSize (channels, (int) pageFrames + 1);

    drovane::registerPadFormats (formatManager);

    if (sampleRate != fileRate || semitones != 0)
    {
        resampler = std::make_unique<LoopResampler> (fileLength, length);
        fileFrames.setSize (channels, (int) resampler->mostSourceFor ((int) pageFrames + 1));
    }

    // One frame more than the head covers: for a file that fits entirely, that frame
    // is frame 0 again, so the loop point interpolates seamlessly.
    const auto headFrames = (int) juce::jmin (length, maxHeadFrames) + 1;
    head.setSize (channels, headFrames);

    if (! decode (head, 0, headFrames))
        throw std::runtime_error ("Could not decode opening audio");

    startThread();
}

PadStream::~PadStream()
{
    stopThread (-1);
}

bool PadStream::isStreamable (const juce::File& file)
{
    return drovane::isRegularFile (file);
}

std::size_t PadStream::getBufferBytes() const noexcept
{
    constexpr auto bytesPerFrame = (std::size_t) channels * sizeof (float);
    return (std::size_t) head.getNumSamples() * bytesPerFrame
         + (std::size_t) numPages * (std::size_t) (pageFrames + 1) * bytesPerFrame
         + (std::size_t) fileFrames.getNumSamples() * bytesPerFrame
         + (resampler != nullptr ? resampler->getTableBytes() : 0);
}

//==============================================================================
bool PadStream::PageLease::readFrameFromPages (juce::int64 position, float fraction, float* out) noexcept
{
    const auto wanted = position / pageFrames;

    for (int slot = 0; slot < numPages; ++slot)
    {
        auto& page = stream.pages[(size_t) slot];

        if (page.index.load() != wanted)
            continue;

        // Pin first, then look again: the reader invalidates a slot before it checks the
        // pin, so either it sees the pin and leaves the slot alone, or we see its change.
        // Each side writes one atomic and then reads the other, so this holds only with
        // sequentially consistent operations on both sides: under release/acquire both
        // reads may still return the old values, and the reader refills the slot we read.
        // The exchange lets go of the page held so far in the same step.
        stream.pinnedPage.exchange (slot);
        pinned = true;
        heldStart = noPage;

        if (page.index.load() == wanted)
        {
            // From here the slot's index may be invalidated, but its samples stay until the pin goes.
            heldStart = wanted * pageFrames;
            heldChannels = { page.buffer.getReadPointer (0), page.buffer.getReadPointer (1) };
            interpolate (heldChannels.data(), (int) (position - heldStart), fraction, out);
            return true;
        }
    }

    release();
    return false;
}

bool PadStream::PageLease::waitForFrame (juce::int64 position, float fraction, float* out, int timeoutMs)
{
    // A miss lets go of the held page, so the reader has every slot while we wait.
    if (readFrame (position, fraction, out))
        return true;

    // Tell the reader where we are and cut its poll short; then sleep until it has
    // filled a page, which may or may not be the one we need.
    stream.wantedPosition.exchange (position);
    stream.notify();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        const auto remaining = (int) (deadline - juce::Time::getMillisecondCounter());
        if (remaining <= 0)
            return false;

        stream.pageFilled.wait (remaining);

        if (readFrame (position, fraction, out))
            return true;
    }
}

//==============================================================================
void PadStream::run()
{
    auto lastActivity = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
        wait (readAhead (lastActivity));
}

// One pass of the reader; returns how long to sleep before the next.
int PadStream::readAhead (juce::uint32& lastActivity)
{
    const auto position = wantedPosition.load();
    const auto now = juce::Time::getMillisecondCounter();

    if (position < 0 || length <= maxHeadFrames)
    {
        // An idle stream lets go of its file, so that hundreds of assigned pads do not
        // keep hundreds of files open.
        if (reader != nullptr && now - lastActivity >= closeAfterIdle)
            reader.reset();

        return idlePoll;
    }

    lastActivity = now;

    if (reader == nullptr && ! reopen())
    {
        readFailed = true;
        return reopenRetry;
    }

    // Prefetch runs on across the loop point; pages the head holds are skipped below.
    const auto current = juce::jmax (position / pageFrames, firstStreamedPage);
    const auto pageCount = (length + pageFrames - 1) / pageFrames;
    const WantedPages wanted { current % pageCount, (current + 1) % pageCount, (current + 2) % pageCount };

    auto filledAny = false;

    for (const auto page : wanted)
    {
        if (threadShouldExit())
            break;

        if (page >= firstStreamedPage && ! isCached (page))
            filledAny = fillPage (page, wanted) || filledAny;

        // A decoder that failed is in a state no one vouches for (libvorbis divides by
        // zero when asked to go on): the file is opened afresh before it is read again.
        if (reader == nullptr)
            return reopenRetry;
    }

    return filledAny ? pollAfterFill : pollWithoutFill;
}

// A file that now has another length or rate is no longer the one whose head we hold,
// and one cut short since it was loaded would play silence where its audio was.
bool PadStream::reopen()
{
    if (! isStreamable (file))
        return false;

    auto reopened = drovane::createPadReader (formatManager, file);

    if (reopened == nullptr
        || reopened->lengthInSamples != fileLength
        || ! juce::approximatelyEqual (reopened->sampleRate, fileRate)
        || ! drovane::readsToItsEnd (*reopened, file))
        return false;

    reader = std::move (reopened);
    return true;
}

bool PadStream::isCached (juce::int64 page) const noexcept
{
    for (const auto& slot : pages)
        if (slot.index.load() == page)
            return true;

    return false;
}

bool PadStream::fillPage (juce::int64 page, const WantedPages& keep)
{
    if (isCached (page))
        return false;

    Page* chosen = nullptr;

    for (int slot = 0; slot < numPages && chosen == nullptr; ++slot)
    {
        auto& candidate = pages[(size_t) slot];

        if (std::find (keep.begin(), keep.end(), candidate.index.load()) != keep.end())
            continue;

        // Invalidate before looking at the pin (the mirror image of PageLease, with the
        // same need for sequentially consistent operations): a slot the audio thread has
        // pinned is skipped, and it will not pin this one again.
        candidate.index.exchange (-1);

        if (pinnedPage.load() != slot)
            chosen = &candidate;
    }

    if (chosen == nullptr)
        return false;

    if (! decode (chosen->buffer, page * pageFrames, (int) pageFrames + 1))
    {
        // An exit request also ends a decode early; that is no failure of the file.
        if (! threadShouldExit())
        {
            readFailed = true;
            reader.reset();
        }

        return false;
    }

    chosen->index.exchange (page);
    pageFilled.signal();
    return true;
}

// The frames the stream serves, from start on and around the loop: the file's own, or
// converted a page or less at a time from the file's frames they need.
bool PadStream::decode (juce::AudioBuffer<float>& destination, juce::int64 start, int count)
{
    if (resampler == nullptr)
        return decodeFile (destination, start, count);

    constexpr int mostPerRun = (int) pageFrames + 1;

    for (int done = 0; done < count;)
    {
        const auto first = (start + done) % length;
        const auto run = juce::jmin (count - done, mostPerRun);
        const auto span = resampler->sourceFor (first, run);

        if (! decodeFile (fileFrames, span.first, (int) span.count))
            return false;

        resampler->convert (fileFrames.getArrayOfReadPointers(), first, run,
                            destination.getWritePointer (0, done), destination.getWritePointer (1, done));
        done += run;
    }

    destination.setNotClear();
    return true;
}

// The file's frames from start on (which may lie before its beginning or beyond its end:
// the file loops), sanitised.
bool PadStream::decodeFile (juce::AudioBuffer<float>& destination, juce::int64 start, int count)
{
    for (int done = 0; done < count;)
    {
        const auto source = ((start + done) % fileLength + fileLength) % fileLength;
        const auto chunk = (int) juce::jmin ((juce::int64) (count - done), fileLength - source);

        // Both channel flags: a mono file fills both channels, a wider one gives its first two.
        if (! reader->read (&destination, done, chunk, source, true, true) || threadShouldExit())
            return false;

        done += chunk;
    }

    sanitise (destination, count);
    destination.setNotClear();
    return true;
}
