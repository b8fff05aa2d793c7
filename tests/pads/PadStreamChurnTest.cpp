#include "pads/engine/PadStream.h"
#include "tests/pads/SyntheticReader.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <random>

// Built for the sanitizer runs: only there does a slot overwritten while it
// is being read show up reliably, as a data race between the two threads.
TEST (PadStreamChurn, AudioThreadNeverSeesAPageBeingRefilled)
{
    // The reader refills slots as fast as it can while this thread keeps reading pages
    // it no longer wants, the very slots being taken over: any frame delivered from a
    // slot while it is overwritten would belong to the wrong page.
    constexpr juce::int64 frames = 64 * PadStream::pageFrames + 17;
    const testsupport::TemporaryAudioFolder folder;
    PadStream stream (folder.path ("synthetic"), std::make_unique<testsupport::SyntheticReader> (frames));

    std::mt19937 random (7);
    std::uniform_int_distribution<juce::int64> lag (0, PadStream::numPages * PadStream::pageFrames);
    juce::int64 announced = PadStream::maxHeadFrames;
    size_t delivered = 0;
    const auto start = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() - start < 1500)
    {
        announced = (announced + 997) % frames;
        stream.wantedPosition = announced;

        for (int i = 0; i < 64; ++i)
        {
            const auto position = (announced - lag (random) + frames) % frames;
            std::array<float, 2> frame {};

            if (stream.readFrame (position, 0.5f, frame.data()))
            {
                const auto expected = testsupport::identifyingFrameBetween (position, (position + 1) % frames, 0.5f);
                ASSERT_NEAR (frame[0], expected[0], 1.0e-6f) << "at " << position;
                ASSERT_NEAR (frame[1], expected[1], 1.0e-6f) << "at " << position;
                ++delivered;
            }
        }
    }

    EXPECT_GT (delivered, 10000u);
}

TEST (PadStreamChurn, ALeaseKeepsItsPageWhileTheReaderMovesOn)
{
    // As the render holds a page over a stretch, but for milliseconds: the reader is sent
    // far ahead right after the lease took its page, and takes over the other slots while
    // the lease reads the held page again and again. Every frame must still be delivered,
    // and be that page's; a page refilled under the lease shows here even without a sanitizer.
    constexpr juce::int64 frames = 64 * PadStream::pageFrames + 17;
    const testsupport::TemporaryAudioFolder folder;
    PadStream stream (folder.path ("synthetic"), std::make_unique<testsupport::SyntheticReader> (frames));

    std::mt19937 random (11);
    std::uniform_int_distribution<juce::int64> streamed (PadStream::maxHeadFrames, frames - 1);
    std::array<float, 2> frame {};
    int rounds = 0;
    const auto start = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() - start < 1500)
    {
        const auto held = streamed (random);
        stream.wantedPosition = held;

        while (! stream.readFrame (held, 0.5f, frame.data()))
            juce::Thread::sleep (1);

        PadStream::PageLease lease (stream);
        ASSERT_TRUE (lease.readFrame (held, 0.5f, frame.data()));

        stream.wantedPosition = (held + frames / 2) % frames;
        stream.notify();

        const auto first = held - held % PadStream::pageFrames;
        const auto end = juce::jmin (first + PadStream::pageFrames, frames);
        const auto roundStart = juce::Time::getMillisecondCounter();

        while (juce::Time::getMillisecondCounter() - roundStart < 4)
        {
            for (auto position = first; position < end; ++position)
            {
                ASSERT_TRUE (lease.readFrame (position, 0.5f, frame.data())) << "at " << position;

                const auto expected = testsupport::identifyingFrameBetween (position, (position + 1) % frames, 0.5f);
                ASSERT_NEAR (frame[0], expected[0], 1.0e-6f) << "at " << position;
                ASSERT_NEAR (frame[1], expected[1], 1.0e-6f) << "at " << position;
            }
        }

        ++rounds;
    }

    EXPECT_GT (rounds, 20);
}

TEST (PadStreamChurn, AnExportWaitsForEveryFrame)
{
    // As a render faster than real time reads: nothing announced ahead, every page
    // asked for only when a frame of it is missing, and waited for.
    constexpr juce::int64 frames = 24 * PadStream::pageFrames + 5;
    const testsupport::TemporaryAudioFolder folder;
    PadStream stream (folder.path ("synthetic"), std::make_unique<testsupport::SyntheticReader> (frames));

    for (auto position = PadStream::maxHeadFrames - 3; position < frames - 1; position += 997)
    {
        std::array<float, 2> frame {};
        ASSERT_TRUE (stream.waitForFrame (position, 0.5f, frame.data(), testsupport::stuckAfterMs)) << "at " << position;

        const auto expected = testsupport::identifyingFrameBetween (position, position + 1, 0.5f);
        ASSERT_NEAR (frame[0], expected[0], 1.0e-6f) << "at " << position;
        ASSERT_NEAR (frame[1], expected[1], 1.0e-6f) << "at " << position;
    }
}
