/*
 * On Linux and BSD, turns SIGINT, SIGTERM and SIGHUP into a call of the stored quit function on
 * the message thread. The handler only writes a byte into a process-wide pipe, and a descriptor
 * callback on JUCE's event loop drains the pipe and calls quit. The pipe is made by the first
 * instance and reused by later ones. Elsewhere the constructor just keeps the function.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
// A signal handler may only write to a pipe; the message thread reads it. The pipe stays
// open until the process ends, so a late signal never writes into a descriptor the
// process has since reused.
int signalPipe[2] { -1, -1 };

void signalReceived (int)
{
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> quitToCall)
    : quit (std::move (quitToCall))
{
    // O_NONBLOCK lets the drain loop below stop once the pipe is empty instead of blocking the
    // message thread. If pipe2 fails, no callback is registered and no signal is caught.
    if (signalPipe[0] < 0 && ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [this] (int fd)
    {
        char byte;
        // Several signals that arrive before the callback runs leave several bytes, and all of
        // them are drained for a single quit call.
        while (::read (fd, &byte, 1) > 0) {}
        quit();
    });

    catchSignalsNotIgnored ({ SIGINT, SIGTERM, SIGHUP }, signalReceived);
}

QuitSignals::~QuitSignals()
{
    if (signalPipe[0] >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
}

void catchSignalsNotIgnored (const std::vector<int>& signals, void (*handler) (int), bool keepOtherHandlers)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : signals)
    {
        struct sigaction previous {};
        if (::sigaction (signalNumber, nullptr, &previous) != 0)
            continue;
        // A handler installed through sa_sigaction has SA_SIGINFO set, so it counts as some other
        // handler rather than as default or ignored.
        const auto isDefault = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
        const auto isIgnored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
        if (isDefault || (! isIgnored && ! keepOtherHandlers))
            ::sigaction (signalNumber, &action, nullptr);
    }
}

#else

QuitSignals::QuitSignals (std::function<void()> quitToCall) : quit (std::move (quitToCall)) {}
QuitSignals::~QuitSignals() = default;
void catchSignalsNotIgnored (const std::vector<int>&, void (*) (int), bool) {}

#endif
