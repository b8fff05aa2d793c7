// renderPadBed: Velloran's pad bed, block by block, from the processor or its bundle.
#include "OfflineHost.h"
#include "Processors.h"
#include "Renders.h"
#include "pads/engine/PadFormats.h"
#include "pads/processor/DrovaneProcessor.h"
#include "pads/processor/PadParameters.h"
#include "pads/processor/PadState.h"
#include "shared/SavedState.h"

#include <thread>

namespace
{
// The parameters the pad render sets, as Velloran's table declares them.
constexpr ParameterRef refTo (const padparameters::Continuous& parameter)
{
    return { parameter.id, parameter.name, parameter.minimum, parameter.maximum };
}

constexpr ParameterRef refTo (const padparameters::Switch& parameter)
{
    return { parameter.id, parameter.name, 0.0f, 1.0f };
}

// Key changes are note-ons of the key, as a keyboard would play them.
constexpr int keyNote = 60;
constexpr int keyVelocity = 100;

// How long to wait for the pad files to open before the first block.
constexpr int loadTimeoutMilliseconds = 30000;

// The state a project holds for Velloran with these pad files and the first key, filling
// keys without a file or not: set in the state, so that the loader knows before it loads.
juce::MemoryBlock padState (const Options& options)
{
    PadState state;
    state.files = options.padFiles;
    state.selectedKey = options.keys.front().key;
    state.parameters = juce::ValueTree (PadState::parametersType);
    drovane::setParam (state.parameters, padparameters::fillKeys.id, options.fillKeys ? 1 : 0);
    juce::MemoryBlock data;
    writePadState (state, data);
    return data;
}

// With --fill, each key without a file filled as the tool expects it to be.
bool isFilled (const DrovaneProcessor& processor, const Options& options)
{
    const auto fills = fillSources (options);
    for (int key = 0; key < drovane::numKeys; ++key)
    {
        const auto fill = processor.getFill (key);
        if (fill.has_value() != fills[(size_t) key].has_value() || (fill.has_value() && fill->source != *fills[(size_t) key]))
            return false;
    }
    return true;
}

// Every file given, read to its end with Velloran's own readers: what the tool hands a
// bundle it cannot watch load, and what a fill source damaged past its opening would
// otherwise leave silent without a word. A damaged file names itself.
bool checkFilesReadWhole (const Options& options, juce::String& error)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    juce::AudioBuffer<float> chunk;

    for (const auto& file : options.padFiles)
    {
        if (file == juce::File())
            continue;

        const auto reader = PadStream::isStreamable (file) ? drovane::createPadReader (formats, file) : nullptr;
        auto whole = reader != nullptr && drovane::readsToItsEnd (*reader, file);
        if (whole)
        {
            constexpr int chunkFrames = 1 << 16;
            chunk.setSize ((int) reader->numChannels, chunkFrames, false, false, true);
            for (juce::int64 start = 0; whole && start < reader->lengthInSamples; start += chunkFrames)
                whole = reader->read (&chunk, 0, (int) juce::jmin ((juce::int64) chunkFrames, reader->lengthInSamples - start), start, true, true);
        }

        if (! whole)
        {
            error = "Velloran cannot play " + file.getFullPathName() + ": "
                  + loadStateText (reader == nullptr ? LoadState::missing : LoadState::diskFailed);
            return false;
        }
    }
    return true;
}

// Waits for the files to open and the keys to be filled, or for a given file to fail:
// then the keys are filled around it, and the check that follows names it at once.
bool waitForPadFiles (juce::AudioProcessor& processor, const Options& options)
{
    auto* linked = dynamic_cast<DrovaneProcessor*> (&processor);
    if (linked == nullptr)
    {
        // A loaded bundle shows nothing of its loader: give it a moment.
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        return true;
    }
    const auto isLoading = [&]
    {
        auto loading = false;
        for (size_t key = 0; key < options.padFiles.size(); ++key)
        {
            const auto state = linked->getLoadState ((int) key);
            if (options.padFiles[key] != juce::File() && isFailure (state))
                return false;
            loading = loading || state == LoadState::loading;
        }
        return loading || ! isFilled (*linked, options);
    };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) loadTimeoutMilliseconds;
    while (isLoading())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

// Every file given must play. A key of the sequence without one keeps the key before it
// sounding, as on stage: that is refused unless --fill fills it or --allow-missing says
// it is meant.
bool checkPadFiles (juce::AudioProcessor& processor, const Options& options, juce::String& error)
{
    auto* linked = dynamic_cast<DrovaneProcessor*> (&processor);
    const auto stateOf = [linked] (int key) { return linked != nullptr ? linked->getLoadStatus (key) : juce::String ("no file"); };
    for (int key = 0; key < drovane::numKeys && linked != nullptr; ++key)
        if (options.padFiles[(size_t) key] != juce::File() && linked->getLoadState (key) != LoadState::ready)
        {
            error = "Velloran cannot play " + options.padFiles[(size_t) key].getFullPathName() + ": " + stateOf (key);
            return false;
        }
    const auto fills = fillSources (options);
    for (const auto& change : options.keys)
        if (! options.allowMissing && options.padFiles[(size_t) change.key] == juce::File() && ! fills[(size_t) change.key].has_value())
        {
            const juce::String name (drovane::keyNames[(size_t) change.key]);
            error = "key " + name + " at " + juce::String (change.seconds) + " s has no pad file to play (" + stateOf (change.key)
                  + "): give it one (--pad " + name + "=FILE), --fill to play the nearest file transposed, or --allow-missing"
                  + " to keep the key before it sounding";
            return false;
        }
    if (linked != nullptr && ! isFilled (*linked, options))
    {
        error = "Velloran did not fill the keys without a file from the nearest files";
        return false;
    }
    return true;
}
} // namespace

bool renderPadBed (const Options& options, const OfflineHost::AudioSink& sink, juce::String& error)
{
    if (! checkFilesReadWhole (options, error))
        return false;

    auto processor = makeProcessor (Plugin::velloran, options.plugins, options.sampleRate, options.blockSize, error);
    if (processor == nullptr)
        return false;

    const auto state = padState (options);
    restorePluginState (*processor, state);

    OfflineHost host (*processor, options.sampleRate, options.blockSize, options.tempo);
    if (! host.setParameter (refTo (padparameters::crossfade), (float) options.crossfade)
        || ! host.setParameter (refTo (padparameters::fade), (float) options.fade)
        || ! host.setParameter (refTo (padparameters::volume), (float) options.volume)
        || ! host.setParameter (refTo (padparameters::midiTrigger), 1.0f))
    {
        error = "the Velloran processor lacks the parameters this tool sets";
        return false;
    }
    // Set again as a host sets it, to find out whether this Velloran can fill at all.
    if (! host.setParameter (refTo (padparameters::fillKeys), options.fillKeys ? 1.0f : 0.0f) && options.fillKeys)
    {
        error = "this Velloran cannot fill keys without a file (no \"" + juce::String (padparameters::fillKeys.name) + "\")";
        return false;
    }
    if (! waitForPadFiles (*processor, options))
    {
        error = "the pad files did not open within " + juce::String (loadTimeoutMilliseconds / 1000) + " s";
        return false;
    }
    if (! checkPadFiles (*processor, options, error))
        return false;
    // The first key is selected (by the state) before playback starts, as a player picks
    // a key and then presses start: its crossfade runs on through the silence, and only
    // the master fade opens the render.
    host.idle (std::llround (options.crossfade * options.sampleRate) + options.blockSize);
    host.setParameter (refTo (padparameters::play), 1.0f);

    juce::MidiMessageSequence input;
    for (const auto& change : KeySequence (options.keys.begin() + 1, options.keys.end()))
        input.addEvent (juce::MidiMessage::noteOn (1, keyNote + change.key, (juce::uint8) keyVelocity).withTimeStamp (change.seconds));

    Progress progress ("pads", options.lengthSeconds);
    if (! host.render (options.numFrames(), input, sink, nullptr, progress))
    {
        error = "the render stopped";
        return false;
    }
    // A file that fails while it streams (cut short since, its disk gone) holds and fades
    // as on stage: a render of that is not what was asked for, whether the file played
    // for its own key or filled others, and whether or not the tool sees the loader.
    return checkPadFiles (*processor, options, error) && checkFilesReadWhole (options, error);
}
