#include "pads/engine/PadStream.h"
#include "tests/pads/SyntheticReader.h"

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
        ASSERT_TRUE (stream.waitForFrame (position, 0.5f, frame.data(), 1000)) << "at " << position;

        const auto expected = testsupport::identifyingFrameBetween (position, position + 1, 0.5f);
        ASSERT_NEAR (frame[0], expected[0], 1.0e-6f) << "at " << position;
        ASSERT_NEAR (frame[1], expected[1], 1.0e-6f) << "at " << position;
    }
}
