#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

// The key a pad file's name gives, one rule for Velloran's window and the render tool.
namespace drovane
{
/** The key a single word names: a letter A to G in either case, alone or with a sharp or
    flat written "#", "s", "sharp", "b" or "flat", or as the signs "♯" and "♭" ("C", "f#",
    "Fs", "Bb", "Eflat", "C♯"). Nothing else: "Major", "minor", "pad", "C3" or "Am" name
    no key.
*/
std::optional<int> keyFromToken (const juce::String& token);

/** Why a file was not placed on a key. */
enum class NotPlaced
{
    noKey,       // its name holds no key word
    twoKeys,     // its name holds key words for more than one key, and none of them stands out
    sharedKey,   // another file names the same key, so neither is placed
    unsupported, // an audio format Velloran does not read
    notAFile     // a pipe, device or socket: opening or reading it may never end
};

/** What a file name says: its key, or why it gives none. */
struct KeyFromName
{
    std::optional<int> key;
    NotPlaced reason = NotPlaced::noKey;   // when there is no key
    std::vector<int> candidates;           // every key its key words could mean, in the order they come;
                                           // two or more for twoKeys, where a listener may decide
    bool weak = false;                     // the key comes only from title words ("Dream A Little"):
                                           // a listener sure of another key overrules it
};

/** The key a file name gives. Its stem (the name without its extension) is split into
    words at anything but letters, digits and accidental signs; full-width characters
    count as their plain forms. A key word is a key as keyFromToken reads it, followed
    or not by a mode joined to it or as the next word ("Am", "C#m", "Ebmin", "C major",
    "A minor"); a letter followed by the word "sharp", "flat", "#", "♯" or "♭" is one key
    word ("Pad C sharp.wav"), but a letter followed by the letter "b" is not: "A b" may be
    A flat or A and B.

    A chord symbol is a key word giving its root ("Cm7", "Dmaj9", "F#m7", "Esus2",
    "Bbadd9", "C5", "Am(add9)"); a note with its octave ("C3") is not.

    A name whose key words all name one key gives it; weakly where they are only the
    words "A" or "Am" amid other words of a title ("Dream A Little", "I Am Pad"). Where they name several, the key
    word standing alone (no key word next to it) at the end of the stem or before a mode
    wins when it is the only one to do so: "ES_Warm Pad C.wav", "A Day in C.wav" and
    "E-Piano Pad G.wav" give C, C and G. Otherwise the name is twoKeys, with its candidates.
*/
KeyFromName keyFromFileName (const juce::String& fileName);

/** Files placed on the twelve keys by their names. */
struct PlacedFiles
{
    struct Refused
    {
        juce::File file;
        NotPlaced reason;
        int key = -1;                 // the key it shares, for sharedKey
        std::vector<int> candidates;  // the keys its name could mean, for twoKeys
        bool weakName = false;        // for sharedKey: its name gives the key only weakly, so a
                                      // listener may place it on another
    };

    std::array<juce::File, 12> byKey;   // a default File where no file was placed
    std::vector<int> placedKeys;        // the keys that received a file, ascending
    std::array<bool, 12> weakByKey {};  // where a key's file was placed by a weak name
    std::vector<Refused> refused;       // in the order the files were given
};

/** Whether a file is hidden by its name (a dot first), as the "._C.wav" copies macOS
    leaves beside each file in a pack unzipped elsewhere: never a pad file. */
bool isHiddenFile (const juce::File& file);

/** Places each file on the key its name gives, ignoring hidden files. Two or more files
    naming one key are all refused: which one was meant cannot be told. A weak name takes
    a key only where no other name does, and alone; otherwise it is refused as sharing it. */
PlacedFiles placeFilesByName (const juce::Array<juce::File>& files);

/** A short reason for the user, such as "no key in its name". */
juce::String describe (NotPlaced reason);

/** The reason a file was refused with the keys it concerns, such as "more than one key in
    its name (A, Ab, B)" or "another file names the same key (E)". */
juce::String describe (const PlacedFiles::Refused& refused);
} // namespace drovane
