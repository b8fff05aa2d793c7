/*
 * Checks that describePlacement, given one file placed on C and a per-key array of files found
 * again in the same folder (an empty File where none was found), counts those found files on the
 * summary line in singular or plural. It also checks that each found file gets a details line,
 * here the one for E.
 */
#include "pads/editor/PlacementReport.h"

#include <gtest/gtest.h>

namespace
{
// Files found again beside a placed one are counted on the summary line, one as well as many.
TEST (PlacementReport, TheSummaryCountsEveryFileFoundAgainInTheSameFolder)
{
    const juce::File folder ("/pads/After");
    const auto placed = placedOnKey (0, folder.getChildFile ("C.wav"));
    const std::pair<std::vector<int>, const char*> cases[] = {
        { {}, "Placed C.wav on C" },
        { { 4 }, "Placed C.wav on C; found 1 file that had gone missing" },
        { { 4, 7 }, "Placed C.wav on C; found 2 files that had gone missing" },
    };

    for (const auto& [keys, text] : cases)
    {
        // Slots left as default Files mean nothing was found for that key.
        std::array<juce::File, drovane::numKeys> found;
        for (const auto key : keys)
            found[(size_t) key] = folder.getChildFile (juce::String (drovane::keyNames[(size_t) key]) + ".wav");

        const auto report = describePlacement (placed, found);
        EXPECT_EQ (report.text, text);
        // Both non-empty cases include key 4, so the E line must appear exactly when some file was
        // found.
        EXPECT_EQ (report.details.contains ("E: E.wav (found in the same folder)"), ! keys.empty()) << report.details;
    }
}
} // namespace
