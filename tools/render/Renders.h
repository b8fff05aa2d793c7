#pragma once

#include "OfflineHost.h"
#include "Options.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

/** Ostrevo's generated notes and controllers for the options' preset, key sequence
    (as roots), tempo, sync, length and seed, stamped in seconds. */
std::optional<juce::MidiMessageSequence> renderNotes (const Options& options, std::uint32_t seed, juce::String& error);

/** Velloran's pad bed for the options' pad files, key sequence, crossfade, fade,
    volume and length, block by block into sink (each block and its first frame). False,
    with error set, when it cannot start or the sink ends it. */
bool renderPadBed (const Options& options, const OfflineHost::AudioSink& sink, juce::String& error);

/** The seed a render uses: the one asked for, or a fresh one. */
std::uint32_t chooseSeed (const Options& options);
