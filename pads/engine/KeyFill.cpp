// The nearest-file choice for keys without a file of their own.
#include "pads/engine/KeyFill.h"

#include <cstdlib>

namespace keyfill
{
Sources chooseSources (const std::array<bool, drovane::numKeys>& hasFile) noexcept
{
    constexpr int keys = drovane::numKeys;
    Sources sources;

    for (int key = 0; key < keys; ++key)
    {
        if (hasFile[(size_t) key])
            continue;

        // Above first at each distance: a tie goes to the file above, played lower.
        for (int distance = 1; distance <= keys / 2 && ! sources[(size_t) key].has_value(); ++distance)
        {
            if (const auto above = (key + distance) % keys; hasFile[(size_t) above])
                sources[(size_t) key] = Source { above, -distance };
            else if (const auto below = (key - distance + keys) % keys; hasFile[(size_t) below])
                sources[(size_t) key] = Source { below, distance };
        }
    }

    return sources;
}

juce::String describe (const Source& source, const juce::String& fileName)
{
    const auto interval = (source.semitones > 0 ? "+" : "") + juce::String (source.semitones)
                        + (std::abs (source.semitones) == 1 ? " semitone" : " semitones");
    return "plays " + juce::String (drovane::keyNames[(size_t) source.key]) + " " + interval + ": " + fileName;
}
} // namespace keyfill
