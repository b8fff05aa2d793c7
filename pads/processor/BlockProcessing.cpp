// DrovaneProcessor's block: transport, key requests and settings in, the player's block, levels out; audio thread.
#include "pads/processor/DrovaneProcessor.h"

void DrovaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    if (isNonRealtime())
        waitForOpeningFiles();

    followTransport (buffer.getNumSamples());
    acquireBank();

    // A request already set the selection when it was made. What this block selects by
    // MIDI replaces the selection only if nothing (a request, a restore) changed it meanwhile.
    auto selectionBefore = selectedKey.load();
    const auto settings = blockSettings();
    const auto outcome = player.process (buffer, midi, settings);

    if (isKey (outcome.selectedKey))
        selectedKey.compare_exchange_strong (selectionBefore, outcome.selectedKey);
    if (outcome.stopped)
        playing.store (false);

    publishLevels();

    // Velloran makes sound only: nothing is passed through and nothing generated.
    midi.clear();
}

// Rendering faster than real time, a block first waits (a bounded time) for the pad files
// still opening and the keys filled from them: an export must not begin without a key only
// because it outran the loader.
void DrovaneProcessor::waitForOpeningFiles()
{
    constexpr juce::uint32 longestWaitMs = 10000;
    const auto deadline = juce::Time::getMillisecondCounter() + longestWaitMs;

    for (auto now = juce::Time::getMillisecondCounter(); (keysLoading.load() > 0 || ! fillsSettled.load()) && now < deadline;
         now = juce::Time::getMillisecondCounter())
        loadFinished.wait ((int) (deadline - now));
}

void DrovaneProcessor::followTransport (int numSamples)
{
    // Read in either mode, so that the held position keeps counting the samples played.
    const auto position = hostPosition.next (getPlayHead(), numSamples, getSampleRate());

    if (isOn (playbackMode->load()))
        playing.store (position.hasValue() && position->getIsPlaying());
}

PadPlayer::BlockSettings DrovaneProcessor::blockSettings()
{
    PadPlayer::BlockSettings settings;
    settings.playing = playing.load();
    settings.midiTriggers = isOn (midiTrigger->load());
    settings.mayWaitForDisk = isNonRealtime();
    settings.volume = volume->load();
    settings.fadeSeconds = fadeSeconds->load();
    settings.crossfadeSeconds = crossfadeSeconds->load();
    settings.requestedKey = requestedKey.exchange (-1);
    return settings;
}

void DrovaneProcessor::publishLevels()
{
    for (int key = 0; key < numKeys; ++key)
        padLevel[(size_t) key].store (player.level (key));
}
