// The key a pad file's name gives, and the placing of many files by their names.
#include "KeyFromFileName.h"

#include "KeyNames.h"

namespace drovane
{
namespace
{
// Pitch classes of the natural notes, from "a" to "g".
constexpr std::array<int, 7> naturalKeys { 9, 11, 0, 2, 4, 5, 7 };

std::optional<int> shiftOf (const juce::String& accidental)
{
    if (accidental.isEmpty())
        return 0;
    if (accidental == "#" || accidental == "s" || accidental == "sharp")
        return 1;
    if (accidental == "b" || accidental == "flat")
        return -1;
    return std::nullopt;
}

juce::StringArray wordsOf (const juce::String& stem)
{
    juce::StringArray words;
    juce::String word;

    for (auto c : stem)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '#')
        {
            word += c;
        }
        else if (word.isNotEmpty())
        {
            words.add (word);
            word.clear();
        }
    }

    if (word.isNotEmpty())
        words.add (word);

    return words;
}
} // namespace

std::optional<int> keyFromToken (const juce::String& token)
{
    const auto lower = token.toLowerCase();
    const auto letter = lower[0];

    if (letter < 'a' || letter > 'g')
        return std::nullopt;

    if (const auto shift = shiftOf (lower.substring (1)))
        return (naturalKeys[(size_t) (letter - 'a')] + *shift + numKeys) % numKeys;

    return std::nullopt;
}

KeyFromName keyFromFileName (const juce::String& fileName)
{
    const auto name = fileName.fromLastOccurrenceOf ("/", false, false);
    const auto stem = name.lastIndexOfChar ('.') > 0 ? name.upToLastOccurrenceOf (".", false, false) : name;
    const auto words = wordsOf (stem);

    std::optional<int> found;
    auto count = 0;

    for (int i = 0; i < words.size(); ++i)
    {
        auto key = keyFromToken (words[i]);

        // "C sharp", "E flat": the letter and its accidental written as two words.
        if (key && words[i].length() == 1 && i + 1 < words.size())
        {
            if (const auto joined = keyFromToken (words[i] + words[i + 1]); joined && words[i + 1].length() > 1)
            {
                key = joined;
                ++i;
            }
        }

        if (key)
        {
            found = key;
            ++count;
        }
    }

    if (count == 1)
        return { found, NotPlaced::noKey };

    return { std::nullopt, count == 0 ? NotPlaced::noKey : NotPlaced::twoKeys };
}

PlacedFiles placeFilesByName (const juce::Array<juce::File>& files)
{
    PlacedFiles result;
    std::array<std::vector<int>, numKeys> claims;   // indices into files, per key
    std::vector<std::optional<PlacedFiles::Refused>> outcome ((size_t) files.size());

    for (int i = 0; i < files.size(); ++i)
    {
        const auto named = keyFromFileName (files[i].getFileName());

        if (named.key)
            claims[(size_t) *named.key].push_back (i);
        else
            outcome[(size_t) i] = PlacedFiles::Refused { files[i], named.reason };
    }

    for (int key = 0; key < numKeys; ++key)
    {
        const auto& claimants = claims[(size_t) key];

        if (claimants.size() == 1)
        {
            result.byKey[(size_t) key] = files[claimants.front()];
            result.placedKeys.push_back (key);
        }
        else
        {
            for (const auto i : claimants)
                outcome[(size_t) i] = PlacedFiles::Refused { files[i], NotPlaced::sharedKey, key };
        }
    }

    for (const auto& refused : outcome)
        if (refused)
            result.refused.push_back (*refused);

    return result;
}

juce::String describe (NotPlaced reason)
{
    switch (reason)
    {
        case NotPlaced::noKey:     return "no key in its name";
        case NotPlaced::twoKeys:   return "more than one key in its name";
        case NotPlaced::sharedKey: return "another file names the same key";
    }

    return {};
}
} // namespace drovane
