// keyFromName and parseKeySequence: keys by name and the key sequence of a render.
#include "KeySequence.h"
#include "shared/KeyNames.h"

namespace
{
// Names the key table does not use, each with its key: the other spelling, and sharps
// written with "s" as in the plug-ins' parameter IDs ("pad_cs").
constexpr std::pair<const char*, int> otherNames[] {
    { "B#", 0 }, { "Db", 1 }, { "D#", 3 }, { "Fb", 4 }, { "E#", 5 }, { "Gb", 6 },
    { "G#", 8 }, { "A#", 10 }, { "Cb", 11 },
    { "Cs", 1 }, { "Ds", 3 }, { "Fs", 6 }, { "Gs", 8 }, { "As", 10 }
};
} // namespace

std::optional<int> keyFromName (const juce::String& name)
{
    const auto wanted = name.trim();
    for (int key = 0; key < drovane::numKeys; ++key)
        if (wanted.equalsIgnoreCase (drovane::keyNames[(size_t) key]))
            return key;
    for (const auto& [alias, key] : otherNames)
        if (wanted.equalsIgnoreCase (alias))
            return key;
    return std::nullopt;
}

std::optional<KeySequence> parseKeySequence (const juce::String& text, juce::String& error)
{
    KeySequence sequence;
    for (const auto& token : juce::StringArray::fromTokens (text, " ,", ""))
    {
        if (token.isEmpty())
            continue;

        const auto name = token.upToFirstOccurrenceOf ("@", false, false);
        const auto key = keyFromName (name);
        if (! key)
        {
            error = "unknown key \"" + name + "\" in \"" + token + "\" (keys are C, C#, D, Eb, E, F, F#, G, Ab, A, Bb, B)";
            return std::nullopt;
        }

        double seconds = 0.0;
        if (token.containsChar ('@'))
        {
            const auto time = token.fromFirstOccurrenceOf ("@", false, false);
            if (! time.containsOnly ("0123456789.") || time.isEmpty() || time.indexOfChar ('.') != time.lastIndexOfChar ('.'))
            {
                error = "bad time \"" + time + "\" in \"" + token + "\": seconds from 0, such as 8 or 12.5";
                return std::nullopt;
            }
            seconds = time.getDoubleValue();
        }
        else if (! sequence.empty())
        {
            error = "\"" + token + "\" needs a time: every key after the first is written KEY@SECONDS";
            return std::nullopt;
        }

        if (! sequence.empty() && seconds <= sequence.back().seconds)
        {
            error = "\"" + token + "\" must come later than the key before it";
            return std::nullopt;
        }
        sequence.push_back ({ *key, seconds });
    }

    if (sequence.empty())
    {
        error = "the key sequence is empty: write it as \"C@0 E@8 G@20\"";
        return std::nullopt;
    }
    return sequence;
}
