#include "PluginProcessor.h"
#include "StateConversion.h"

namespace
{
constexpr int stateVersion = 12;

juce::String hexText (std::uint64_t mask)
{
    return juce::String::toHexString ((juce::int64) mask);
}
} // namespace

void DrovaneV2Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("version", stateVersion, nullptr);

    // The root may have been changed by MIDI since the parameters last heard of it.
    const auto root = currentRoot.load();
    state.getChildWithProperty ("id", "root").setProperty ("value", root, nullptr);
    for (int key = 0; key < numKeys; ++key)
        state.getChildWithProperty ("id", keyIds[key]).setProperty ("value", key == root ? 1 : 0, nullptr);

    state.setProperty ("program", currentProgram.load(), nullptr);

    for (int key = 0; key < numKeys; ++key)
    {
        const auto& map = rootMaps[(size_t) key];
        state.setProperty ("pitches" + juce::String (key), hexText (map.selected.load()), nullptr);
        state.setProperty ("locked" + juce::String (key), hexText (map.locked.load()), nullptr);
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void DrovaneV2Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // The tag is compared exactly: the framework's own check ignores letter case, and the
    // tree would then carry the foreign spelling into every later save.
    const auto xml = drovanev2::readStateXml (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    auto loaded = drovanev2::convertSavedState (juce::ValueTree::fromXml (*xml));

    currentProgram.store (loaded.program);
    for (int key = 0; key < numKeys; ++key)
    {
        rootMaps[(size_t) key].selected.store (loaded.maps[(size_t) key].selected);
        rootMaps[(size_t) key].locked.store (loaded.maps[(size_t) key].locked);
    }

    replaceParameterState (loaded.tree, loaded.root);

    // A restored project never starts playing by itself; the host is not told, the tree already says so.
    parameters.getParameter ("run")->setValue (0.0f);
    resetRequest.store (true);
}
