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

/** Runs command (the program's path, then its arguments) in a child process and waits
    for it. prepare runs in the child just before the program starts: redirections,
    limits, another user. */
inline ChildExit runChild (std::vector<std::string> command, const std::function<void()>& prepare = {})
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
    ChildExit result;
    wait4 (child, &result.status, 0, &result.usage);
    return result;
}
} // namespace testsupport
