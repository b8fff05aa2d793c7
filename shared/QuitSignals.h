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

/** Catches each of signals that still does what it does by default, once: the handler
    is reset on entry. A signal the process was started to ignore (nohup ignores SIGHUP)
    stays ignored, and one something else already catches (a sanitizer's crash report)
    stays with it. Does nothing elsewhere than on Linux. */
void catchSignalsLeftAtTheirDefault (const std::vector<int>& signals, void (*handler) (int));
