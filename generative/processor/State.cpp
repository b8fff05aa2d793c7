// DrovaneV2Processor's saved state: writing the current layout, and loading any
// layout through the state conversion; message thread.
#include "generative/processor/DrovaneV2Processor.h"
#include "generative/processor/StateConversion.h"
#include "shared/ProjectZoom.h"
#include "shared/SavedState.h"

namespace
{
using drovanev2::idOf;
using Id = drovanev2::ParameterIndex;

juce::String hexText (std::uint64_t mask)
{
    return juce::String::toHexString ((juce::int64) mask);
}
} // namespace

void DrovaneV2Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("version", drovanev2::stateVersion, nullptr);

    // The root may have been changed by MIDI since the parameters last heard of it.
    const auto root = currentRoot.load();
    state.getChildWithProperty ("id", idOf (Id::root)).setProperty ("value", root, nullptr);
    for (int key = 0; key < numKeys; ++key)
        state.getChildWithProperty ("id", drovanev2::keyParameterIds[(size_t) key]).setProperty ("value", key == root ? 1 : 0, nullptr);

    state.setProperty ("program", currentProgram.load(), nullptr);

    for (int key = 0; key < numKeys; ++key)
    {
        const auto& map = rootMaps[(size_t) key];
        state.setProperty ("pitches" + juce::String (key), hexText (map.selected.load()), nullptr);
        state.setProperty ("locked" + juce::String (key), hexText (map.locked.load()), nullptr);
    }

    drovane::writeProjectZoom (state, editorZoom.load());

    drovane::writeStateTree (state, destData);
}

void DrovaneV2Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto saved = drovane::readStateTree (data, sizeInBytes, parameters.state.getType());
    if (! saved.isValid())
        return;

    // A project saved before it kept a zoom opens at the user's.
    editorZoom.store (drovane::readProjectZoom (saved));

    auto loaded = drovanev2::convertSavedState (saved);

    currentProgram.store (loaded.program);
    for (int key = 0; key < numKeys; ++key)
    {
        rootMaps[(size_t) key].selected.store (loaded.maps[(size_t) key].selected);
        rootMaps[(size_t) key].locked.store (loaded.maps[(size_t) key].locked);
    }

    replaceParameterState (loaded.tree, loaded.root);

    // A restored project never starts playing by itself; the host is not told, the tree already says so.
    parameters.getParameter (idOf (Id::run))->setValue (0.0f);
    resetRequest.store (true);
}
