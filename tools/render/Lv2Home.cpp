// Lv2Home and LilvDuplicateWarnings: the tool's LV2 host loading exactly the bundle given.
#include "Lv2Home.h"
#include "Leftovers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
// A home's folder, its .lv2 and the link in it, each registered as a leftover; removed
// when the tool ends. One per bundle: a process that loads a bundle again and again (a
// host's unload cycles) reuses it.
struct MadeHome
{
    juce::File bundle, folder;
    std::array<int, 3> leftoverSlots { -1, -1, -1 };
};

struct MadeHomes : std::vector<MadeHome>
{
    ~MadeHomes()
    {
        for (const auto& home : *this)
        {
            home.folder.deleteRecursively (false);
            for (const auto slot : home.leftoverSlots)
                leftovers::forget (slot);
        }
    }
};

MadeHomes& madeHomes()
{
    static MadeHomes homes;
    return homes;
}

// "file:///usr/lib/lv2/Velloran.lv2/" as a path.
juce::File fileOfUri (const juce::String& uri)
{
    return juce::URL (uri.trim()).getLocalFile();
}
} // namespace

Lv2Home::Lv2Home (const juce::File& bundle)
{
    auto& homes = madeHomes();
    const auto made = std::find_if (homes.begin(), homes.end(), [&] (const MadeHome& home) { return home.bundle == bundle; });
    folder = made != homes.end() ? made->folder : makeHome (bundle);
    if (folder == juce::File())
        return;

    if (const auto* home = std::getenv ("HOME"))
        savedHome = home;
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

juce::File Lv2Home::makeHome (const juce::File& bundle)
{
    // Made at once under a name of its own: processes started side by side must not
    // share one, or the first to end takes the other's bundle link away.
    auto name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("drovane-render-lv2-home.XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (name.data()) == nullptr)
        return {};

    auto& made = madeHomes().emplace_back();
    made.folder = juce::File (juce::String (name));
    made.leftoverSlots[0] = leftovers::add (made.folder);
    const auto lv2 = made.folder.getChildFile (".lv2");
    if (! lv2.createDirectory())
        return {};
    made.leftoverSlots[1] = leftovers::add (lv2);
    const auto link = lv2.getChildFile (bundle.getFileName());
    if (! bundle.createSymbolicLink (link, false))
        return {};
    made.leftoverSlots[2] = leftovers::add (link);
    made.bundle = bundle;
    return made.folder;
}

Lv2Home::~Lv2Home()
{
    if (savedHome.has_value())
        setenv ("HOME", savedHome->c_str(), 1);
    else if (folder != juce::File())
        unsetenv ("HOME");
}

bool Lv2Home::holds (const juce::File& bundlePath) const
{
    return folder != juce::File() && bundlePath.isAChildOf (folder);
}

LilvDuplicateWarnings::LilvDuplicateWarnings()
{
    captured = memfd_create ("lilv-warnings", MFD_CLOEXEC);
    if (captured < 0)
        return;
    std::fflush (stderr);
    savedError = dup (STDERR_FILENO);
    if (savedError < 0 || dup2 (captured, STDERR_FILENO) < 0)
    {
        close (captured);
        captured = -1;
    }
}

LilvDuplicateWarnings::~LilvDuplicateWarnings()
{
    if (captured >= 0)
    {
        std::fflush (stderr);
        dup2 (savedError, STDERR_FILENO);
        close (captured);
    }
    if (savedError >= 0)
        close (savedError);
}

juce::StringArray LilvDuplicateWarnings::finish (const Lv2Home& home)
{
    if (captured < 0)
        return {};
    std::fflush (stderr);
    dup2 (savedError, STDERR_FILENO);

    juce::MemoryOutputStream said;
    std::array<char, 4096> buffer;
    lseek (captured, 0, SEEK_SET);
    for (ssize_t got; (got = read (captured, buffer.data(), buffer.size())) > 0;)
        said.write (buffer.data(), (size_t) got);
    close (captured);
    captured = -1;

    // lilv_world_add_plugin(): warning: Duplicate plugin <URI>
    // lilv_world_add_plugin(): warning: ... found in file:///first/
    // lilv_world_add_plugin(): warning: ... and      file:///second/ (ignored)
    juce::StringArray otherCopies, passedOn;
    const auto lines = juce::StringArray::fromLines (said.toString());
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].contains ("warning: Duplicate plugin <"))
        {
            passedOn.add (lines[i]);
            continue;
        }
        const auto used = lines[i + 1].fromFirstOccurrenceOf ("... found in ", false, false);
        const auto ignored = lines[i + 2].fromFirstOccurrenceOf ("... and ", false, false).upToLastOccurrenceOf (" (ignored)", false, false);
        if (home.holds (fileOfUri (used)) && ignored.isNotEmpty())
            otherCopies.addIfNotAlreadyThere (fileOfUri (ignored).getFullPathName());
        i += 2;
    }
    passedOn.removeEmptyStrings (false);
    for (const auto& line : passedOn)
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
    return otherCopies;
}
