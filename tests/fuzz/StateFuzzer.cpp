#include "generative/processor/DrovaneV2Processor.h"
#include "tests/fuzz/StateFuzzing.h"

#include <cstdint>

// Feeds arbitrary bytes to Ostrevo's state reader.
namespace
{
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
    fuzzing::fuzzedProcessor<DrovaneV2Processor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = fuzzing::fuzzedProcessor<DrovaneV2Processor>();
    fuzzing::checkStateInput (p, "DrovaneV2", data, size,
                              [&] { return snapshot (p); },
                              [&] (const void* bytes, int length) { load (p, bytes, length); });
    return 0;
}
