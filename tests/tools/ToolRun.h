#pragma once

#include "tests/support/ChildProcess.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

// drovane-render run as a user runs it, in a child process, for the tests that watch
// what it says, what it writes and how it ends.
namespace toolrun
{
inline constexpr uid_t nobody = 65534;

struct ToolRun
{
    int status = -1;     // as waitpid gives it
    int exitCode = -1;   // -1 unless the tool exited by itself
    juce::String out, err;
};

struct RunAs
{
    bool unprivileged = false;           // as a user who owns nothing here (root drops to nobody)
    rlim_t largestFile = RLIM_INFINITY;  // a disk that fills up
    bool ignoringHangUp = false;         // started as nohup starts it
    std::vector<std::pair<std::string, std::string>> environment {};   // set on top of the test's
    std::vector<std::string> wrapper {};   // a command that runs the tool: its arguments follow
    std::string workingFolder {};          // empty: the test's
};

// Whether nobody can run the program at path (a clone in a folder of mode 0700 keeps
// everyone else out).
inline bool nobodyCanRun (const char* path)
{
    return testsupport::runChild ({ "/bin/true" }, [path]
    {
        if (setgid (nobody) != 0 || setuid (nobody) != 0 || access (path, X_OK) != 0)
            _exit (1);
    }).status == 0;
}

// The tool where a run as nobody can start it: the build's own, or else a copy in a
// folder of the system's temporary one, made once and removed when the tests end.
inline std::string toolFor (const RunAs& as)
{
    if (! as.unprivileged || geteuid() != 0)
        return DROVANE_RENDER;
    struct Copy
    {
        juce::File folder;
        std::string path = DROVANE_RENDER;

        Copy()
        {
            if (nobodyCanRun (DROVANE_RENDER))
                return;
            folder = juce::File ("/tmp").getNonexistentChildFile ("drovane-render-for-nobody", "");
            const auto tool = folder.getChildFile ("drovane-render");
            if (folder.createDirectory() && juce::File (DROVANE_RENDER).copyFileTo (tool))
            {
                ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
                ::chmod (tool.getFullPathName().toRawUTF8(), 0755);
                path = tool.getFullPathName().toStdString();
            }
        }

        ~Copy() { folder.deleteRecursively(); }
    };
    static const Copy copy;
    return copy.path;
}

inline juce::File outFileIn (const juce::File& scratch) { return scratch.getChildFile ("run.out"); }
inline juce::File errFileIn (const juce::File& scratch) { return scratch.getChildFile ("run.err"); }

// Starts drovane-render with arguments; stdout and stderr go to files beside it.
inline pid_t startTool (const juce::File& scratch, const juce::StringArray& arguments, RunAs as = {})
{
    const auto outFile = outFileIn (scratch), errFile = errFileIn (scratch);
    auto command = as.wrapper;
    command.push_back (toolFor (as));
    for (const auto& argument : arguments)
        command.push_back (argument.toStdString());

    return testsupport::startChild (command, [&]
    {
        const auto out = ::open (outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const auto err = ::open (errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2 (out, 1);
        dup2 (err, 2);
        unsetenv ("DISPLAY");
        if (! as.workingFolder.empty() && chdir (as.workingFolder.c_str()) != 0)
            _exit (125);
        for (const auto& [name, value] : as.environment)
            setenv (name.c_str(), value.c_str(), 1);
        // Every signal as a terminal leaves it, whatever the test runner was started with
        // (a shell's background job ignores Ctrl-C), and no core files in the test folder.
        for (auto signalNumber = 1; signalNumber < NSIG; ++signalNumber)
            std::signal (signalNumber, SIG_DFL);
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        if (as.ignoringHangUp)
            std::signal (SIGHUP, SIG_IGN);
        const rlimit noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);
        if (as.largestFile != RLIM_INFINITY)
        {
            const rlimit limit { as.largestFile, as.largestFile };
            setrlimit (RLIMIT_FSIZE, &limit);
            std::signal (SIGXFSZ, SIG_IGN);   // a write past the limit fails as on a full disk
        }
        if (as.unprivileged && geteuid() == 0 && (setgid (nobody) != 0 || setuid (nobody) != 0))
            _exit (125);
    });
}

// Waits for a tool startTool started, and collects what it said.
inline ToolRun waitForTool (const juce::File& scratch, pid_t tool)
{
    ToolRun run;
    run.status = testsupport::waitForChild (tool).status;
    run.exitCode = WIFEXITED (run.status) ? WEXITSTATUS (run.status) : -1;
    run.out = outFileIn (scratch).loadFileAsString();
    run.err = errFileIn (scratch).loadFileAsString();
    outFileIn (scratch).deleteFile();
    errFileIn (scratch).deleteFile();
    return run;
}

// Whether a tool startTool started has ended; it is left for waitForTool to collect.
inline bool hasEnded (pid_t tool)
{
    siginfo_t ended {};
    return waitid (P_PID, (id_t) tool, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0;
}

// Waits until condition holds, or the tool has ended, or two minutes have passed; says
// whether the condition holds.
template <typename Condition>
bool waitWhileRunning (pid_t tool, Condition condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    while (! condition() && ! hasEnded (tool) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    return condition();
}

// Runs drovane-render with arguments and waits for it.
inline ToolRun runTool (const juce::File& scratch, const juce::StringArray& arguments, RunAs as = {})
{
    return waitForTool (scratch, startTool (scratch, arguments, as));
}
} // namespace toolrun
