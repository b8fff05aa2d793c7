// parseKeySequence: the key sequence of a render, keys named as in pad file names.
#include "KeySequence.h"
#include "shared/KeyFromFileName.h"

// Each key change is read from its own token, so one bad token ends the whole parse with an error
// that quotes it, and no partial sequence is returned.
std::optional<KeySequence> parseKeySequence (const juce::String& text, juce::String& error)
{
    KeySequence sequence;
    // Spaces and commas both separate tokens, so "C@0, E@8" and "C@0 E@8" read alike. The check
    // below passes over any empty token the split leaves.
    for (const auto& token : juce::StringArray::fromTokens (text, " ,", ""))
    {
        if (token.isEmpty())
            continue;

        const auto name = token.upToFirstOccurrenceOf ("@", false, false);
        const auto key = drovane::keyFromToken (name.trim());
        if (! key)
        {
            error = "unknown key \"" + name + "\" in \"" + token + "\" (keys are C, C#, D, Eb, E, F, F#, G, Ab, A, Bb, B)";
            return std::nullopt;
        }

        double seconds = 0.0;
        if (token.containsChar ('@'))
        {
            const auto time = token.fromFirstOccurrenceOf ("@", false, false);
            // Only digits and at most one dot are accepted: "8", "12.5" and ".5" pass, while "-1",
            // "1e3", "1.2.3" and a bare "@" fail.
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

        // Times must rise strictly. In "C@0 E@8 G@8", G fails because 8 is not later than 8. Only
        // the first key may leave out its time, which then counts as 0.
        if (! sequence.empty() && seconds <= sequence.back().seconds)
        {
            error = "\"" + token + "\" must come later than the key before it";
            return std::nullopt;
        }
        sequence.push_back ({ *key, seconds, name.trim() });
    }

    if (sequence.empty())
    {
        error = "the key sequence is empty: write it as \"C@0 E@8 G@20\"";
        return std::nullopt;
    }
    return sequence;
}
