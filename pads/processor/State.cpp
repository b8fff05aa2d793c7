// DrovaneProcessor's saved state: what it saves and how a restored state reaches its parameters; message thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/processor/PadParameters.h"
#include "pads/processor/PadState.h"
#include "shared/SavedState.h"

#include <cmath>

namespace
{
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
    PadState state;
    state.playing = playing.load();
    state.selectedKey = selectedKey.load();
    state.parameters = parameters.copyState();
    state.editorZoom = editorZoom.load();

    {
        // Copied under the lock, so no path is seen half-replaced by loadFile.
        const juce::ScopedLock lock (loaderLock);
        state.files = padFiles;
    }

    writePadState (state, destData);
}

void DrovaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto saved = readPadState (data, sizeInBytes);
    if (! saved.has_value())
        return;

    // Every key is queued, those without a path too: they end "Unassigned".
    for (int key = 0; key < numKeys; ++key)
        loadFile (key, saved->files[(size_t) key]);

    const auto key = saved->selectedKey;
    const std::lock_guard lock (controllerParametersLock);

    if (auto tree = saved->parameters; tree.isValid())
    {
        // States from before these parameters existed mean MIDI triggering off, Manual mode
        // and keys without a file silent, as those projects were made.
        for (const auto* id : { padparameters::midiTrigger.id, padparameters::playbackMode, padparameters::fillKeys.id })
            if (! tree.getChildWithProperty ("id", id).isValid())
                drovane::setParam (tree, id, 0);

        // A restored project never starts by itself, and its pads show the restored key.
        setSavedValue (tree, padparameters::play.id, 0);
        for (int pad = 0; pad < numKeys; ++pad)
            setSavedValue (tree, padparameters::padIds[(size_t) pad], pad == key ? 1 : 0);

        replaceUnusableValues (tree, parameters);

        drovane::restoreParameters (parameters, tree);
    }

    // A project saved before it kept a zoom opens at the user's.
    editorZoom.store (saved->editorZoom);
    playing.store (false);
    selectedKey.store (key);
    requestedKey.store (key);
}
