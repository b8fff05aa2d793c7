// input::whyNotReadableFile and whyNotReadableFolder: what opening the path says, in words.
#include "InputChecks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace input
{
namespace
{
// The system's own answer, for a path opened as a file or as a folder (expectFolder).
juce::String whyNotReadable (const juce::File& path, bool expectFolder)
{
    const auto* name = path.getFullPathName().toRawUTF8();
    // Non-blocking: a FIFO opens at once, whoever writes to it.
    const auto descriptor = ::open (name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (expectFolder ? O_DIRECTORY : 0));
    if (descriptor < 0)
    {
        const auto error = errno;
        struct stat node {};
        if (error == ENOENT && ::lstat (name, &node) == 0 && S_ISLNK (node.st_mode))
            return "is a link to nothing";
        if (error == ENOENT)
            return "does not exist";
        if (error == ELOOP)
            return "is a loop of symbolic links";
        if (error == EACCES)
            return "cannot be read: permission denied";
        if (error == ENOTDIR && expectFolder && ::stat (name, &node) == 0)
            return "is a file, not a folder";
        return "cannot be read: " + juce::String (std::strerror (error));
    }
    struct stat node {};
    const auto isFolder = ::fstat (descriptor, &node) == 0 && S_ISDIR (node.st_mode);
    ::close (descriptor);
    if (isFolder && ! expectFolder)
        return "is a folder, not a file";
    return {};
}
} // namespace

juce::String whyNotReadableFile (const juce::File& file)
{
    return whyNotReadable (file, false);
}

juce::String whyNotReadableFolder (const juce::File& folder)
{
    return whyNotReadable (folder, true);
}
} // namespace input
