#include "shared/QuitSignals.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Each case runs in a child process of its own: the second signal ends it.
class QuitSignalsTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

// The first signal asks the app to quit, on the message thread, and the process goes
// on (the app saves its state); the second ends the process as if nothing caught it,
// so a quit that hangs still ends from the terminal.
TEST_P (QuitSignalsTest, FirstAsksToQuitSecondEndsTheProcess)
{
    const auto signal = GetParam();
    EXPECT_EXIT (
        {
            bool asked = false;
            const QuitSignals signals ([&asked] { asked = true; });
            std::raise (signal);
            for (int i = 0; i < 1000 && ! asked; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            std::fprintf (stderr, asked ? "quit asked\n" : "no quit asked\n");
            std::raise (signal);
            std::exit (0);
        },
        testing::KilledBySignal (signal), "^quit asked\n$");
}

std::string signalName (const testing::TestParamInfo<int>& info)
{
    return sigabbrev_np (info.param);
}

INSTANTIATE_TEST_SUITE_P (CtrlCTerminationAndHangUp, QuitSignalsTest, testing::Values (SIGINT, SIGTERM, SIGHUP), signalName);

// An app started under nohup goes on through hang-ups: SIGHUP stays ignored.
TEST (QuitSignalsUnderNohup, HangUpsAreIgnored)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            std::signal (SIGHUP, SIG_IGN);
            const QuitSignals signals ([] {});
            std::raise (SIGHUP);
            std::raise (SIGHUP);
            std::exit (0);
        },
        testing::ExitedWithCode (0), "");
}
} // namespace
#endif
