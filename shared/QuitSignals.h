#pragma once

#include <functional>
#include <vector>

/** Ctrl-C, SIGTERM and SIGHUP (the terminal closed, the session ending) turned into a
    call on the message thread, so that an app quits as if its window were closed and
    saves what it would save then. Each signal is caught once: a second one ends the
    process the usual way, so a quit that hangs can still be ended from the terminal.
    A signal the app was started to ignore (nohup ignores SIGHUP) stays ignored.
    One at a time per process; elsewhere than on Linux the system asks apps to quit
    through JUCEApplication::systemRequestedQuit() and this does nothing. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> quit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> quit;
};

/** Catches each of signals once (the handler is reset on entry), but one the process was
    started to ignore (nohup ignores SIGHUP) stays ignored. With keepOtherHandlers a signal
    something else already catches (a sanitizer's crash report) stays with it too; without,
    the handler replaces it (JUCE's own for Ctrl-C in a standalone app). Does nothing
    elsewhere than on Linux. */
void catchSignalsNotIgnored (const std::vector<int>& signals, void (*handler) (int), bool keepOtherHandlers = false);
