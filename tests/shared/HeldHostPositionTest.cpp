// The host's position across blocks without one: held and moved on where the format's
// hosts send it on change only, absent elsewhere.
#include "shared/HeldHostPosition.h"
#include "tests/support/FakePlayHead.h"

#include <gtest/gtest.h>

namespace
{
using Format = juce::AudioProcessor::WrapperType;
constexpr double rate = 48000.0;
constexpr int block = 480;   // a hundredth of a second

// The host plays at 90 bpm, 2 s and 3 quarter notes in, at sample 96000. Each test makes its own
// copy, so changes to hasPosition stay in that test.
testsupport::FakePlayHead playingHost()
{
    testsupport::FakePlayHead host;
    host.info.setBpm (90.0);
    host.info.setTimeInSeconds (2.0);
    host.info.setPpqPosition (3.0);
    host.play (96000);
    return host;
}
} // namespace

TEST (HeldHostPosition, AnLv2HostsLastPositionMovesOnByTheSamplesPlayedUntilItSendsAnother)
{
    auto host = playingHost();
    drovane::HeldHostPosition position (Format::wrapperType_LV2);

    // This first block brings a position from the host, so the LV2 instance has one to hold.
    ASSERT_TRUE (position.next (&host, block, rate).hasValue());

    host.hasPosition = false;
    // Two blocks without a position move the held one on by 2 * 480 samples, which is 0.02 s.
    // Seconds become 2.02, ppq grows by 0.02 * 90 / 60 = 0.03 to 3.03, and the tempo stays 90.
    position.next (&host, block, rate);
    const auto third = position.next (&host, block, rate);

    ASSERT_TRUE (third.hasValue());
    EXPECT_TRUE (third->getIsPlaying());
    EXPECT_EQ (*third->getTimeInSamples(), 96000 + 2 * block);
    EXPECT_DOUBLE_EQ (*third->getTimeInSeconds(), 2.02);
    EXPECT_DOUBLE_EQ (*third->getPpqPosition(), 3.0 + 0.02 * 90.0 / 60.0);
    EXPECT_DOUBLE_EQ (*third->getBpm(), 90.0);

    // A new position replaces the held one; a stopped one stays where it is.
    host.hasPosition = true;
    // The host now reports stopped at sample 500. The block after it, without a position, must
    // show 500 unchanged, because a stopped position is not moved on.
    host.stop();
    host.info.setTimeInSamples (std::int64_t { 500 });
    position.next (&host, block, rate);
    host.hasPosition = false;
    const auto stopped = position.next (&host, block, rate);

    ASSERT_TRUE (stopped.hasValue());
    EXPECT_FALSE (stopped->getIsPlaying());
    EXPECT_EQ (*stopped->getTimeInSamples(), 500);
}

TEST (HeldHostPosition, ElsewhereABlockWithoutAPositionHasNone)
{
    // Under these formats a block without a position gets none, even right after a block that had
    // one.
    for (const auto format : { Format::wrapperType_VST3, Format::wrapperType_Standalone, Format::wrapperType_Undefined })
    {
        auto host = playingHost();
        drovane::HeldHostPosition position (format);

        EXPECT_TRUE (position.next (&host, block, rate).hasValue());
        host.hasPosition = false;
        EXPECT_FALSE (position.next (&host, block, rate).hasValue()) << juce::AudioProcessor::getWrapperTypeDescription (format);
    }

    // A fresh LV2 instance has nothing held yet.
    drovane::HeldHostPosition lv2 (Format::wrapperType_LV2);
    EXPECT_FALSE (lv2.next (nullptr, block, rate).hasValue()) << "a host without a transport never sent one";
}
