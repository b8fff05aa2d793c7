// Pad files placed by their names, and by their sound where the names give no key.
#include "KeysByListening.h"

#include "shared/KeyNames.h"

#include <algorithm>
#include <map>

namespace drovane
{
namespace
{
bool mayBeHeard (const PlacedFiles::Refused& refused)
{
    return refused.reason == NotPlaced::noKey || refused.reason == NotPlaced::twoKeys;
}

// A key heard in a file with no key of its own by name: any key; in a file whose name
// holds several, one of them.
bool fitsTheName (const PlacedFiles::Refused& refused, int key)
{
    const auto& candidates = refused.candidates;
    return refused.reason == NotPlaced::noKey || std::find (candidates.begin(), candidates.end(), key) != candidates.end();
}
} // namespace

std::optional<Placement> placeByListening (PlacedFiles byName, juce::AudioFormatManager& formats,
                                           KeyDetector& detector, const CarryOn& carryOn)
{
    Placement result { std::move (byName), {}, {}, {} };
    auto& placed = result.placed;

    const auto toListen = (int) placed.placedKeys.size()
                        + (int) std::count_if (placed.refused.begin(), placed.refused.end(), mayBeHeard);
    auto listened = 0;

    for (const auto key : placed.placedKeys)
    {
        if (! carryOn (listened++, toListen))
            return std::nullopt;

        juce::String error;
        const auto heard = listenToFile (placed.byKey[(size_t) key], formats, detector, error);
        if (heard && heard->key && *heard->key != key)
            result.disagreements.push_back ({ placed.byKey[(size_t) key], key, *heard->key });
    }

    // Keys heard in files the names left unplaced: a key is taken only by one such file,
    // and only where no name took it.
    result.notHeard.resize (placed.refused.size());
    std::map<int, std::vector<size_t>> claims;

    for (size_t i = 0; i < placed.refused.size(); ++i)
    {
        const auto& refused = placed.refused[i];
        if (! mayBeHeard (refused))
            continue;

        if (! carryOn (listened++, toListen))
            return std::nullopt;

        juce::String error;
        const auto heard = listenToFile (refused.file, formats, detector, error);
        const auto soundsLike = heard && heard->key ? juce::String ("sounds like ") + keyNames[(size_t) *heard->key] : juce::String();

        if (! heard)
            result.notHeard[i] = error;
        else if (! heard->key)
            result.notHeard[i] = describe (heard->unsure);
        else if (! fitsTheName (refused, *heard->key))
            result.notHeard[i] = soundsLike + ", which its name does not hold";
        else if (placed.byKey[(size_t) *heard->key] != juce::File())
            result.notHeard[i] = soundsLike + ", which another file names";
        else
            claims[*heard->key].push_back (i);
    }

    std::vector<bool> nowPlaced (placed.refused.size(), false);
    for (const auto& [key, claimants] : claims)
    {
        if (claimants.size() == 1)
        {
            placed.byKey[(size_t) key] = placed.refused[claimants.front()].file;
            result.heardKeys.push_back (key);
            nowPlaced[claimants.front()] = true;
        }
        else
        {
            for (const auto i : claimants)
                result.notHeard[i] = juce::String ("sounds like ") + keyNames[(size_t) key] + ", as another file does";
        }
    }

    // What stays refused keeps its order, with what listening said of it.
    std::vector<PlacedFiles::Refused> stillRefused;
    std::vector<juce::String> stillNotHeard;
    for (size_t i = 0; i < placed.refused.size(); ++i)
    {
        if (! nowPlaced[i])
        {
            stillRefused.push_back (std::move (placed.refused[i]));
            stillNotHeard.push_back (std::move (result.notHeard[i]));
        }
    }
    placed.refused = std::move (stillRefused);
    result.notHeard = std::move (stillNotHeard);

    placed.placedKeys.insert (placed.placedKeys.end(), result.heardKeys.begin(), result.heardKeys.end());
    std::sort (placed.placedKeys.begin(), placed.placedKeys.end());
    return result;
}

juce::String describe (const Placement::Disagreement& disagreement)
{
    return disagreement.file.getFileName() + ": named " + keyNames[(size_t) disagreement.named]
         + ", sounds like " + keyNames[(size_t) disagreement.heard];
}

juce::String whyNotPlaced (const PlacedFiles::Refused& refused, const juce::String& notHeard)
{
    return describe (refused) + (notHeard.isEmpty() ? juce::String() : ", nor by listening: " + notHeard);
}
} // namespace drovane
