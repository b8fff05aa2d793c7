#pragma once

#include "shared/SavedState.h"
#include "tests/support/SavedState.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The check both state fuzzers make of one input: bytes that are not one of the
// plug-in's saved states leave it exactly as it was, down to the bytes it saves; a state
// it accepts saves and reloads to the same state.
namespace fuzzing
{
/** The processor a fuzzer feeds, made once inside a running framework (timers and the
    parameter tree need it; nothing here runs its message loop). Neither is ever
    destroyed: the framework's shutdown would run after the statics it relies on have gone. */
template <typename Processor>
Processor& fuzzedProcessor()
{
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new Processor();
    juce::ignoreUnused (framework);
    return *instance;
}

[[noreturn]] inline void fail (const char* what, const juce::StringArray& expected, const juce::StringArray& actual)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    for (int i = 0; i < juce::jmax (expected.size(), actual.size()); ++i)
        if (expected[i] != actual[i])
            std::fprintf (stderr, "  expected %s, got %s\n", expected[i].toRawUTF8(), actual[i].toRawUTF8());
    std::abort();
}

// The root tag exactly as written: a tag that differs only in letter case is someone else's.
inline bool hasTag (const void* data, int size, const char* rootTag)
{
    const auto xml = drovane::readStateXml (data, size);
    return xml != nullptr && xml->getTagName() == rootTag;
}

/** snapshot() lists what a state sets, one line per item (saved bytes may differ in form
    while none of these differ); load (data, size) restores as the host does, followed by
    whatever the processor does on its next timer tick. */
template <typename Snapshot, typename Load>
void checkStateInput (juce::AudioProcessor& processor, const char* rootTag, const std::uint8_t* data, std::size_t bytes,
                      Snapshot&& snapshot, Load&& load)
{
    if (bytes > (std::size_t) INT_MAX)
        return;

    const auto size = (int) bytes;
    const auto before = testsupport::save (processor);
    const auto unchanged = snapshot();

    load (data, size);

    if (! hasTag (data, size, rootTag))
    {
        if (snapshot() != unchanged)
            fail ("data that is not a saved state changed the processor", unchanged, snapshot());
        if (testsupport::save (processor) != before)
            fail ("data that is not a saved state changed the saved bytes", {}, {});
        return;
    }

    const auto loaded = snapshot();
    const auto saved = testsupport::save (processor);
    if (! hasTag (saved.getData(), (int) saved.getSize(), rootTag))
        fail ("a save does not carry the plug-in's own root tag", {}, {});

    load (saved.getData(), (int) saved.getSize());

    if (snapshot() != loaded)
        fail ("an accepted state does not save and reload to itself", loaded, snapshot());
}
} // namespace fuzzing
