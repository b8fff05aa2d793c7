#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

// The key a pad file's name gives, one rule for Velloran's window and the render tool.
namespace drovane
{
/** The key a single word names: a letter A to G in either case, alone or with a sharp or
    flat written "#", "s", "sharp", "b" or "flat" ("C", "f#", "Fs", "Bb", "Eflat").
    Nothing else: "Major", "minor", "pad", "C3" or "Am" name no key.
*/
std::optional<int> keyFromToken (const juce::String& token);

/** Why a file was not placed on a key. */
enum class NotPlaced
{
    noKey,       // its name holds no key word
    twoKeys,     // its name holds more than one
    sharedKey    // another file names the same key, so neither is placed
};

/** What a file name says: its key, or why it gives none. */
struct KeyFromName
{
    std::optional<int> key;
    NotPlaced reason = NotPlaced::noKey;   // when there is no key
};

/** The key a file name gives when its stem (the name without its extension) holds exactly
    one key word. Words are split at anything but letters, digits and "#", and a letter
    followed by the word "sharp" or "flat" counts as one key ("Pad C sharp.wav").
    Lower case counts as well, so "a minor pad.mp3" is A; a name like "A pad in D.wav"
    holds two keys and places nothing.
*/
KeyFromName keyFromFileName (const juce::String& fileName);

/** Files placed on the twelve keys by their names. */
struct PlacedFiles
{
    struct Refused
    {
        juce::File file;
        NotPlaced reason;
        int key = -1;   // the key it shares, for sharedKey
    };

    std::array<juce::File, 12> byKey;   // a default File where no file was placed
    std::vector<int> placedKeys;        // the keys that received a file, ascending
    std::vector<Refused> refused;       // in the order the files were given
};

/** Places each file on the key its name gives. Two or more files naming one key are all
    refused: which one was meant cannot be told. */
PlacedFiles placeFilesByName (const juce::Array<juce::File>& files);

/** A short reason for the user, such as "no key in its name". */
juce::String describe (NotPlaced reason);
} // namespace drovane
