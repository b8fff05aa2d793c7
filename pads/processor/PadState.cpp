// Velloran's saved state as bytes: the attributes of one "Drovane" element and its parameter tree.
#include "pads/processor/PadState.h"

#include "shared/ProjectZoom.h"
#include "shared/SavedState.h"

const juce::Identifier PadState::parametersType ("PARAMETERS");

namespace
{
const juce::Identifier stateType ("Drovane");

juce::String fileAttribute (int key)
{
    return "file" + juce::String (key);
}

// Only absolute paths are taken: a relative one would name a different file depending
// on where the host happens to run.
juce::File savedFile (const juce::var& path)
{
    const auto text = path.toString();
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

// Read as the framework reads an integer (a leading number, the rest ignored, anything
// else 0) but saturating, so that no digits overflow on the way to the clamp.
int savedKey (const juce::var& value)
{
    const auto text = value.toString().trim();
    auto digit = text.getCharPointer();
    const auto negative = *digit == '-';
    if (negative || *digit == '+')
        ++digit;

    auto key = 0;
    for (; digit.isDigit(); ++digit)
        key = juce::jmin (key * 10 + (int) (*digit - '0'), PadPlayer::numKeys);

    return negative ? 0 : juce::jmin (key, PadPlayer::numKeys - 1);
}
} // namespace

void writePadState (const PadState& state, juce::MemoryBlock& destData)
{
    juce::ValueTree tree (stateType);
    tree.setProperty ("playing", state.playing ? 1 : 0, nullptr);
    tree.setProperty ("selectedKey", state.selectedKey, nullptr);

    for (int key = 0; key < PadPlayer::numKeys; ++key)
        tree.setProperty (fileAttribute (key), state.files[(size_t) key].getFullPathName(), nullptr);

    drovane::writeProjectZoom (tree, state.editorZoom);

    if (state.parameters.isValid())
        tree.appendChild (state.parameters.createCopy(), nullptr);

    drovane::writeStateTree (tree, destData);
}

std::optional<PadState> readPadState (const void* data, int sizeInBytes)
{
    const auto saved = drovane::readStateTree (data, sizeInBytes, stateType);
    if (! saved.isValid())
        return std::nullopt;

    PadState state;
    for (int key = 0; key < PadPlayer::numKeys; ++key)
        state.files[(size_t) key] = savedFile (saved.getProperty (fileAttribute (key)));

    state.selectedKey = savedKey (saved.getProperty ("selectedKey"));
    state.playing = (int) saved.getProperty ("playing") != 0;
    state.parameters = saved.getChildWithName (PadState::parametersType).createCopy();
    state.editorZoom = drovane::readProjectZoom (saved);
    return state;
}
