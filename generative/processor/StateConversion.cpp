// drovanev2::convertSavedState: saved states of every layout into the current one; message thread.
#include "generative/processor/StateConversion.h"
#include "generative/engine/PitchGrid.h"
#include "generative/processor/DrovaneV2Processor.h"
#include "shared/SavedState.h"

#include <algorithm>
#include <cmath>

namespace
{
using drovane::appendParam;
using drovanev2::idOf;
using drovanev2::PitchMap;
using Field = drovanev2::ModulatorField;
using Id = drovanev2::ParameterIndex;

constexpr std::uint64_t lowTagBits = (std::uint64_t { 1 } << 48) - 1;   // states before version 7: bits 0..47

// The first child with this "id", read as the framework reads an int (a written 5.0 reads as 5).
int readLegacyValue (const juce::ValueTree& tree, const juce::String& id, int defaultValue)
{
    const auto child = tree.getChildWithProperty ("id", id);
    return child.isValid() ? (int) child.getProperty ("value") : defaultValue;
}

bool hasParam (const juce::ValueTree& tree, const juce::String& id)
{
    return tree.getChildWithProperty ("id", id).isValid();
}

int legacyRoot (const juce::ValueTree& tree)
{
    // A missing root reads as 2 and an out-of-range one is clamped, so a saved 15 reads as numKeys
    // - 1.
    return juce::jlimit (0, DrovaneV2Processor::numKeys - 1, readLegacyValue (tree, idOf (Id::root), 2));
}

const drovanev2::ScaleSteps& scaleOf (int legacyScale)
{
    return legacyScale > 0 ? drovanev2::minorPentatonic : drovanev2::majorPentatonic;
}

int roundedWithin (double value, int low, int high)
{
    // Clamping comes before rounding, so 0.4 gives 1 and 60.7 gives 60.
    return (int) std::lround (juce::jlimit ((double) low, (double) high, value));
}

std::uint64_t withLowTag (std::uint64_t word, std::uint64_t tag)
{
    return (word & lowTagBits) | (tag << 48);
}

/** Moves every pitch up by shift places within the grid, wrapping past the top to the bottom. */
std::uint64_t rotateInGrid (std::uint64_t mask, int shift)
{
    // Brings any shift, negative or beyond the grid, into 0..gridSize-1; with a grid of 60 a shift
    // of -1 becomes 59.
    const auto s = ((shift % drovanev2::gridSize) + drovanev2::gridSize) % drovanev2::gridSize;
    if (s == 0)
        return mask & drovanev2::gridMask;

    // Bits pushed past the top come back through the right shift: with a grid of 60 and s = 2, bit
    // 59 lands on bit 1.
    return ((mask << s) | (mask >> (drovanev2::gridSize - s))) & drovanev2::gridMask;
}

// Versions 0 to 4 tagged the one selection word with the style, the scale and the mode,
// and kept movement and density as single values.
void convertFirstLayout (juce::ValueTree& tree, std::uint64_t& pitches, std::uint64_t& locks)
{
    const auto root = legacyRoot (tree);
    const auto scale = readLegacyValue (tree, "scale", 0);
    const auto style = readLegacyValue (tree, "style", 1);
    const auto mode = readLegacyValue (tree, idOf (Id::mode), 0);
    const auto key = scale > 0 ? root + 12 : root;

    // For root 2, major (key 2), style 1 and mode 0 the tag is 2 + 24 + 0 + 1 = 27; on a match the
    // saved pitches are kept, otherwise style 0 falls back to the root's bit alone and the other
    // styles rebuild the scale, starting at 67 rather than 48 for style 2.
    const auto expectedTag = (std::int64_t) key + 24 * (std::int64_t) style + 72 * (std::int64_t) mode + 1;
    if ((std::int64_t) (pitches >> 48) == expectedTag)
        pitches &= lowTagBits;
    else if (style != 0)
        pitches = drovanev2::scaleMask (root, style == 2 ? 67 : 48, 83, scaleOf (scale));
    else
        pitches = std::uint64_t { 1 } << root;

    if (style == 0)
        locks = pitches;

    // Movement 25 gives x = 1.325; style 1 then gets a range of 7 to 20, and style 2, three times
    // longer, 20 to 60.
    const auto x = 1.65 - 0.013 * readLegacyValue (tree, "movement", 25);
    const auto longer = style == 2 ? 3.0 : 1.0;
    appendParam (tree, idOf (Id::movementMin), roundedWithin (5.0 * longer * x, 1, 60));
    appendParam (tree, idOf (Id::movementMax), roundedWithin (15.0 * longer * x, 1, 60));

    const auto densityMin = style != 0 ? 1 : 0;
    appendParam (tree, idOf (Id::densityMin), densityMin);
    // Styles 0 and 2 keep minimum and maximum equal, at 0 and 1; any other style with a density of
    // 40 gets 1 to lround (0.8) + 1 = 2.
    appendParam (tree, idOf (Id::densityMax), style == 0 || style == 2
                                              ? densityMin
                                              : (int) std::lround (0.02 * readLegacyValue (tree, "density", 40)) + 1);

    // Tagging with key + 1 gives root + 13 for the minor scale, exactly the tag the version 5 step
    // below expects, so a converted selection passes that check instead of being rebuilt.
    pitches = withLowTag (pitches, (std::uint64_t) (key + 1));
}

// Version 5 tagged both words with the root (plus 12 for the minor scale in the selection).
void convertSecondLayout (const juce::ValueTree& tree, std::uint64_t& pitches, std::uint64_t& locks)
{
    const auto root = legacyRoot (tree);
    const auto scale = readLegacyValue (tree, "scale", 0);
    const auto expectedTag = (std::uint64_t) (scale > 0 ? root + 13 : root + 1);

    // A selection whose tag does not match is rebuilt as the root's pentatonic between 48 and 83.
    if ((pitches >> 48) != expectedTag)
        pitches = drovanev2::scaleMask (root, 48, 83, scaleOf (scale));

    // Both words are retagged with root + 1, at most 12, dropping the minor offset so the tag fits
    // the four bits moveTagToTop keeps.
    pitches = withLowTag (pitches, (std::uint64_t) (root + 1));
    locks = withLowTag (locks, (std::uint64_t) (root + 1));
}

// From version 7 the grid has 60 pitches and the owner tag lives in the top four bits.
std::uint64_t moveTagToTop (std::uint64_t word)
{
    return (word & lowTagBits) | (((word >> 48) & 0xFu) << 60);
}

std::uint64_t defaultSelection (int root)
{
    return drovanev2::scaleMask (root, 48, 83, drovanev2::majorPentatonic);
}

// Before version 12 the state held one selection and one lock word, each tagged with the
// root it was made for; the other roots get the saved program's maps.
void convertLegacyMaps (drovanev2::LoadedState& state, std::uint64_t pitches, std::uint64_t locks)
{
    const auto pTag = (int) (pitches >> 60);
    const auto lTag = (int) (locks >> 60);
    const auto pMask = pitches & drovanev2::gridMask;
    const auto lMask = locks & drovanev2::gridMask;
    // Tag 0 marks an untagged word, whose selection falls back to the default one on every key.
    const bool tagged = pTag != 0;
    const bool droneProgram = state.program <= 2;

    for (int k = 0; k < DrovaneV2Processor::numKeys; ++k)
    {
        const auto base = tagged ? drovanev2::programMap (state.program, k).selected : defaultSelection (k);
        const auto baseLock = tagged && droneProgram ? base : 0;

        // Tags 1 to 12 name the key the selection was made for: with tag 3 and root 5, key 2 gets
        // the saved mask as it is and key 5 gets it rotated up three places.
        std::uint64_t selection = base;
        // Tags 13 to 15 stand for fixed pentatonic ranges, rebuilt on every key.
        if (pTag == 13)
            selection = drovanev2::scaleMask (k, 60, 71, drovanev2::majorPentatonic);
        else if (pTag == 14)
            selection = drovanev2::scaleMask (k, 54, 77, drovanev2::majorPentatonic);
        else if (pTag == 15)
            selection = drovanev2::scaleMask (k, 67, 83, drovanev2::majorPentatonic);
        else if (tagged && k == pTag - 1)
            selection = pMask;
        else if (tagged && k == state.root)
            selection = rotateInGrid (pMask, k - (pTag - 1));

        auto lock = baseLock;
        // The saved lock goes to its owner key as saved and to the current root rotated from the
        // owner's key, or as saved when it carries no tag; other keys keep the program's lock.
        if (k == state.root || k == lTag - 1)
            lock = (k == lTag - 1 || lTag == 0) ? lMask : rotateInGrid (lMask, k - (lTag - 1));

        state.maps[(size_t) k] = { selection, selection & lock };
    }
}

// Up to version 3 each modulator had a centre and depth instead of a value range, and one
// "variation" and "movement" instead of wait and glide ranges.
void convertLegacyModulators (juce::ValueTree& tree, int version)
{
    if (version <= 2)
    {
        // Versions 0 to 2 switched modulator 0 by "cc11", on by default, and modulator 1 by "cc7",
        // off by default, which is then set to controller 7.
        appendParam (tree, DrovaneV2Processor::lfoId (0, Field::enabled), readLegacyValue (tree, "cc11", 1));
        appendParam (tree, DrovaneV2Processor::lfoId (1, Field::enabled), readLegacyValue (tree, "cc7", 0));
        appendParam (tree, DrovaneV2Processor::lfoId (1, Field::cc), 7);
    }

    for (int n = 0; n < DrovaneV2Processor::numModulators; ++n)
    {
        const auto prefix = "lfo" + juce::String (n + 1) + "_";
        // Version 3 kept a centre and depth per modulator, earlier versions one shared pair.
        const auto centre = (std::int64_t) readLegacyValue (tree, version == 3 ? prefix + "base" : "base", 80);
        const auto depth = readLegacyValue (tree, version == 3 ? prefix + "depth" : "depth", 45);
        // Depth is scaled by 1.27: centre 80 and depth 45 give d = 57 and a range of 23 to 137,
        // clamped to 127.
        const auto d = (std::int64_t) std::llround (1.27 * depth);

        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::valueMin), (int) juce::jlimit<std::int64_t> (0, 127, centre - d));
        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::valueMax), (int) juce::jlimit<std::int64_t> (0, 127, centre + d));

        const auto wait = readLegacyValue (tree, prefix + "variation", 35);
        const auto glide = readLegacyValue (tree, prefix + "movement", 25);
        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::waitMin), wait);
        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::waitMax), wait);
        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::glideMin), glide);
        appendParam (tree, DrovaneV2Processor::lfoId (n, Field::glideMax), glide);

        const juce::StringArray legacyIds { prefix + "base", prefix + "depth", prefix + "variation", prefix + "movement" };
        // Walking backwards keeps the indices not yet visited valid as children are removed.
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (legacyIds.contains (tree.getChild (i).getProperty ("id").toString()))
                tree.removeChild (i, nullptr);
    }
}

std::uint64_t readWord (const juce::ValueTree& tree, const juce::Identifier& name, bool hex)
{
    const auto text = tree.getProperty (name).toString();
    // The hex form is read from version 7 on, decimal before; casting the signed result back keeps
    // its bit pattern, so a tag in the top bits survives.
    return (std::uint64_t) (hex ? text.getHexValue64() : text.getLargeIntValue());
}
} // namespace

namespace drovanev2
{
LoadedState convertSavedState (juce::ValueTree tree)
{
    LoadedState state;
    state.tree = tree;

    // The saved "run" is switched off in the tree itself, so the tree loads with it off.
    for (auto child : tree)
        if (child.getProperty ("id").toString() == idOf (Id::run))
            child.setProperty ("value", 0.0, nullptr);

    // A missing version reads as 0, the oldest layout; a version newer than stateVersion is read
    // as the current one.
    const int version = juce::jmin (stateVersion, (int) tree.getProperty ("version"));

    auto pitches = readWord (tree, "pitches", version >= 7);
    auto locks = readWord (tree, "locked", version >= 7);

    state.program = juce::jlimit (0, DrovaneV2Processor::numPrograms - 1, (int) tree.getProperty ("program", 3));

    // The steps cascade: a version 2 state passes through the first layout, the second and the tag
    // move in that order, each taking the words the one before left.
    if (version <= 4)
        convertFirstLayout (tree, pitches, locks);
    if (version <= 5)
        convertSecondLayout (tree, pitches, locks);
    if (version <= 6)
    {
        pitches = moveTagToTop (pitches);
        locks = moveTagToTop (locks);
    }

    state.root = legacyRoot (tree);

    if (version >= stateVersion)
    {
        for (int k = 0; k < DrovaneV2Processor::numKeys; ++k)
        {
            // The current layout keeps an untagged hex word per key; bits above the grid are
            // trimmed and locks outside the selection are dropped.
            const auto selection = readWord (tree, "pitches" + juce::String (k), true) & gridMask;
            const auto lock = readWord (tree, "locked" + juce::String (k), true);
            state.maps[(size_t) k] = { selection, lock & selection };
        }
    }
    else
    {
        convertLegacyMaps (state, pitches, locks);
    }

    if (version <= 3)
        convertLegacyModulators (tree, version);

    if (! hasParam (tree, idOf (Id::velocityMin)))
        appendParam (tree, idOf (Id::velocityMin), 90);
    if (! hasParam (tree, idOf (Id::velocityMax)))
        appendParam (tree, idOf (Id::velocityMax), 110);
    if (! hasParam (tree, idOf (Id::chordMovement)))
        appendParam (tree, idOf (Id::chordMovement), 1);

    if (version <= 8)
        appendParam (tree, idOf (Id::ccPassThrough), readLegacyValue (tree, idOf (Id::passThrough), 1));

    if (version <= 9)
    {
        appendParam (tree, idOf (Id::tonicFromMidi), 0);
        appendParam (tree, idOf (Id::tonicChannel), 0);
        appendParam (tree, idOf (Id::tonicOctave), 0);
        appendParam (tree, idOf (Id::consumeTonic), 1);
    }

    // The key buttons are set to agree with the root just read, one on and the rest off.
    for (int k = 0; k < DrovaneV2Processor::numKeys; ++k)
        drovane::setParam (tree, keyParameterIds[(size_t) k], k == state.root ? 1 : 0);

    return state;
}
} // namespace drovanev2
