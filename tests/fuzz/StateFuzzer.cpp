#include "generative/PluginProcessor.h"
#include "shared/SavedState.h"
#include "tests/support/SavedState.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary bytes to Ostrevo's state reader. Bytes that are not one of its
// saved states must leave the processor exactly as it was; a state it accepts must
// save and reload to the same state.
using testsupport::save;

namespace
{
// Both live until the process ends and are never destroyed: the framework's shutdown
// would run after the statics it relies on have gone.
DrovaneV2Processor& processor()
{
    static auto* instance = new DrovaneV2Processor();
    return *instance;
}

// Loads as a host does, followed by the processor's next timer tick, which brings the root
// parameters in line with the restored root.
void load (DrovaneV2Processor& p, const void* data, int size)
{
    p.setStateInformation (data, size);
    p.syncRootButtons();
}

// What a state sets, one line per item: every parameter, the twelve maps, the root and the
// program. Saved bytes may differ in form (a value written where the tree had none) while
// none of these differ.
juce::StringArray snapshot (DrovaneV2Processor& p)
{
    juce::StringArray lines { "root " + juce::String (p.currentRoot.load()),
                              "program " + juce::String (p.getCurrentProgram()) };

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            lines.add (ranged->getParameterID() + " " + juce::String (ranged->getValue(), 7));

    for (int key = 0; key < DrovaneV2Processor::numKeys; ++key)
    {
        const auto& map = p.rootMaps[(size_t) key];
        lines.add ("map " + juce::String (key) + " " + juce::String::toHexString ((juce::int64) map.selected.load())
                   + " " + juce::String::toHexString ((juce::int64) map.locked.load()));
    }

    return lines;
}

[[noreturn]] void fail (const char* what, const juce::StringArray& expected, const juce::StringArray& actual)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    for (int i = 0; i < juce::jmax (expected.size(), actual.size()); ++i)
        if (expected[i] != actual[i])
            std::fprintf (stderr, "  expected %s, got %s\n", expected[i].toRawUTF8(), actual[i].toRawUTF8());
    std::abort();
}

// The root tag exactly as written: a tag that differs only in letter case is someone else's.
bool hasOurTag (const void* data, int size)
{
    const auto xml = drovane::readStateXml (data, size);
    return xml != nullptr && xml->getTagName() == "DrovaneV2";
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Timers and the parameter tree need the framework; nothing here ever runs its message loop.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) INT_MAX)
        return 0;

    auto& p = processor();
    const auto before = save (p);
    const auto unchanged = snapshot (p);

    load (p, data, (int) size);

    if (! hasOurTag (data, (int) size))
    {
        if (snapshot (p) != unchanged)
            fail ("data that is not a saved state changed the processor", unchanged, snapshot (p));
        if (save (p) != before)
            fail ("data that is not a saved state changed the saved tree", {}, {});
        return 0;
    }

    const auto loaded = snapshot (p);
    const auto saved = save (p);
    if (! hasOurTag (saved.getData(), (int) saved.getSize()))
        fail ("a save does not carry the plug-in's own root tag", {}, {});

    load (p, saved.getData(), (int) saved.getSize());

    if (snapshot (p) != loaded)
        fail ("an accepted state does not save and reload to itself", loaded, snapshot (p));

    return 0;
}
