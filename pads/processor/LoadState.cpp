// The user's texts of the load states.
#include "pads/processor/LoadState.h"

#include <array>

namespace
{
// In the order of the enum.
constexpr std::array<const char*, 9> texts {
    "",
    "Loading...",
    "Unassigned",
    "Missing or unsupported file",
    "Empty file or unsupported sample rate (8–384 kHz)",
    "Not enough memory for streaming buffers",
    "Could not decode opening audio",
    "Ready",
    "Disk read failed: check the audio file/drive"
};
// Ties the array's length to the last state, so adding a state at the end without a text of its
// own stops the build.
static_assert (texts.size() == (size_t) LoadState::diskFailed + 1, "one text per load state");
} // namespace

juce::String loadStateText (LoadState state)
{
    // The state's value indexes the texts; reading them as UTF-8 keeps the en dash in the rate
    // text intact rather than splitting it into separate bytes.
    return juce::String (juce::CharPointer_UTF8 (texts[(size_t) state]));
}

bool isFailure (LoadState state)
{
    // Every state is listed, with no default case, so a compiler can warn when a new state is left
    // out.
    switch (state)
    {
        case LoadState::missing:
        case LoadState::emptyOrBadRate:
        case LoadState::noMemory:
        case LoadState::undecodable:
        case LoadState::diskFailed:
            return true;
        case LoadState::none:
        case LoadState::loading:
        case LoadState::unassigned:
        case LoadState::ready:
            return false;
    }
    // Reached only by a value outside the listed states, which counts as no failure.
    return false;
}
