// DrovaneProcessor's key selection and play state, kept in step with their parameters; message thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/processor/PadParameters.h"

namespace
{
void setWithGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}
} // namespace

void DrovaneProcessor::requestKey (int key)
{
    if (! isKey (key))
        return;

    selectedKey.exchange (key);
    requestedKey.exchange (key);

    setWithGesture (*padParameters[(size_t) key], 1.0f);

    // Switch the other pads off now rather than on the next timer tick.
    syncControllerParameters();
}

void DrovaneProcessor::setPlaying (bool shouldPlay)
{
    // In Transport mode only the host's transport starts and stops playback.
    if (isOn (playbackMode->load()))
        return;

    playing.exchange (shouldPlay);
    setWithGesture (*playParameter, shouldPlay ? 1.0f : 0.0f);
}

void DrovaneProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Our own mirroring writes come back through here; they must not feed back.
    const auto syncing = syncThreadId.load();
    if (syncing != nullptr && syncing == juce::Thread::getCurrentThreadId())
        return;

    if (parameterID == padparameters::playbackMode)
    {
        playing.exchange (false);
        return;
    }

    if (parameterID == padparameters::play.id)
    {
        if (! isOn (playbackMode->load()))
            playing.exchange (isOn (newValue));
        return;
    }

    if (! isOn (newValue))
        return;   // switching a pad off never changes the selection

    for (int key = 0; key < numKeys; ++key)
    {
        if (parameterID == padparameters::padIds[(size_t) key])
        {
            selectedKey.exchange (key);
            requestedKey.exchange (key);
            return;
        }
    }
}

void DrovaneProcessor::syncControllerParameters()
{
    const std::lock_guard lock (controllerParametersLock);
    const auto previous = syncThreadId.exchange (juce::Thread::getCurrentThreadId());

    const auto playTarget = playing.load() ? 1.0f : 0.0f;
    if (std::abs (playParameter->getValue() - playTarget) > 0.5f)
        playParameter->setValueNotifyingHost (playTarget);

    const auto selected = selectedKey.load();
    for (int key = 0; key < numKeys; ++key)
    {
        auto& pad = *padParameters[(size_t) key];
        const auto target = key == selected ? 1.0f : 0.0f;

        if (std::abs (pad.getValue() - target) > 0.5f)
            setWithGesture (pad, target);
    }

    syncThreadId.exchange (previous);
}

void DrovaneProcessor::timerCallback()
{
    syncControllerParameters();
}
