#pragma once

#include "shared/KeyNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** Which file a key without one of its own plays: the nearest key that has one, transposed
    by the interval between them. Every key lies within six semitones of every other, so
    any file at all fills every key; at an equal distance the file above wins, transposed
    down, because a pad keeps its character better pitched down than up. */
namespace keyfill
{
struct Source
{
    int key = -1;        // the key whose file plays, 0 (C) to 11 (B)
    int semitones = 0;   // how far it is transposed: -6 .. +6, up when positive

    bool operator== (const Source& other) const noexcept { return key == other.key && semitones == other.semitones; }
    bool operator!= (const Source& other) const noexcept { return ! (*this == other); }
};

using Sources = std::array<std::optional<Source>, drovane::numKeys>;

/** For each key without a file, where it is filled from; nothing for a key with a file
    of its own, and nothing anywhere when no key has one. */
Sources chooseSources (const std::array<bool, drovane::numKeys>& hasFile) noexcept;

/** What a filled key plays, as the user reads it: "plays C +2 semitones: Warm Pad C.wav". */
juce::String describe (const Source& source, const juce::String& fileName);
} // namespace keyfill
