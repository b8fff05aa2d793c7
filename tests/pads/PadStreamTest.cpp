/*
 * Each test builds a PadStream over a temporary audio file or a SyntheticReader, steers its
 * background reader by setting wantedPosition, then polls with eventually() until the page cache
 * or a read reaches the state under test. Frames are checked against identifyingSample and
 * identifyingFrameBetween, whose values tie each sample to its channel and frame number, so a
 * frame read from the wrong page or position cannot pass. PadStreamProbe reads the stream's slots,
 * head and pin directly so tests can see which pages are held. Setting wantedPosition to -1 idles
 * the reader, which keeps the cache still while a test compares frames.
 */
#include "pads/engine/PadFormats.h"
#include "pads/engine/PadStream.h"
#include "tests/pads/SyntheticReader.h"
#include "tests/support/AllocationCounter.h"
#if defined(__linux__)
 #include "tests/support/PauseAtFirstAccess.h"
#endif
#include "tests/support/Patience.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

using testsupport::identifyingSample;
using testsupport::identifyingFrameBetween;
using testsupport::SyntheticReader;

// Looks inside a stream's page cache.
struct PadStreamProbe
{
    // A negative index marks an empty slot, as cachedPages relies on.
    static juce::int64 pageIn (const PadStream& stream, int slot) { return stream.pages[(size_t) slot].index.load(); }

    // Sorted, so comparisons with lists such as {4, 5, 6} do not depend on which slot holds which
    // page.
    static std::vector<juce::int64> cachedPages (const PadStream& stream)
    {
        std::vector<juce::int64> result;

        for (int slot = 0; slot < PadStream::numPages; ++slot)
            if (const auto page = pageIn (stream, slot); page >= 0)
                result.push_back (page);

        std::sort (result.begin(), result.end());
        return result;
    }

    // Only while the reader has nothing left to fill.
    static float pageSample (const PadStream& stream, juce::int64 page, int channel, int offset)
    {
        // Scans every slot for the page; the logic_error makes a test that expects a page fail
        // loudly rather than read another page's samples.
        for (const auto& slot : stream.pages)
            if (slot.index.load() == page)
                return slot.buffer.getSample (channel, offset);

        throw std::logic_error ("page not cached");
    }

    // The address of the pin, where the watchpoint test stops the reader thread at its first
    // access.
    static const void* pinAddress (const PadStream& stream) { return &stream.pinnedPage; }

    // For a file no longer than the head, this is one more than its length: the extra frame is a
    // copy of frame 0, as the first test checks.
    static int headFrames (const PadStream& stream) { return stream.head.getNumSamples(); }
    static float headSample (const PadStream& stream, int channel, int frame) { return stream.head.getSample (channel, frame); }
};

namespace
{
using Probe = PadStreamProbe;

// The head ends at frame 131 072, and pages are pageFrames long; page 4 starts where the head
// ends, so the head covers pages 0 to 3.
constexpr juce::int64 fullHead = PadStream::maxHeadFrames;
constexpr juce::int64 page = PadStream::pageFrames;

// The stream takes the reader over; no reader for the file throws here, so a test fails at once
// rather than dereferencing null.
std::unique_ptr<PadStream> openStream (const juce::File& file)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw std::runtime_error ("no reader for " + file.getFullPathName().toStdString());

    return std::make_unique<PadStream> (file, std::move (reader));
}

// Polls every millisecond and returns false once timeoutMs has passed, so callers wrap it in
// ASSERT or EXPECT. The unsigned subtraction of counter values stays correct even if the counter
// wraps.
template <typename Condition>
bool eventually (Condition condition, juce::uint32 timeoutMs = testsupport::stuckAfterMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > timeoutMs)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Whether this process holds the file open, read from the kernel's table of our
    descriptors; nullopt where there is no such table. */
std::optional<bool> isOpenHere (const juce::File& file)
{
    namespace fs = std::filesystem;
    // Errors go to the error_code, so an unreadable descriptor link compares unequal instead of
    // throwing.
    std::error_code error;
    const fs::path descriptors ("/proc/self/fd");

    // No /proc/self/fd, as off Linux: callers fall back to waiting a fixed time.
    if (! fs::is_directory (descriptors, error))
        return std::nullopt;

    const fs::path target (file.getFullPathName().toStdString());

    for (const auto& entry : fs::directory_iterator (descriptors, error))
        if (fs::read_symlink (entry.path(), error) == target)
            return true;

    return false;
}

std::optional<std::array<float, 2>> readAt (PadStream& stream, juce::int64 position, float fraction = 0.0f)
{
    // The -9 sentinel marks a frame readFrame did not write.
    std::array<float, 2> frame { -9.0f, -9.0f };

    // A false return means the frame is not in memory; nullopt keeps that apart from a frame whose
    // samples happen to be zero.
    if (! stream.readFrame (position, fraction, frame.data()))
        return std::nullopt;

    return frame;
}

// Tolerance defaults to zero, so a frame must match exactly unless a caller allows for format
// rounding.
void expectFrame (PadStream& stream, juce::int64 position, float fraction, std::array<float, 2> expected, float tolerance = 0.0f)
{
    const auto frame = readAt (stream, position, fraction);
    // ASSERT here returns only from this helper; the test goes on, with the failure recorded.
    ASSERT_TRUE (frame.has_value()) << "frame " << position << " not in memory";
    EXPECT_NEAR ((*frame)[0], expected[0], tolerance) << "left at " << position;
    EXPECT_NEAR ((*frame)[1], expected[1], tolerance) << "right at " << position;
}

class PadStreamTest : public ::testing::Test
{
protected:
    juce::File writeFile (const juce::String& name, juce::int64 frames)
    {
        testsupport::TestAudio audio;
        audio.frames = frames;
        return folder.write (name, audio);
    }

    testsupport::TemporaryAudioFolder folder;
};
} // namespace

//==============================================================================
TEST_F (PadStreamTest, FileThatFitsTheHeadLoopsThroughFrameZeroAndNeverTouchesTheDisk)
{
    // The file is exactly as long as the head, so it never needs a page.
    const auto file = writeFile ("fits.wav", fullHead);
    const auto start = juce::Time::getMillisecondCounter();
    auto stream = openStream (file);

    EXPECT_EQ (stream->length, fullHead);
    // The head holds one frame more than the file: a copy of frame 0, so interpolating from the
    // last frame across the loop point needs nothing else.
    EXPECT_EQ (Probe::headFrames (*stream), fullHead + 1);
    // Eight bytes per head frame, two float channels, plus a fixed amount that does not depend on
    // the head.
    EXPECT_EQ (stream->getBufferBytes(), (size_t) (fullHead + 1) * 8 + 1048608);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (Probe::headSample (*stream, channel, (int) fullHead), identifyingSample (channel, 0));

    // Fraction 0.5 at the last frame blends it with frame 0, taken from the head's extra frame.
    expectFrame (*stream, fullHead - 1, 0.5f, identifyingFrameBetween (fullHead - 1, 0, 0.5f));

    // Even while played, the whole file comes from the head: the file closes once the
    // stream has been idle for 250 ms since its start, and no page is ever filled.
    stream->wantedPosition = fullHead - 1;

    // The open and closed checks run only where the descriptor table exists; elsewhere a sleep
    // past 250 ms lets the idle close happen unseen.
    if (const auto open = isOpenHere (file); open.has_value())
    {
        EXPECT_TRUE (*open);
        EXPECT_TRUE (eventually ([&] { return ! isOpenHere (file).value(); }));
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, 250u);
    }
    else
    {
        juce::Thread::sleep (300);
    }

    // No slot was ever filled, so every frame read so far came from the head.
    EXPECT_TRUE (Probe::cachedPages (*stream).empty());
    expectFrame (*stream, 0, 0.0f, identifyingFrameBetween (0, 1, 0.0f));
}

TEST_F (PadStreamTest, PageAfterTheHeadWrapsIntoTheFileStart)
{
    constexpr juce::int64 frames = 140000; // five pages, the last one partial
    auto stream = openStream (writeFile ("wraps.wav", frames));

    // 131 071 still comes from the head, which also holds its neighbour 131 072;
    // 131 072 is the first frame that needs a page, and nothing is wanted yet.
    expectFrame (*stream, fullHead - 1, 0.25f, identifyingFrameBetween (fullHead - 1, fullHead, 0.25f));
    // Frame 131 072 is past the head and no page has been asked for yet, so this is a miss.
    EXPECT_FALSE (readAt (*stream, fullHead).has_value());
    EXPECT_TRUE (Probe::cachedPages (*stream).empty());

    // Playing in the head prefetches page 4; pages 5 and 6 would be 0 and 1, which the head holds.
    stream->wantedPosition = 1000;
    // Once the first page appears, the 30 ms sleep gives any further fill time to show up before
    // checking that page 4 is the only one.
    ASSERT_TRUE (eventually ([&] { return ! Probe::cachedPages (*stream).empty(); }));
    juce::Thread::sleep (30);
    EXPECT_EQ (Probe::cachedPages (*stream), std::vector<juce::int64> { 4 });

    // Page 4 holds 140 000 − 131 072 = 8 928 frames of the file, so offset 8927 is the last frame
    // and 8928 wraps to frame 0. Offset page reads the frame the buffer keeps past the page, also
    // wrapped by % frames.
    for (const int offset : { 0, 8927, 8928, (int) page })
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (Probe::pageSample (*stream, 4, channel, offset),
                       identifyingSample (channel, (fullHead + offset) % frames))
                << "page 4 offset " << offset;

    expectFrame (*stream, fullHead, 0.0f, identifyingFrameBetween (fullHead, fullHead + 1, 0.0f));
    // The last frame blends with frame 0 across the loop point.
    expectFrame (*stream, frames - 1, 0.5f, identifyingFrameBetween (frames - 1, 0, 0.5f));
}

// Runs read the frames readFrame reads, go on in the memory readFrame last found, stop
// exactly where the head, the held page or the file ends, and leave the frame past that
// to readFrame, which also finds misses.
TEST_F (PadStreamTest, RunsReadWhatFramesReadUpToEachBoundary)
{
    constexpr juce::int64 shortFile = 12 * page + page / 2;   // the loop point lies inside page 12
    constexpr juce::int64 past31Bits = juce::int64 (1) << 31; // frame numbers an int cannot hold
    constexpr int count = 600;

    // cacheFrom is the first of up to three pages to cache. endsInMiss says the frames give out
    // before count: caching from page 6 holds pages 6 to 8, while a start 250 frames before page 9
    // runs into it uncached.
    struct Case { const char* name; juce::int64 start; juce::int64 cacheFrom; bool endsInMiss; juce::int64 frames = shortFile; };
    const Case cases[] = {
        { "head to page",       fullHead - 250,                 fullHead,                false },
        { "page to page",       6 * page - 250,                 5 * page,                false },
        { "loop point",         shortFile - 250,                11 * page,               false },
        { "page to a miss",     9 * page - 250,                 6 * page,                true },
        { "past 2^31 frames",   past31Bits + 6 * page - 250,    past31Bits + 5 * page,   false, past31Bits + 12 * page },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto frames = c.frames;
        // An empty File, since the synthetic reader needs no file on disk.
        PadStream stream (juce::File(), std::make_unique<SyntheticReader> (frames));

        // The pages around the start cached, then the reader left idle so that none changes.
        const auto firstPage = c.cacheFrom / page;
        stream.wantedPosition = c.cacheFrom;
        // Counts the cached pages among the three from firstPage that exist in the file. For the
        // loop-point case the file spans 13 pages (12.5 rounded up) and firstPage is 11, so min(3,
        // 2) = 2: pages 11 and 12.
        ASSERT_TRUE (eventually ([&]
        {
            const auto cached = Probe::cachedPages (stream);
            return std::count_if (cached.begin(), cached.end(),
                                  [&] (auto p) { return p >= firstPage && p < firstPage + 3 && p * page < frames; })
                   == std::min<juce::int64> (3, (frames + page - 1) / page - firstPage);
        }));
        stream.wantedPosition = -1;

        // Past the last frame, playback goes on at 0, as the stream loops.
        const auto advance = [&] (juce::int64 position) { return position + 1 < frames ? position + 1 : 0; };
        // Head frames map to region -1, every other frame to its page; headFrames − 1 is the first
        // frame the head does not cover.
        const auto regionOf = [&] (juce::int64 frame) { return frame < Probe::headFrames (stream) - 1 ? -1 : frame / page; };

        // Frame by frame, each on its own lease, up to the first miss.
        std::vector<std::array<float, 2>> expected;
        // The reference sequence: one readFrame per frame, ending at the first miss.
        for (auto position = c.start; expected.size() < (size_t) count; position = advance (position))
        {
            const auto frame = readAt (stream, position);
            if (! frame)
                break;
            expected.push_back (*frame);
        }

        std::vector<std::array<float, 2>> read;
        std::array<float, count> left {}, right {};
        // One lease serves the whole walk; readRun moves position on by the number of frames it
        // returns.
        PadStream::PageLease lease (stream);
        auto position = c.start;
        std::optional<juce::int64> regionLastRead;

        while (read.size() < (size_t) count)
        {
            const auto first = position;
            const auto run = lease.readRun (position, count - (int) read.size(), left.data(), right.data());

            // If the frame before came from the same head or page as this run's start, the run
            // must deliver at least one frame.
            if (regionLastRead == regionOf (first))
            {
                ASSERT_GT (run, 0) << "no run from frame " << first << ", in the memory the frame before came from";
            }

            // A run never reads beyond the loop point; position may equal frames, which is wrapped
            // below.
            ASSERT_EQ (position, first + run);
            ASSERT_LE (position, frames) << "a run read past the loop point";

            for (int i = 0; i < run; ++i)
            {
                ASSERT_EQ (regionOf (first + i), regionOf (first)) << "a run crossed from frame " << first;
                read.push_back ({ left[(size_t) i], right[(size_t) i] });
            }

            position = position < frames ? position : 0;

            if (read.size() == (size_t) count)
                break;

            // A run stops only where the next frame lies elsewhere, or where no page is held yet.
            if (run > 0)
            {
                // A run that stopped short of count must have stopped at the edge of its region,
                // not inside it.
                ASSERT_NE (regionOf (position), regionOf (first)) << "a run stopped early at frame " << position;
            }

            std::array<float, 2> frame {};
            // The frame past a run's edge goes through readFrame; false is the miss that ends the
            // endsInMiss case.
            if (! lease.readFrame (position, 0.0f, frame.data()))
                break;

            read.push_back (frame);
            regionLastRead = regionOf (position);
            position = advance (position);
        }

        // Runs and single frames together must equal the frame-by-frame reference, and fall short
        // of count exactly when a miss is expected.
        EXPECT_EQ (read, expected);
        EXPECT_EQ (read.size() < (size_t) count, c.endsInMiss);
    }
}

TEST_F (PadStreamTest, ReaderKeepsThreePagesAheadAndFollowsAJump)
{
    constexpr juce::int64 frames = 10 * page;
    auto stream = openStream (writeFile ("long.wav", frames));

    const auto cachedBecome = [&] (std::vector<juce::int64> expected)
    {
        return eventually ([&] { return Probe::cachedPages (*stream) == expected; });
    };

    stream->wantedPosition = 5;
    // Wanting frame 5, which is in the head, prefetches the three pages just past the head: 4, 5
    // and 6.
    EXPECT_TRUE (cachedBecome ({ 4, 5, 6 }));

    // Near the end the prefetch runs across the loop point; 0 is served by the head.
    stream->wantedPosition = 9 * page + 7;
    // Of the pages after 9, pages 0 and 1 wrap into the head, so only page 9 takes a slot; it
    // replaces page 4, and pages 5 and 6 stay from before.
    EXPECT_TRUE (cachedBecome ({ 5, 6, 9 }));
    // Checked again after a pause, so the set is shown to stay as it is, not just to pass through
    // it.
    juce::Thread::sleep (30);
    EXPECT_EQ (Probe::cachedPages (*stream), (std::vector<juce::int64> { 5, 6, 9 }));

    expectFrame (*stream, frames - 1, 0.75f, identifyingFrameBetween (frames - 1, 0, 0.75f));
    expectFrame (*stream, 9 * page + 7, 0.5f, identifyingFrameBetween (9 * page + 7, 9 * page + 8, 0.5f));
}

TEST_F (PadStreamTest, EveryFormatStreamsTheSameFramesFromHeadAndPage)
{
    struct Case
    {
        testsupport::AudioFileType type;
        int bits;
        const char* name;
    };

    // Integer formats come back within one step of their own depth; 16-bit is the coarsest.
    constexpr float tolerance = 1.0f / 32768.0f;

    for (const auto& format : { Case { testsupport::AudioFileType::wav, 16, "pcm16.wav" },
                                Case { testsupport::AudioFileType::aiff, 24, "pcm24.aiff" },
                                Case { testsupport::AudioFileType::flac, 16, "pcm16.flac" },
                                Case { testsupport::AudioFileType::flac, 24, "pcm24.flac" } })
    {
        SCOPED_TRACE (format.name);
        testsupport::TestAudio audio;
        audio.type = format.type;
        audio.bitsPerSample = format.bits;
        audio.frames = 6 * page + 123;
        auto stream = openStream (folder.write (format.name, audio));

        stream->wantedPosition = 5 * page + 3;
        // Waits for both page 5 and the last, partial page 6, so all three reads below find their
        // frames in memory.
        ASSERT_TRUE (eventually ([&] { return readAt (*stream, 5 * page + 3).has_value()
                                              && readAt (*stream, audio.frames - 1).has_value(); }));

        // Frame 777 comes from the head, the others from pages 5 and 6; the last frame blends with
        // frame 0.
        expectFrame (*stream, 777, 0.5f, identifyingFrameBetween (777, 778, 0.5f), tolerance);
        expectFrame (*stream, 5 * page + 3, 0.0f, identifyingFrameBetween (5 * page + 3, 5 * page + 4, 0.0f), tolerance);
        expectFrame (*stream, audio.frames - 1, 0.5f, identifyingFrameBetween (audio.frames - 1, 0, 0.5f), tolerance);
    }
}

TEST_F (PadStreamTest, MonoFilePlaysTheSameSamplesOnBothChannels)
{
    testsupport::TestAudio audio;
    audio.channels = 1;
    audio.frames = 5 * page;
    auto stream = openStream (folder.write ("mono.wav", audio));

    stream->wantedPosition = fullHead + 10;
    ASSERT_TRUE (eventually ([&] { return readAt (*stream, fullHead + 10).has_value(); }));

    // One position each from the head start, the head middle, a page and the file's last frame.
    for (const auto position : { (juce::int64) 0, (juce::int64) 4321, fullHead + 10, audio.frames - 1 })
    {
        const auto frame = readAt (*stream, position, 0.5f);
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ ((*frame)[0], (*frame)[1]) << position;
        // The mono file's single channel is compared with channel 0 of the reference.
        EXPECT_EQ ((*frame)[0], identifyingFrameBetween (position, (position + 1) % audio.frames, 0.5f)[0]) << position;
    }
}

TEST_F (PadStreamTest, DamagedSamplesPlayAsSilenceOrFullScale)
{
    struct Damage
    {
        float stored;
        float played;
    };

    // NaN and both infinities play as 0; values beyond ±1 are clamped to ±1; a value in range
    // plays as stored.
    const std::array<Damage, 6> damage { { { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                                          { std::numeric_limits<float>::infinity(), 0.0f },
                                          { -std::numeric_limits<float>::infinity(), 0.0f },
                                          { 2.5f, 1.0f },
                                          { -7.0f, -1.0f },
                                          { 0.25f, 0.25f } } };

    // The damage sits once in the head and once in a page, since both are decoded.
    const juce::int64 damagedStarts[] = { 100, fullHead + 100 };

    testsupport::TestAudio audio;
    audio.frames = 5 * page;
    // The six damaged values replace the same frames on both channels at each start.
    audio.sample = [&] (int channel, juce::int64 frame) -> float
    {
        for (const auto start : damagedStarts)
            if (frame >= start && frame < start + (juce::int64) damage.size())
                return damage[(size_t) (frame - start)].stored;

        return identifyingSample (channel, frame);
    };

    auto stream = openStream (folder.write ("damaged.wav", audio));
    stream->wantedPosition = fullHead + 100;
    ASSERT_TRUE (eventually ([&] { return readAt (*stream, fullHead + 100).has_value(); }));

    for (const auto start : damagedStarts)
        for (size_t i = 0; i < damage.size(); ++i)
            expectFrame (*stream, start + (juce::int64) i, 0.0f, { damage[i].played, damage[i].played });
}

TEST_F (PadStreamTest, FileDeletedWhileIdleFailsAndIsRetriedWhileWanted)
{
    constexpr juce::int64 frames = 10 * page;
    const auto file = writeFile ("vanishing.wav", frames);
    auto stream = openStream (file);

    stream->wantedPosition = fullHead;
    // A frame from page 4 shows the stream opened the file and read from it before it goes idle.
    ASSERT_TRUE (eventually ([&] { return readAt (*stream, fullHead).has_value(); }));

    // Idle: the stream lets go of the file after 250 ms.
    stream->wantedPosition = -1;

    if (isOpenHere (file).has_value())
        ASSERT_TRUE (eventually ([&] { return ! isOpenHere (file).value(); }));
    else
        juce::Thread::sleep (400);

    // The file is deleted only after the stream has let go of it.
    ASSERT_TRUE (file.deleteFile());
    // Deleting the file reports nothing until the stream next tries to read it.
    EXPECT_FALSE (stream->readFailed);

    const auto farAway = 8 * page;
    stream->wantedPosition = farAway;
    // Page 8 is not cached, so wanting it makes the stream reopen the file; that fails and sets
    // readFailed.
    EXPECT_TRUE (eventually ([&] { return stream->readFailed.load(); }));
    EXPECT_FALSE (readAt (*stream, farAway).has_value());

    // A different file under the same name is not this stream's file: still no pages.
    writeFile ("vanishing.wav", frames + 1);
    juce::Thread::sleep (300);
    // The replacement's length differs by one frame, and still no page is read from it.
    EXPECT_FALSE (readAt (*stream, farAway).has_value());

    // The file comes back: the next retry reopens it, and the failure stays reported.
    writeFile ("vanishing.wav", frames);
    EXPECT_TRUE (eventually ([&] { return readAt (*stream, farAway).has_value(); }));
    expectFrame (*stream, farAway, 0.0f, identifyingFrameBetween (farAway, farAway + 1, 0.0f));
    EXPECT_TRUE (stream->readFailed);
}

TEST_F (PadStreamTest, FailedPageDecodeIsReportedAndLeavesTheFrameMissing)
{
    constexpr juce::int64 frames = 8 * page;
    // The second argument marks where the synthetic reader starts failing, frame 6 × page + 1,
    // inside page 6.
    PadStream stream (folder.path ("synthetic"), std::make_unique<SyntheticReader> (frames, 6 * page + 1));

    stream.wantedPosition = fullHead;
    // Both the failure and page 5 are awaited, since the reader fills pages in order from page 4.
    ASSERT_TRUE (eventually ([&] { return stream.readFailed.load(); }));
    ASSERT_TRUE (eventually ([&] { return readAt (stream, 5 * page).has_value(); }));

    // Pages 4 and 5 arrived; page 6 reaches the failing frames and never does.
    juce::Thread::sleep (30);
    EXPECT_EQ (Probe::cachedPages (stream), (std::vector<juce::int64> { 4, 5 }));
    expectFrame (stream, fullHead, 0.0f, identifyingFrameBetween (fullHead, fullHead + 1, 0.0f));
    EXPECT_FALSE (readAt (stream, 6 * page).has_value());
}

TEST_F (PadStreamTest, OpeningAudioThatCannotBeDecodedThrows)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioFormatReader>()> reader;
    };

    // A reader failing from frame 0, an empty one and none at all must each make the constructor
    // throw the same message.
    const Case cases[] = {
        { "read fails", [] { return std::make_unique<SyntheticReader> (fullHead * 3, 0); } },
        { "no frames", [] { return std::make_unique<SyntheticReader> (0); } },
        { "no reader", [] { return std::unique_ptr<juce::AudioFormatReader>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        try
        {
            PadStream stream (folder.path ("unreadable"), c.reader());
            // Reached only if construction did not throw.
            ADD_FAILURE() << "constructed";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Could not decode opening audio");
        }
    }
}

TEST_F (PadStreamTest, CommittedMp3FixtureStreams)
{
    auto stream = openStream (testsupport::mp3Fixture());

    EXPECT_EQ (stream->sampleRate, 44100.0);
    EXPECT_GE (stream->length, 44100);
    // The length is checked within a range, not as an exact count.
    EXPECT_LT (stream->length, 48000);

    float peak = 0.0f;

    // Every seventh frame is readable with nothing wanted, so the whole decoded fixture sits in
    // the head.
    for (juce::int64 position = 0; position < stream->length; position += 7)
    {
        const auto frame = readAt (*stream, position);
        ASSERT_TRUE (frame.has_value());
        peak = std::max ({ peak, std::abs ((*frame)[0]), std::abs ((*frame)[1]) });
    }

    EXPECT_NEAR (peak, 0.5f, 0.05f);
}

//==============================================================================
TEST_F (PadStreamTest, ReadFrameAllocatesNothing)
{
    // Page 4 is awaited first, so the loop reads from both the head and a page, and misses beyond
    // them.
    PadStream stream (folder.path ("synthetic"), std::make_unique<SyntheticReader> (8 * page));
    stream.wantedPosition = fullHead;
    ASSERT_TRUE (eventually ([&] { return readAt (stream, fullHead).has_value(); }));

    std::array<float, 2> frame {};
    size_t delivered = 0;
    size_t allocations = 0;

    {
        const testsupport::ScopedAllocationCounter counter;

        // Misses run under the counter too, so a missing frame may not allocate either.
        for (juce::int64 position = 0; position < stream.length; position += 97)
            delivered += stream.readFrame (position, 0.5f, frame.data()) ? 1u : 0u;

        allocations = counter.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (delivered, 0u); // the head and page 4 at least
}

#if defined(__linux__)
// The hand-over of a cache slot at the one moment where the order of the reader's two
// steps matters: a lease pins the slot and looks at its page again just after the reader
// has looked at the pin. A watchpoint on the pin stops the reader there. Having marked
// the slot empty before it looked, the reader leaves the lease nothing to hold; had it
// looked first, the lease would hold the slot the reader then refills with another page.
TEST_F (PadStreamTest, ALeaseNeverHoldsASlotTheReaderIsTakingOver)
{
    constexpr juce::int64 frames = 10 * page;
    PadStream stream (folder.path ("synthetic"), std::make_unique<SyntheticReader> (frames));
    stream.wantedPosition = 4 * page;
    // Pages 4, 5 and 6 fill the slots before the jump, so the reader must take a slot over for
    // each new page.
    ASSERT_TRUE (eventually ([&] { return Probe::cachedPages (stream) == std::vector<juce::int64> { 4, 5, 6 }; }));
    ASSERT_EQ (Probe::pageIn (stream, 0), 4) << "the slot the reader looks at first";

    // The watchpoint fires only on the thread named for the disk reader, at its first touch of the
    // pin.
    testsupport::PauseAtFirstAccess pause (Probe::pinAddress (stream), testsupport::threadNamed ("Pad disk reader"));
    if (! pause.armed())
        GTEST_SKIP() << "no hardware watchpoint to be had: " << std::strerror (pause.error());

    // Moving to page 8 wants pages 8 and 9, which the reader places in slots it takes over from
    // cached pages.
    stream.wantedPosition = 8 * page;   // the reader takes slots over for pages 8 and 9
    ASSERT_TRUE (pause.waitUntilPaused (testsupport::stuckAfterMs)) << "the reader never looked at the pin";

    constexpr auto inPage4 = 4 * page + 100;
    const auto expected = identifyingFrameBetween (inPage4, inPage4 + 1, 0.0f);
    PadStream::PageLease lease (stream);
    std::array<float, 2> frame {};
    // The lease may find page 4 or find the slot already marked empty; only a delivered frame is
    // checked, and it must be page 4's.
    if (lease.readFrame (inPage4, 0.0f, frame.data()))
    {
        EXPECT_EQ (frame, expected);
    }

    pause.release();
    // Pages 4 and 5 gave up their slots to 8 and 9, so the slot page 4 was in now holds another
    // page.
    ASSERT_TRUE (eventually ([&] { return Probe::cachedPages (stream) == std::vector<juce::int64> { 6, 8, 9 }; }));

    // The lease is still alive; if it reads the frame at all, it must still be page 4's own.
    if (lease.readFrame (inPage4, 0.0f, frame.data()))
    {
        EXPECT_EQ (frame, expected) << "the held page was refilled under the lease";
    }
}
#endif
