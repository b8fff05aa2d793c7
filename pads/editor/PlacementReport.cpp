// The texts that tell the user which dropped or chosen files went to which keys, and why others did not.
#include "pads/editor/PlacementReport.h"

namespace
{
juce::String keyName (int key)
{
    return drovane::keyNames[(size_t) key];
}

juce::String files (size_t count)
{
    return juce::String ((int) count) + (count == 1 ? " file" : " files");
}
} // namespace

drovane::PlacedFiles placedOnKey (int key, const juce::File& file)
{
    drovane::PlacedFiles placed;
    placed.byKey[(size_t) key] = file;
    placed.placedKeys.push_back (key);
    return placed;
}

PlacementReport describePlacement (const drovane::PlacedFiles& placed,
                                   const std::array<juce::File, drovane::numKeys>& found)
{
    PlacementReport report;
    juce::StringArray details;

    const auto& keys = placed.placedKeys;
    if (keys.size() == 1)
    {
        report.text << "Placed " << placed.byKey[(size_t) keys.front()].getFileName() << " on " << keyName (keys.front());
    }
    else if (! keys.empty())
    {
        juce::StringArray names;
        for (const auto key : keys)
            names.add (keyName (key));
        report.text << "Placed " << files (keys.size()) << " on " << names.joinIntoString (", ");
    }
    else
    {
        report.text << (placed.refused.empty() ? "Nothing placed: no audio files" : "Nothing placed");
    }

    for (const auto key : keys)
        details.add (keyName (key) + ": " + placed.byKey[(size_t) key].getFileName());

    size_t foundCount = 0;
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
    if (refused.size() == 1)
        report.text << "; " << refused.front().file.getFileName() << " not placed: " << drovane::describe (refused.front());
    else if (! refused.empty())
        report.text << "; " << files (refused.size()) << " not placed";

    for (const auto& file : refused)
        details.add ("Not placed: " + file.file.getFileName() + ", " + drovane::describe (file));

    report.details = details.joinIntoString ("\n");
    return report;
}
