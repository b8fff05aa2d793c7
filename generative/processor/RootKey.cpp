// DrovaneV2Processor's root key and pitch maps, kept in step with the root parameters; any thread, lock-free.
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/engine/PitchGrid.h"
#include "shared/SavedState.h"

namespace
{
// While a thread writes a processor's root parameters itself, this names that
// processor, so the listener callbacks its own writes cause are ignored.
thread_local DrovaneV2Processor* rootFeedback = nullptr;

struct ScopedRootFeedback
{
    explicit ScopedRootFeedback (DrovaneV2Processor* processor) : previous (rootFeedback) { rootFeedback = processor; }
    ~ScopedRootFeedback() { rootFeedback = previous; }

    DrovaneV2Processor* const previous;
};

constexpr std::uint64_t bit (int index) { return std::uint64_t { 1 } << index; }
} // namespace

void DrovaneV2Processor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (rootFeedback == this)
        return;

    if (parameterID == drovanev2::idOf (drovanev2::ParameterIndex::root))
    {
        storeHeardRoot (juce::jlimit (0, numKeys - 1, juce::roundToInt (newValue)));
        return;
    }

    if (newValue < 0.5f)
        return;   // switching a key button off never changes the root

    for (int key = 0; key < numKeys; ++key)
    {
        if (parameterID == drovanev2::keyParameterIds[(size_t) key])
        {
            storeHeardRoot (key);
            return;
        }
    }
}

// A change heard while a restore runs on another thread was written before the restore
// wrote its own values, and gives way to it; one whose store may have landed after the
// restore's puts the restored root back.
void DrovaneV2Processor::storeHeardRoot (int root)
{
    const auto restoresBefore = rootRestores.load();
    if ((restoresBefore & 1) != 0)
        return;

    currentRoot.store (root);

    if (rootRestores.load() != restoresBefore)
        currentRoot.store (restoredRoot.load());
}

void DrovaneV2Processor::requestRoot (int key)
{
    if (key < 0 || key >= numKeys)
        return;

    currentRoot.store (key);

    auto* button = keyParameters[(size_t) key];
    button->beginChangeGesture();
    button->setValueNotifyingHost (1.0f);
    button->endChangeGesture();

    syncRootButtons();
}

void DrovaneV2Processor::syncRootButtons()
{
    const std::lock_guard lock (rootParametersLock);
    const ScopedRootFeedback guard (this);
    const auto root = currentRoot.load();

    const auto target = rootParameter->convertTo0to1 ((float) root);
    if (std::abs (rootParameter->getValue() - target) > 0.001f)
    {
        rootParameter->beginChangeGesture();
        rootParameter->setValueNotifyingHost (target);
        rootParameter->endChangeGesture();
    }

    for (int key = 0; key < numKeys; ++key)
    {
        const auto wanted = key == root ? 1.0f : 0.0f;
        auto* button = keyParameters[(size_t) key];

        if (std::abs (button->getValue() - wanted) > 0.5f)
            button->setValueNotifyingHost (wanted);
    }
}

void DrovaneV2Processor::replaceParameterState (const juce::ValueTree& newState, int root)
{
    // The new tree's "root" and key buttons would otherwise each set the root on their way in.
    const std::lock_guard lock (rootParametersLock);
    const ScopedRootFeedback guard (this);
    restoredRoot.store (root);
    rootRestores.fetch_add (1);
    currentRoot.store (root);
    drovane::restoreParameters (parameters, newState);
    rootRestores.fetch_add (1);
}

std::uint64_t DrovaneV2Processor::selectedPitches() const
{
    return rootMaps[(size_t) currentRoot.load()].selected.load();
}

std::uint64_t DrovaneV2Processor::lockedPitches() const
{
    const auto& map = rootMaps[(size_t) currentRoot.load()];
    return map.locked.load() & map.selected.load();
}

void DrovaneV2Processor::togglePitch (int note)
{
    if (! drovanev2::isGridNote (note))
        return;

    const auto mask = bit (note - drovanev2::gridLowNote);
    auto& map = rootMaps[(size_t) currentRoot.load()];
    map.locked.fetch_and (~mask);
    map.selected.fetch_xor (mask);
}

void DrovaneV2Processor::toggleLock (int note)
{
    if (! drovanev2::isGridNote (note))
        return;

    const auto mask = bit (note - drovanev2::gridLowNote);
    auto& map = rootMaps[(size_t) currentRoot.load()];

    if ((map.selected.load() & mask) != 0)
        map.locked.fetch_xor (mask);
}

void DrovaneV2Processor::copyRootMapToAll()
{
    const auto root = currentRoot.load();
    const auto selected = rootMaps[(size_t) root].selected.load();
    const auto locked = rootMaps[(size_t) root].locked.load() & selected;

    // Always toward the other key's index: pitches pushed off either end of the grid are dropped.
    const auto shift = [root] (std::uint64_t mask, int key)
    {
        return key > root ? (mask << (key - root)) & drovanev2::gridMask : mask >> (root - key);
    };

    for (int key = 0; key < numKeys; ++key)
    {
        if (key == root)
            continue;

        auto& map = rootMaps[(size_t) key];
        map.locked.store (shift (locked, key));
        map.selected.store (shift (selected, key));
    }
}
