// The texts that tell the user which dropped or chosen files went to which keys, and why others did not.
#include "pads/editor/PlacementReport.h"

#include <algorithm>

namespace
{
juce::String keyName (int key)
{
    // key must index keyNames; nothing here checks its range.
    return drovane::keyNames[(size_t) key];
}

juce::String files (size_t count)
{
    // For example 1 gives "1 file" and 3 gives "3 files".
    return juce::String ((int) count) + (count == 1 ? " file" : " files");
}

bool isHeard (const drovane::Placement& placement, int key)
{
    const auto& heard = placement.heardKeys;
    return std::find (heard.begin(), heard.end(), key) != heard.end();
}
} // namespace

// Only byKey and placedKeys are filled, with no heard keys, so describePlacement reports the file
// without mention of listening.
drovane::Placement placedOnKey (int key, const juce::File& file)
{
    drovane::Placement placement;
    placement.placed.byKey[(size_t) key] = file;
    placement.placed.placedKeys.push_back (key);
    return placement;
}

PlacementReport describeListening (int listened, int toListen)
{
    PlacementReport report;
    report.text << "Listening to ";
    // With toListen 0 the text is "Listening to the files"; with 5 to listen and 2 done it is
    // "Listening to 5 files: 2 done".
    if (toListen > 0)
        report.text << files ((size_t) toListen) << ": " << listened << " done";
    else
        report.text << "the files";
    report.details = "Files whose names give no key are placed by their sound";
    return report;
}

PlacementReport describePlacement (const drovane::Placement& placement,
                                   const std::array<juce::File, drovane::numKeys>& found)
{
    PlacementReport report;
    juce::StringArray details;
    const auto& placed = placement.placed;

    const auto& keys = placed.placedKeys;
    // One key names its file and the key, adding ", by listening" if it was heard; several keys
    // give the count, the keys' names and how many of them were heard.
    if (keys.size() == 1)
    {
        report.text << "Placed " << placed.byKey[(size_t) keys.front()].getFileName() << " on " << keyName (keys.front())
                    << (isHeard (placement, keys.front()) ? ", by listening" : "");
    }
    else if (! keys.empty())
    {
        juce::StringArray names;
        for (const auto key : keys)
            names.add (keyName (key));
        report.text << "Placed " << files (keys.size()) << " on " << names.joinIntoString (", ");
        if (! placement.heardKeys.empty())
            report.text << " (" << (int) placement.heardKeys.size() << " by listening)";
    }
    else
    {
        // With nothing placed and nothing refused, none of the given files was an audio file;
        // refusals are told further on.
        report.text << (placed.refused.empty() ? "Nothing placed: no audio files" : "Nothing placed");
    }

    // Tooltip lines, one per placed key: a heard file as "a.wav → key, by listening", a named one
    // as "key: a.wav".
    for (const auto key : keys)
        details.add (isHeard (placement, key) ? placed.byKey[(size_t) key].getFileName() + juce::String::fromUTF8 (" \u2192 ") + keyName (key) + ", by listening"
                                              : keyName (key) + ": " + placed.byKey[(size_t) key].getFileName());

    const auto& disagreements = placement.disagreements;
    if (disagreements.size() == 1)
        report.text << "; " << drovane::describe (disagreements.front());
    else if (! disagreements.empty())
        report.text << "; " << files (disagreements.size()) << " sound unlike their names";

    for (const auto& disagreement : disagreements)
        details.add (drovane::describe (disagreement));

    for (const auto& overruled : placement.overruled)
        details.add (drovane::describeOverruling (overruled));

    size_t foundCount = 0;
    // found holds a file for each key whose missing file was found; a default File marks none.
    for (int key = 0; key < drovane::numKeys; ++key)
    {
        if (found[(size_t) key] != juce::File())
        {
            ++foundCount;
            details.add (keyName (key) + ": " + found[(size_t) key].getFileName() + " (found in the same folder)");
        }
    }

    if (foundCount > 0)
        report.text << "; found " << files (foundCount) << " that had gone missing";

    const auto& refused = placed.refused;
    // notHeard is read at the same index as refused, so it needs an entry for each refused file.
    if (refused.size() == 1)
        report.text << "; " << refused.front().file.getFileName() << " not placed: " << drovane::whyNotPlaced (refused.front(), placement.notHeard.front());
    else if (! refused.empty())
        report.text << "; " << files (refused.size()) << " not placed";

    for (size_t i = 0; i < refused.size(); ++i)
        details.add ("Not placed: " + refused[i].file.getFileName() + ", " + drovane::whyNotPlaced (refused[i], placement.notHeard[i]));

    // Details run placed keys, disagreements, overrulings, found files and refused files, one per
    // line; the text joins its parts with "; " in the same order, without overrulings.
    report.details = details.joinIntoString ("\n");
    return report;
}
