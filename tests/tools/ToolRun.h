#pragma once

#include "tests/support/ChildProcess.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>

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
    std::string program = DROVANE_RENDER;  // a copy of the tool elsewhere
};

// Whether the unprivileged user can run the program at path: a build inside a private
// folder (what mktemp -d makes, mode 0700) is out of its reach.
inline bool nobodyCanRun (const juce::String& path)
{
    const auto child = fork();
    if (child == 0)
        _exit (setgid (nobody) == 0 && setuid (nobody) == 0 && access (path.toRawUTF8(), X_OK) == 0 ? 0 : 1);
    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

inline juce::File outFileIn (const juce::File& scratch) { return scratch.getChildFile ("run.out"); }
inline juce::File errFileIn (const juce::File& scratch) { return scratch.getChildFile ("run.err"); }

// Starts drovane-render with arguments; stdout and stderr go to files beside it.
inline pid_t startTool (const juce::File& scratch, const juce::StringArray& arguments, RunAs as = {})
{
    const auto outFile = outFileIn (scratch), errFile = errFileIn (scratch);
    std::vector<std::string> command { as.program };
    for (const auto& argument : arguments)
        command.push_back (argument.toStdString());

    return testsupport::startChild (command, [&]
    {
        const auto out = ::open (outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const auto err = ::open (errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2 (out, 1);
        dup2 (err, 2);
        unsetenv ("DISPLAY");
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

// Runs drovane-render with arguments and waits for it.
inline ToolRun runTool (const juce::File& scratch, const juce::StringArray& arguments, RunAs as = {})
{
    return waitForTool (scratch, startTool (scratch, arguments, as));
}
} // namespace toolrun
