// The leftovers a signal removes: their paths laid out before a signal can come for
// them, so that the handler only reads memory and calls unlink and rmdir.
#include "Leftovers.h"
#include "shared/QuitSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace leftovers
{
namespace
{
enum SlotState : int { slotFree, slotTaken, slotReady };

struct Leftover
{
    std::atomic<int> state { slotFree };
    char path[PATH_MAX] {};
};

// Two outputs at once (the pad bed and its mix) and the notes, each with a temporary
// file, and a private LV2 home of three entries per bundle: room to spare.
std::array<Leftover, 16> registered;
static_assert (std::atomic<int>::is_always_lock_free, "read in a signal handler");

void removeAndEnd (int signalNumber)
{
    const auto savedErrno = errno;
    for (auto& leftover : registered)
        if (leftover.state.load() == slotReady)
            ::unlink (leftover.path);
    // What is left are folders: a pass removes those emptied by the one before.
    for (size_t pass = 0; pass < registered.size(); ++pass)
    {
        auto removed = false;
        for (auto& leftover : registered)
            if (leftover.state.load() == slotReady && ::rmdir (leftover.path) == 0)
                removed = true;
        if (! removed)
            break;
    }
    errno = savedErrno;
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise (signalNumber);
}

std::vector<int> endingSignals()
{
    std::vector<int> signals { SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
                               SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                               SIGIO, SIGPWR, SIGSYS };
    for (auto realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime)
        signals.push_back (realTime);
    return signals;
}
} // namespace

void removeOnEndingSignals()
{
    // A crash report a sanitizer prints is worth more than the cleaning.
    catchSignalsNotIgnored (endingSignals(), removeAndEnd, true);
}

int add (const juce::File& path)
{
    const auto* text = path.getFullPathName().toRawUTF8();
    if (std::strlen (text) >= PATH_MAX)
        return -1;
    for (size_t slot = 0; slot < registered.size(); ++slot)
    {
        auto expected = (int) slotFree;
        if (registered[slot].state.compare_exchange_strong (expected, slotTaken))
        {
            std::strcpy (registered[slot].path, text);
            registered[slot].state.store (slotReady);
            return (int) slot;
        }
    }
    return -1;
}

void forget (int slot)
{
    if (slot >= 0)
        registered[(size_t) slot].state.store (slotFree);
}
} // namespace leftovers
