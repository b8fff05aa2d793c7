#include "pads/engine/KeyFill.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Keys with a file, as their names: "C G" has files for C and G only.
std::array<bool, drovane::numKeys> filesAt (const std::string& keys)
{
    std::array<bool, drovane::numKeys> hasFile {};
    std::istringstream words (keys);

    for (std::string word; words >> word;)
        for (size_t key = 0; key < hasFile.size(); ++key)
            if (word == drovane::keyNames[key])
                hasFile[key] = true;

    return hasFile;
}

// Each key's source as "<source><interval>", "file" for a key with its own, "-" for none.
std::string describe (const keyfill::Sources& sources, const std::array<bool, drovane::numKeys>& hasFile)
{
    std::string text;

    for (size_t key = 0; key < sources.size(); ++key)
    {
        if (! text.empty())
            text += ' ';

        if (hasFile[key])
            text += "file";
        else if (const auto& source = sources[key])
            text += std::string (drovane::keyNames[(size_t) source->key]) + (source->semitones > 0 ? "+" : "")
                  + std::to_string (source->semitones);
        else
            text += "-";
    }

    return text;
}
} // namespace

TEST (KeyFill, EachKeyPlaysTheNearestFileAndTiesGoToTheFileAbove)
{
    struct Case
    {
        const char* files;
        const char* expected;   // C C# D Eb E F F# G Ab A Bb B
    };

    const Case cases[] = {
        // D and C# from C, F# and A from G; Bb is nearer to the C above than to G.
        { "C G", "file C+1 C+2 C+3 G-3 G-2 G-1 file G+1 G+2 C-2 C-1" },
        // Ties: E lies two semitones from D and from F#, Bb four from F# and from D across
        // the octave; each plays the file above it, down.
        { "D F#", "D-2 D-1 file D+1 F#-2 F#-1 file F#+1 F#+2 F#+3 D-4 D-3" },
        // The only file fills every key; the tritone, six semitones both ways, is played down.
        { "C", "file C+1 C+2 C+3 C+4 C+5 C-6 C-5 C-4 C-3 C-2 C-1" },
        // Wrap-around: C ties between the D above and the Bb below it, B plays Bb up.
        { "D Bb", "D-2 D-1 file D+1 D+2 D+3 Bb-4 Bb-3 Bb-2 Bb-1 file Bb+1" },
        { "B", "B+1 B+2 B+3 B+4 B+5 B-6 B-5 B-4 B-3 B-2 B-1 file" },
        { "C C# D Eb E F F# G Ab A Bb B", "file file file file file file file file file file file file" },
        { "", "- - - - - - - - - - - -" },
    };

    for (const auto& c : cases)
    {
        const auto hasFile = filesAt (c.files);
        EXPECT_EQ (describe (keyfill::chooseSources (hasFile), hasFile), c.expected) << "files: " << c.files;
    }
}
