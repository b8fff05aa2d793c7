#pragma once

#include "pads/engine/PadFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

// What the pad file fuzzers share: the fuzzed bytes as a file on disk (the readers, the
// loader and listening all take files), the formats registered as Velloran registers them,
// and the checks the loader makes before it streams a file.
namespace fuzzing
{
[[noreturn]] inline void failPadFile (const char* what, double value = 0.0)
{
    std::fprintf (stderr, "pad file fuzzer: %s (%g)\n", what, value);
    std::abort();
}

inline juce::AudioFormatManager& padFormats()
{
    struct PadFormats : juce::AudioFormatManager
    {
        PadFormats() { drovane::registerPadFormats (*this); }
    };

    static PadFormats formats;
    return formats;
}

/** Writes the bytes to this process's own file and returns it. Where the opening bytes
    name no format the extension chooses the reader, so inputs of different sizes meet
    each reader that way too; the extension follows the size, so an input always meets
    the same one. */
inline juce::File padFileHolding (const std::uint8_t* data, std::size_t size)
{
    static const char* const extensions[] { ".wav", ".aiff", ".flac", ".ogg", ".mp3" };
    static const auto folder = [] {
        auto made = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("drovane-pad-fuzz-" + juce::String ((int) getpid()));
        made.createDirectory();
        return made;
    }();

    const auto file = folder.getChildFile ("pad").withFileExtension (extensions[size % std::size (extensions)]);
    if (! file.replaceWithData (data, size))
        failPadFile ("could not write the input to a file");
    return file;
}

/** Opened as the loader opens a pad file before it streams it: null where the loader
    refuses it (no reader, no frames, a rate it does not play, or fewer frames than announced). */
inline std::unique_ptr<juce::AudioFormatReader> openAsTheLoaderDoes (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    try
    {
        reader = drovane::createPadReader (padFormats(), file);
    }
    catch (const std::exception&)
    {
        return nullptr;   // the loader refuses what throws as it opens
    }

    if (reader == nullptr)
        return nullptr;

    const auto rate = reader->sampleRate;
    if (reader->lengthInSamples <= 0 || reader->numChannels == 0 || ! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0)
        return nullptr;

    if (! drovane::readsToItsEnd (*reader, file))
        return nullptr;

    return reader;
}
} // namespace fuzzing
