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
    int exitCode = -1;
    juce::String out, err;
};

struct RunAs
{
    bool unprivileged = false;           // as a user who owns nothing here (root drops to nobody)
    rlim_t largestFile = RLIM_INFINITY;  // a disk that fills up
};

// Runs drovane-render with arguments; stdout and stderr go to files beside it.
inline ToolRun runTool (const juce::File& scratch, const juce::StringArray& arguments, RunAs as = {})
{
    const auto outFile = scratch.getChildFile ("run.out"), errFile = scratch.getChildFile ("run.err");
    std::vector<std::string> command { DROVANE_RENDER };
    for (const auto& argument : arguments)
        command.push_back (argument.toStdString());

    const auto exit = testsupport::runChild (command, [&]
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
    ToolRun run;
    run.exitCode = WIFEXITED (exit.status) ? WEXITSTATUS (exit.status) : -1;
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return run;
}
} // namespace toolrun
