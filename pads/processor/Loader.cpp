// DrovaneProcessor's pad files: requests from any thread, opened and freed on its loader thread.
#include "pads/processor/DrovaneProcessor.h"

#include "pads/engine/PadFormats.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
struct LoadResult
{
    std::shared_ptr<PadStream> stream;
    LoadState status;
};

bool isPlayable (const juce::AudioFormatReader& reader)
{
    const auto rate = reader.sampleRate;
    return reader.lengthInSamples > 0 && reader.numChannels > 0
        && std::isfinite (rate) && rate >= 8000.0 && rate <= 384000.0;
}

// Runs on the loader thread only; every failure becomes a status, nothing escapes.
// The stream serves its frames at playbackRate (0 while no host has said its rate),
// transposed by the given semitones.
LoadResult openStream (juce::AudioFormatManager& formats, const juce::File& file, double playbackRate, int semitones = 0)
{
    if (file.getFullPathName().isEmpty())
        return { nullptr, LoadState::unassigned };

    if (! PadStream::isStreamable (file))
        return { nullptr, LoadState::missing };

    std::unique_ptr<juce::AudioFormatReader> reader;
    try
    {
        reader = drovane::createPadReader (formats, file);
    }
    catch (const std::exception&)
    {
        // A malformed header can make a decoder ask for absurd amounts of memory.
    }

    if (reader == nullptr)
        return { nullptr, LoadState::missing };

    if (! isPlayable (*reader))
        return { nullptr, LoadState::emptyOrBadRate };

    // A file cut short would loop with a long silence: it points the user at the file.
    if (! drovane::readsToItsEnd (*reader, file))
        return { nullptr, LoadState::diskFailed };

    try
    {
        return { std::make_shared<PadStream> (file, std::move (reader), playbackRate, semitones), LoadState::ready };
    }
    catch (const std::bad_alloc&)
    {
        return { nullptr, LoadState::noMemory };
    }
    catch (const std::exception&)
    {
        return { nullptr, LoadState::undecodable };
    }
}
} // namespace

//==============================================================================
bool DrovaneProcessor::loadFile (int key, const juce::File& file)
{
    if (! isKey (key))
        return false;

    {
        const juce::ScopedLock lock (loaderLock);
        padFiles[(size_t) key] = file;
        loadState[(size_t) key] = LoadState::loading;
        loadPending[(size_t) key] = true;
        countKeysLoading();
    }

    notify();
    return true;
}

std::array<juce::File, DrovaneProcessor::numKeys> DrovaneProcessor::assignFiles (const std::array<juce::File, numKeys>& given)
{
    const auto isSet = [] (const juce::File& file) { return file.getFullPathName().isNotEmpty(); };

    std::array<juce::File, numKeys> before;
    {
        const juce::ScopedLock lock (loaderLock);
        before = padFiles;
    }

    juce::Array<juce::File> folders;
    for (int key = 0; key < numKeys; ++key)
    {
        if (isSet (given[(size_t) key]))
        {
            loadFile (key, given[(size_t) key]);
            folders.addIfNotAlreadyThere (given[(size_t) key].getParentDirectory());
        }
    }

    std::array<juce::File, numKeys> found;
    for (int key = 0; key < numKeys; ++key)
    {
        const auto& lost = before[(size_t) key];
        if (isSet (given[(size_t) key]) || ! isSet (lost) || lost.existsAsFile())
            continue;

        for (const auto& folder : folders)
        {
            if (const auto moved = folder.getChildFile (lost.getFileName()); moved.existsAsFile())
            {
                found[(size_t) key] = moved;
                loadFile (key, moved);
                break;
            }
        }
    }

    return found;
}

juce::String DrovaneProcessor::getFileName (int key) const
{
    if (! isKey (key))
        return {};

    const juce::ScopedLock lock (loaderLock);
    return padFiles[(size_t) key].getFileName();
}

std::optional<DrovaneProcessor::Fill> DrovaneProcessor::getFill (int key) const
{
    if (! isKey (key))
        return {};

    const juce::ScopedLock lock (loaderLock);
    if (const auto& fill = fills[(size_t) key])
        return fill->fill;

    return {};
}

LoadState DrovaneProcessor::getLoadState (int key) const
{
    if (! isKey (key))
        return LoadState::none;

    const juce::ScopedLock lock (loaderLock);
    return loadState[(size_t) key];
}

juce::String DrovaneProcessor::getLoadStatus (int key) const
{
    return loadStateText (getLoadState (key));
}

//==============================================================================
void DrovaneProcessor::run()
{
    while (! threadShouldExit())
    {
        runLoaderPass();
        wait (20);
    }
}

// Asks the thread that runs the pass whether to stop, not the loader thread as such:
// a test that has stopped the loader drives the passes itself, one at a time.
void DrovaneProcessor::runLoaderPass()
{
    reloadStreamsAtOtherRates();

    for (int key = 0; key < numKeys && ! juce::Thread::currentThreadShouldExit(); ++key)
        loadPendingKey (key);

    markFailedStreams();
    refillKeys();
    releaseRetiredBanks();
}

void DrovaneProcessor::loadPendingKey (int key)
{
    const auto slot = (size_t) key;
    juce::File file;
    double rate = 0.0;

    {
        const juce::ScopedLock lock (loaderLock);
        if (! loadPending[slot])
            return;

        loadPending[slot] = false;
        file = padFiles[slot];
        rate = playbackRate.load();
    }

    auto result = openStream (formatManager, file, rate);

    {
        // A newer request arrived while the file was opening: it wins on the next
        // pass, and this result is dropped (outside the lock, as a stream joins its thread).
        const juce::ScopedLock lock (loaderLock);
        if (loadPending[slot])
            return;

        // The host changed its rate while the file was opening: load it again for the new one.
        if (rate != playbackRate.load())
        {
            loadPending[slot] = true;
            return;
        }
    }

    // A failed load publishes an empty handle, so the key's previous file stops too.
    publishBank (key, std::move (result.stream));

    {
        const juce::ScopedLock lock (loaderLock);
        fills[slot].reset();   // the key is filled again, if it must be, after the loads
        if (! loadPending[slot])
            loadState[slot] = result.status;
        countKeysLoading();
    }
}

// A host's new rate: every stream at another rate is loaded again, converted for it, the
// way its file was loaded. The keys that are ready show "Loading..." at once; the loader's
// next pass finds which of them need converting and leaves the others ready.
void DrovaneProcessor::changePlaybackRate (double rate)
{
    {
        const juce::ScopedLock lock (loaderLock);
        playbackRate.store (rate);

        for (size_t key = 0; key < (size_t) numKeys; ++key)
        {
            if (loadState[key] == LoadState::ready)
            {
                loadState[key] = LoadState::loading;
                rateCheckPending[key] = true;
            }
        }

        countKeysLoading();
    }

    notify();
}

void DrovaneProcessor::reloadStreamsAtOtherRates()
{
    const juce::ScopedLock lock (loaderLock);
    const auto rate = playbackRate.load();

    for (size_t key = 0; key < (size_t) numKeys; ++key)
    {
        const auto checked = std::exchange (rateCheckPending[key], false);
        const auto& stream = latestBank->streams[key];

        // A fill is made again for the new rate when the keys are refilled.
        if (loadPending[key] || fills[key].has_value())
            continue;

        if (rate > 0.0 && stream != nullptr && stream->sampleRate != rate)
        {
            loadPending[key] = true;
            loadState[key] = LoadState::loading;
        }
        else if (checked)
        {
            loadState[key] = LoadState::ready;
        }
    }

    countKeysLoading();
}

// An offline render waits on this count for the keys still opening or converting.
void DrovaneProcessor::countKeysLoading()
{
    keysLoading.store ((int) std::count (loadState.begin(), loadState.end(), LoadState::loading));
    fillsSettled.store (false);
    loadFinished.signal();
}

void DrovaneProcessor::publishBank (int key, std::shared_ptr<PadStream> stream)
{
    auto bank = std::make_unique<Bank> (*latestBank);
    bank->streams[(size_t) key] = std::move (stream);

    retiredBanks.push_back (std::move (latestBank));
    latestBank = std::move (bank);
    publishedBank.exchange (latestBank.get());
}

// A stream that failed while streaming marks the file it reads as failed: its own key's,
// or, for a fill, its source key's, which then fills the keys it filled from elsewhere.
// A filled key never shows its source's failure as its own.
void DrovaneProcessor::markFailedStreams()
{
    const juce::ScopedLock lock (loaderLock);

    for (size_t key = 0; key < (size_t) numKeys; ++key)
    {
        const auto& stream = latestBank->streams[key];
        if (loadPending[key] || stream == nullptr || ! stream->readFailed.load())
            continue;

        const auto& fill = fills[key];
        const auto fileKey = fill.has_value() ? (size_t) fill->fill.source.key : key;

        if (! loadPending[fileKey] && padFiles[fileKey] == stream->file && loadState[fileKey] != LoadState::diskFailed)
        {
            loadState[fileKey] = LoadState::diskFailed;
            countKeysLoading();
        }
    }
}

// Keys without a usable file of their own play the nearest one's, transposed, each from a
// stream of its own. Worked out again after every pass from the streams the files loaded
// into, so that a file assigned, failed or removed, the switch turned and the host's rate
// all come down to the same comparison; only a fill that changes makes a new stream.
void DrovaneProcessor::refillKeys()
{
    std::array<bool, numKeys> hasFile {};
    std::array<bool, numKeys> pending {};
    std::array<std::optional<FillStream>, numKeys> current;
    double rate = 0.0;

    {
        const juce::ScopedLock lock (loaderLock);
        // A file counts as failed once its state says so, so that a key is never filled
        // while its status still reads "Ready".
        for (size_t key = 0; key < (size_t) numKeys; ++key)
            hasFile[key] = latestBank->streams[key] != nullptr && ! fills[key].has_value() && loadState[key] != LoadState::diskFailed;

        pending = loadPending;
        current = fills;
        rate = playbackRate.load();
    }

    const auto sources = isOn (fillKeys->load()) ? keyfill::chooseSources (hasFile) : keyfill::Sources {};

    for (size_t key = 0; key < (size_t) numKeys && ! juce::Thread::currentThreadShouldExit(); ++key)
    {
        // A key still loading is filled, if it must be, once its load is through.
        if (hasFile[key] || pending[key])
            continue;

        std::optional<FillStream> wanted;
        if (const auto& source = sources[key])
            wanted = FillStream { { *source, latestBank->streams[(size_t) source->key]->file }, rate };

        if (wanted == current[key])
            continue;

        // A fill that cannot be opened leaves the key silent, and is not tried again each
        // pass: its source's own stream will fail as well, and that changes the fills.
        std::shared_ptr<PadStream> stream;
        if (wanted.has_value())
            stream = openStream (formatManager, wanted->fill.file, rate, wanted->fill.source.semitones).stream;

        if (stream != nullptr || latestBank->streams[key] != nullptr)
            publishBank ((int) key, std::move (stream));

        const juce::ScopedLock lock (loaderLock);
        fills[key] = wanted;
    }

    fillsSettled.store (true);
    loadFinished.signal();
}

void DrovaneProcessor::releaseRetiredBanks()
{
    // The order matters: a bank the audio thread is about to adopt is announced
    // before it moves into bankInUse, and a stream the player goes on reading from an
    // older bank is named by the player before that bank leaves bankInUse; reading them
    // the other way round could miss either.
    const auto* acquiring = bankBeingAcquired.load();
    const auto* inUse = bankInUse.load();
    const auto read = player.streamsRead();

    const auto holds = [] (const Bank* bank, const PadStream* stream)
    {
        return bank != nullptr && std::any_of (bank->streams.begin(), bank->streams.end(),
                                               [stream] (const std::shared_ptr<PadStream>& held) { return held.get() == stream; });
    };

    // Streams the player reads that no bank staying anyway holds: a retired bank that
    // holds one stays too.
    std::array<const PadStream*, std::tuple_size<PadPlayer::StreamsRead>::value> orphans {};
    std::transform (read.begin(), read.end(), orphans.begin(), [&] (const PadStream* stream) -> const PadStream*
    {
        return stream == nullptr || holds (latestBank.get(), stream) || holds (acquiring, stream) || holds (inUse, stream) ? nullptr : stream;
    });

    const auto holdsAnOrphan = [&] (const Bank& bank)
    {
        return std::any_of (orphans.begin(), orphans.end(), [&] (const PadStream* stream) { return stream != nullptr && holds (&bank, stream); });
    };

    retiredBanks.erase (std::remove_if (retiredBanks.begin(), retiredBanks.end(),
                                        [acquiring, inUse, &holdsAnOrphan] (const std::unique_ptr<Bank>& bank)
                                        {
                                            return bank.get() != acquiring && bank.get() != inUse && ! holdsAnOrphan (*bank);
                                        }),
                        retiredBanks.end());
}
