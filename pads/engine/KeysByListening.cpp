// Pad files placed by their names, and by their sound where the names give no key.
#include "KeysByListening.h"

#include "shared/KeyNames.h"

#include <algorithm>
#include <limits>
#include <map>

namespace drovane
{
namespace
{
bool mayBeHeard (const PlacedFiles::Refused& refused)
{
    return refused.reason == NotPlaced::noKey || refused.reason == NotPlaced::twoKeys || refused.weakName;
}

// A key heard in a file with no key of its own by name, or only a weak one: any key; in a
// file whose name holds several, one of them.
bool fitsTheName (const PlacedFiles::Refused& refused, int key)
{
    const auto& candidates = refused.candidates;
    return refused.reason != NotPlaced::twoKeys || std::find (candidates.begin(), candidates.end(), key) != candidates.end();
}

// A file that listening may place on a key: refused by its name, or placed by a weak one.
struct Claimant
{
    size_t refused = std::numeric_limits<size_t>::max();   // index into the refused files
    int weakKey = -1;                                      // or the key its weak name placed it on
};

} // namespace

std::optional<Placement> placeByListening (PlacedFiles byName, juce::AudioFormatManager& formats,
                                           KeyDetector& detector, const CarryOn& carryOn)
{
    Placement result { std::move (byName), {}, {}, {}, {} };
    auto& placed = result.placed;

    const auto toListen = (int) placed.placedKeys.size()
                        + (int) std::count_if (placed.refused.begin(), placed.refused.end(), mayBeHeard);
    auto listened = 0;

    // Keys heard in files the names left unplaced or placed weakly: a key is taken only by
    // one such file, and only where no name took it.
    std::map<int, std::vector<Claimant>> claims;

    for (const auto key : placed.placedKeys)
    {
        if (! carryOn (listened++, toListen))
            return std::nullopt;

        juce::String error;
        const auto heard = listenToFile (placed.byKey[(size_t) key], formats, detector, error);
        if (! heard || ! heard->key || *heard->key == key)
            continue;

        if (placed.weakByKey[(size_t) key] && placed.byKey[(size_t) *heard->key] == juce::File())
            claims[*heard->key].push_back ({ std::numeric_limits<size_t>::max(), key });
        else
            result.disagreements.push_back ({ placed.byKey[(size_t) key], key, *heard->key });
    }

    result.notHeard.resize (placed.refused.size());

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
            claims[*heard->key].push_back ({ i, -1 });
    }

    std::vector<bool> nowPlaced (placed.refused.size(), false);
    for (const auto& [key, claimants] : claims)
    {
        for (const auto& claimant : claimants)
        {
            const auto weak = claimant.weakKey >= 0;
            const auto file = weak ? placed.byKey[(size_t) claimant.weakKey] : placed.refused[claimant.refused].file;

            if (claimants.size() == 1)
            {
                placed.byKey[(size_t) key] = file;
                result.heardKeys.push_back (key);

                if (weak)
                {
                    result.overruled.push_back ({ file, claimant.weakKey, key });
                    placed.byKey[(size_t) claimant.weakKey] = juce::File();
                    placed.weakByKey[(size_t) claimant.weakKey] = false;
                }
                else
                {
                    nowPlaced[claimant.refused] = true;
                    if (placed.refused[claimant.refused].weakName && placed.refused[claimant.refused].key != key)
                        result.overruled.push_back ({ file, placed.refused[claimant.refused].key, key });
                }
            }
            else if (weak)
            {
                result.disagreements.push_back ({ file, claimant.weakKey, key });
            }
            else
            {
                result.notHeard[claimant.refused] = juce::String ("sounds like ") + keyNames[(size_t) key] + ", as another file does";
            }
        }
    }

    // A weakly named file still refused, alone in naming a key nobody took, takes it after all.
    for (size_t i = 0; i < placed.refused.size(); ++i)
    {
        const auto& refused = placed.refused[i];
        const auto sharing = [&] (size_t j) { return ! nowPlaced[j] && placed.refused[j].reason == NotPlaced::sharedKey && placed.refused[j].key == refused.key; };
        auto sharers = 0;
        for (size_t j = 0; j < placed.refused.size(); ++j)
            sharers += sharing (j) ? 1 : 0;

        if (refused.weakName && ! nowPlaced[i] && sharers == 1 && placed.byKey[(size_t) refused.key] == juce::File())
        {
            placed.byKey[(size_t) refused.key] = refused.file;
            placed.weakByKey[(size_t) refused.key] = true;
            nowPlaced[i] = true;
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

    placed.placedKeys.clear();
    for (int key = 0; key < numKeys; ++key)
        if (placed.byKey[(size_t) key] != juce::File())
            placed.placedKeys.push_back (key);

    std::sort (result.heardKeys.begin(), result.heardKeys.end());
    return result;
}

juce::String describe (const Placement::Disagreement& disagreement)
{
    return disagreement.file.getFileName() + ": named " + keyNames[(size_t) disagreement.named]
         + ", sounds like " + keyNames[(size_t) disagreement.heard];
}

juce::String describeOverruling (const Placement::Disagreement& overruled)
{
    return overruled.file.getFileName() + ": sounds like " + keyNames[(size_t) overruled.heard]
         + ", the " + keyNames[(size_t) overruled.named] + " in its name overruled";
}

juce::String whyNotPlaced (const PlacedFiles::Refused& refused, const juce::String& notHeard)
{
    return describe (refused) + (notHeard.isEmpty() ? juce::String() : ", nor by listening: " + notHeard);
}
} // namespace drovane
