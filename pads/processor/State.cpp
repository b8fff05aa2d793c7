// DrovaneProcessor's saved state: the twelve file paths, the selected key and the parameters; message thread.
#include "pads/processor/DrovaneProcessor.h"
#include "shared/SavedState.h"

#include <cmath>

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
        key = juce::jmin (key * 10 + (int) (*digit - '0'), DrovaneProcessor::numKeys);

    return negative ? 0 : juce::jmin (key, DrovaneProcessor::numKeys - 1);
}

// Sets a parameter's saved value unless the entry already holds that number, so that a
// state this plug-in saved while stopped restores to the very same bytes.
void setSavedValue (juce::ValueTree& tree, const juce::String& id, int value)
{
    const auto entry = tree.getChildWithProperty ("id", id);
    if (! entry.hasProperty ("value") || (double) entry.getProperty ("value") != value)
        drovane::setParam (tree, id, value);
}

// The framework's tree would hand a value that is not a finite number straight to its
// parameter; such a value is replaced by the one the parameter has now.
void replaceUnusableValues (juce::ValueTree& parameterTree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : parameterTree)
    {
        if (std::isfinite ((double) child.getProperty ("value")))
            continue;

        if (const auto* current = parameters.getRawParameterValue (child.getProperty ("id").toString()))
            child.setProperty ("value", current->load(), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }
}
} // namespace

void DrovaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);
    state.setProperty ("playing", playing.load() ? 1 : 0, nullptr);
    state.setProperty ("selectedKey", selectedKey.load(), nullptr);

    // Held until the data is written, so no path is seen half-replaced by loadFile.
    const juce::ScopedLock lock (loaderLock);

    for (int key = 0; key < numKeys; ++key)
        state.setProperty (fileAttribute (key), padFiles[(size_t) key].getFullPathName(), nullptr);

    state.appendChild (parameters.copyState(), nullptr);
    drovane::writeStateTree (state, destData);
}

void DrovaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto saved = drovane::readStateTree (data, sizeInBytes, stateType);
    if (! saved.isValid())
        return;

    // Every key is queued, those without a path too: they end "Unassigned".
    for (int key = 0; key < numKeys; ++key)
        loadFile (key, savedFile (saved.getProperty (fileAttribute (key))));

    const auto key = savedKey (saved.getProperty ("selectedKey"));

    if (auto tree = saved.getChildWithName (parameters.state.getType()).createCopy(); tree.isValid())
    {
        // States from before these parameters existed mean MIDI triggering off, Manual mode.
        for (const auto* id : { "midiTrigger", "playbackMode" })
            if (! tree.getChildWithProperty ("id", id).isValid())
                drovane::setParam (tree, id, 0);

        // A restored project never starts by itself, and its pads show the restored key.
        setSavedValue (tree, "play", 0);
        for (int pad = 0; pad < numKeys; ++pad)
            setSavedValue (tree, padIds[pad], pad == key ? 1 : 0);

        replaceUnusableValues (tree, parameters);

        parameters.replaceState (tree);
    }

    playing.store (false);
    selectedKey.store (key);
    requestedKey.store (key);
}
