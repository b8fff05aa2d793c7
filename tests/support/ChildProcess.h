#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A program run as a child of a test or benchmark, as a user would run it.
namespace testsupport
{
struct ChildExit
{
    int status = 0;      // as waitpid gives it
    rusage usage {};     // the child's own, peak memory included
};

/** Starts command (the program's path, then its arguments) in a child process and
    returns its process id. prepare runs in the child just before the program starts:
    redirections, limits, another user. */
inline pid_t startChild (std::vector<std::string> command, const std::function<void()>& prepare = {})
{
    const auto child = fork();
    if (child == 0)
    {
        if (prepare)
            prepare();
        std::vector<char*> argv;
        for (auto& word : command)
            argv.push_back (word.data());
        argv.push_back (nullptr);
        execv (argv[0], argv.data());
        _exit (126);
    }
    return child;
}

/** Waits for a child that startChild started to end. */
inline ChildExit waitForChild (pid_t child)
{
    ChildExit result;
    wait4 (child, &result.status, 0, &result.usage);
    return result;
}

/** Runs command in a child process, as startChild does, and waits for it. */
inline ChildExit runChild (std::vector<std::string> command, const std::function<void()>& prepare = {})
{
    return waitForChild (startChild (std::move (command), prepare));
}
} // namespace testsupport
