#include "generative/PluginProcessor.h"
#include "tests/fuzz/StateFuzzing.h"

#include <climits>
#include <cstdint>

// Feeds arbitrary bytes to Ostrevo's state reader.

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

// What a state sets, one line per item: every parameter, the twelve maps, the root and the program.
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
    fuzzing::checkStateInput (p, "DrovaneV2", data, (int) size,
                              [&] { return snapshot (p); },
                              [&] (const void* bytes, int length) { load (p, bytes, length); });
    return 0;
}
