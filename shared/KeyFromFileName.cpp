// The key a pad file's name gives, and the placing of many files by their names.
#include "KeyFromFileName.h"

#include "KeyNames.h"

#include <algorithm>
#include <cstring>

namespace drovane
{
namespace
{
// Pitch classes of the natural notes, from "a" to "g".
constexpr std::array<int, 7> naturalKeys { 9, 11, 0, 2, 4, 5, 7 };

// The ways an accidental is written after a letter, in lower case ("♯" is read as "#").
// Those spelled out may also follow the letter as a word of their own ("C sharp", "E ♭");
// the letters "s" and "b" may not: "A b" may as well be A and B.
struct Accidental
{
    const char* text;   // UTF-8
    int shift;
    bool spelled;
};

constexpr Accidental accidentals[] {
    { "#", 1, true }, { "sharp", 1, true }, { "s", 1, false },
    { "\u266D", -1, true }, { "flat", -1, true }, { "b", -1, false },
    { "\U0001D12A", 2, true }, { "\U0001D12B", -2, true },   // double sharp, double flat
};

constexpr const char* modes[] { "m", "min", "minor", "maj", "major" };

// What a chord symbol may add after its root ("Cm7", "Dmaj9", "Esus2", "Bbadd9", "C5",
// "Dm7b5", "Gdim"): a quality, then extensions in this order of trying, or a quality of
// its own. A bare number other than a chord's ("C3": a note's octave) is none.
constexpr const char* chordQualities[] { "maj", "min", "m", "dim", "aug" };
constexpr const char* wholeChordSuffixes[] { "dim", "aug", "sus" };
constexpr const char* chordExtensions[] { "maj7", "maj9", "maj11", "maj13", "add2", "add4", "add9", "add11", "add13",
                                          "sus2", "sus4", "69", "13", "11", "9", "7", "6", "5",
                                          "b5", "#5", "b9", "#9", "#11", "b13" };

// Title words that are also key words: "Dream A Little", "I Am Pad".
constexpr const char* titleWords[] { "a", "am" };

bool isAccidentalSign (juce::juce_wchar c)
{
    return c == '#' || c == 0x266D || c == 0x1D12A || c == 0x1D12B;
}

// The text with full-width letters, digits and signs as their plain forms and the sharp
// signs as "#". (The variation selectors pasted signs may bring along separate words.)
juce::String plainForm (const juce::String& text)
{
    juce::String plain;

    for (auto c : text)
    {
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0;
        else if (c == 0x266F || c == 0xFE5F)
            c = '#';

        plain += c;
    }

    return plain;
}

juce::StringArray wordsOf (const juce::String& stem)
{
    juce::StringArray words;
    juce::String word;

    for (auto c : stem)
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) || isAccidentalSign (c))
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

int wrapped (int key)
{
    return (key % numKeys + numKeys) % numKeys;
}

bool isMode (const juce::String& word)
{
    return std::any_of (std::begin (modes), std::end (modes), [&] (const char* mode) { return word == mode; });
}

std::optional<int> shiftOf (const juce::String& accidental, bool spelledOnly = false)
{
    if (accidental.isEmpty() && ! spelledOnly)
        return 0;

    for (const auto& a : accidentals)
        if ((a.spelled || ! spelledOnly) && accidental == juce::CharPointer_UTF8 (a.text))
            return a.shift;

    return std::nullopt;
}

bool isChordSuffix (juce::String text)
{
    if (std::any_of (std::begin (wholeChordSuffixes), std::end (wholeChordSuffixes), [&] (const char* whole) { return text == whole; }))
        return true;

    for (const auto* quality : chordQualities)
    {
        if (text.startsWith (quality))
        {
            text = text.substring ((int) std::strlen (quality));
            break;
        }
    }

    auto extensions = 0;
    for (auto found = true; found && text.isNotEmpty();)
    {
        found = false;
        for (const auto* extension : chordExtensions)
        {
            if (text.startsWith (extension))
            {
                text = text.substring ((int) std::strlen (extension));
                found = true;
                ++extensions;
                break;
            }
        }
    }

    return text.isEmpty() && extensions > 0;
}

std::optional<int> naturalKeyOf (juce::juce_wchar letter)
{
    if (letter < 'a' || letter > 'g')
        return std::nullopt;
    return naturalKeys[(size_t) (letter - 'a')];
}

// A word (lower case, plain form) read as a key, with or without a mode joined to it.
struct KeyReading
{
    int key;
    bool withMode;
};

std::optional<KeyReading> readKeyWord (const juce::String& word)
{
    const auto natural = naturalKeyOf (word[0]);
    if (! natural)
        return std::nullopt;

    const auto rest = word.substring (1);

    if (const auto shift = shiftOf (rest))
        return KeyReading { wrapped (*natural + *shift), false };

    // An accidental first: "Bb5" is B flat's power chord, not B with a flat fifth.
    for (const auto& a : accidentals)
    {
        const juce::String text (juce::CharPointer_UTF8 (a.text));
        const auto after = rest.substring (text.length());
        if (rest.startsWith (text) && (isMode (after) || isChordSuffix (after)))
            return KeyReading { wrapped (*natural + a.shift), true };
    }

    if (isMode (rest) || isChordSuffix (rest))
        return KeyReading { *natural, true };

    return std::nullopt;
}

// A key word of a name: the words it spans and whether a mode follows it.
struct KeyWord
{
    int key;
    int first, last;
    bool beforeMode;
};

std::vector<KeyWord> keyWordsIn (const juce::StringArray& words)
{
    std::vector<KeyWord> found;

    for (int i = 0; i < words.size(); ++i)
    {
        const auto reading = readKeyWord (words[i]);
        if (! reading)
            continue;

        KeyWord keyWord { reading->key, i, i, reading->withMode };

        if (! reading->withMode && words[i].length() == 1)
        {
            if (const auto shift = shiftOf (words[i + 1], true))
            {
                keyWord.key = wrapped (keyWord.key + *shift);
                keyWord.last = ++i;
            }
        }

        keyWord.beforeMode = keyWord.beforeMode || isMode (words[keyWord.last + 1]);
        found.push_back (keyWord);
    }

    return found;
}

void addOnce (std::vector<int>& keys, int key)
{
    if (std::find (keys.begin(), keys.end(), key) == keys.end())
        keys.push_back (key);
}
} // namespace

std::optional<int> keyFromToken (const juce::String& token)
{
    if (const auto reading = readKeyWord (plainForm (token).toLowerCase()); reading && ! reading->withMode)
        return reading->key;

    return std::nullopt;
}

KeyFromName keyFromFileName (const juce::String& fileName)
{
    const auto name = fileName.fromLastOccurrenceOf ("/", false, false);
    const auto stem = name.lastIndexOfChar ('.') > 0 ? name.upToLastOccurrenceOf (".", false, false) : name;
    const auto words = wordsOf (plainForm (stem).toLowerCase());
    const auto keyWords = keyWordsIn (words);

    const auto next = [&] (size_t i) { return i + 1 < keyWords.size() && keyWords[i + 1].first == keyWords[i].last + 1; };
    const auto alone = [&] (size_t i) { return ! next (i) && ! (i > 0 && next (i - 1)); };

    // "Dream A Little", "I Am Pad": a title word amid others, where a key word is rarely meant.
    const auto isTitleWord = [&] (size_t i)
    {
        const auto& word = keyWords[i];
        return alone (i) && word.first == word.last && word.first > 0 && word.last < words.size() - 1 && ! isMode (words[word.last + 1])
            && std::any_of (std::begin (titleWords), std::end (titleWords), [&] (const char* title) { return words[word.first] == title; });
    };

    KeyFromName result;
    std::vector<int> standingOut;   // the keys of words alone at the end or before a mode
    auto onlyTitleWords = true;

    for (size_t i = 0; i < keyWords.size(); ++i)
    {
        const auto& word = keyWords[i];
        addOnce (result.candidates, word.key);

        // "A b": A flat as well as A and B.
        if (next (i) && word.first == word.last && words[word.first].length() == 1 && words[keyWords[i + 1].first] == "b")
            addOnce (result.candidates, wrapped (word.key - 1));

        if (alone (i) && (word.last == words.size() - 1 || word.beforeMode))
            addOnce (standingOut, word.key);

        onlyTitleWords = onlyTitleWords && isTitleWord (i);
    }

    if (result.candidates.size() == 1)
    {
        result.key = result.candidates.front();
        result.weak = onlyTitleWords;
    }
    else if (standingOut.size() == 1)
        result.key = standingOut.front();
    else if (! result.candidates.empty())
        result.reason = NotPlaced::twoKeys;

    return result;
}

bool isHiddenFile (const juce::File& file)
{
    return file.getFileName().startsWithChar ('.');
}

PlacedFiles placeFilesByName (const juce::Array<juce::File>& files)
{
    struct Claim
    {
        int file;   // index into files
        bool weak;
    };

    PlacedFiles result;
    std::array<std::vector<Claim>, numKeys> claims;
    std::vector<std::optional<PlacedFiles::Refused>> outcome ((size_t) files.size());

    for (int i = 0; i < files.size(); ++i)
    {
        if (isHiddenFile (files[i]))
            continue;

        auto named = keyFromFileName (files[i].getFileName());

        if (named.key)
            claims[(size_t) *named.key].push_back ({ i, named.weak });
        else
            outcome[(size_t) i] = PlacedFiles::Refused { files[i], named.reason, -1, std::move (named.candidates) };
    }

    for (int key = 0; key < numKeys; ++key)
    {
        const auto& claimants = claims[(size_t) key];
        const auto strong = std::count_if (claimants.begin(), claimants.end(), [] (const Claim& claim) { return ! claim.weak; });

        // One strong name takes the key over weak ones; a weak name takes it only alone.
        for (const auto& claim : claimants)
        {
            if ((strong == 1 && ! claim.weak) || claimants.size() == 1)
            {
                result.byKey[(size_t) key] = files[claim.file];
                result.weakByKey[(size_t) key] = claim.weak;
                result.placedKeys.push_back (key);
            }
            else
            {
                outcome[(size_t) claim.file] = PlacedFiles::Refused { files[claim.file], NotPlaced::sharedKey, key, {}, claim.weak };
            }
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
        case NotPlaced::noKey:       return "no key in its name";
        case NotPlaced::twoKeys:     return "more than one key in its name";
        case NotPlaced::sharedKey:   return "another file names the same key";
        case NotPlaced::unsupported: return "not a format Velloran reads";
        case NotPlaced::notAFile:    return "not a regular file";
    }

    return {};
}

juce::String describe (const PlacedFiles::Refused& refused)
{
    juce::StringArray keys;

    if (refused.reason == NotPlaced::sharedKey)
        keys.add (keyNames[(size_t) refused.key]);
    else if (refused.reason == NotPlaced::twoKeys)
        for (const auto key : refused.candidates)
            keys.add (keyNames[(size_t) key]);

    return describe (refused.reason) + (keys.isEmpty() ? "" : " (" + keys.joinIntoString (", ") + ")");
}
} // namespace drovane
