#include "pads/PluginProcessor.h"
#include "tests/fuzz/StateFuzzing.h"
#include "tests/pads/ProcessorProbe.h"

#include <climits>
#include <cstdint>

// Feeds arbitrary bytes to Velloran's state reader. Paths in the states it accepts are
// queued for the loader thread, which must never block on what they name.
namespace
{
// Lives until the process ends and is never destroyed: the framework's shutdown would
// run after the statics it relies on have gone.
DrovaneProcessor& processor()
{
    static auto* instance = new DrovaneProcessor();
    return *instance;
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
    const ProcessorProbe probe (p);

    fuzzing::checkStateInput (p, "Drovane", data, (int) size,
                              [&] { return probe.restoredState(); },
                              [&] (const void* bytes, int length) { p.setStateInformation (bytes, length); });
    return 0;
}
