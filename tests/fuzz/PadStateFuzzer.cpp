#include "pads/processor/DrovaneProcessor.h"
#include "tests/fuzz/StateFuzzing.h"
#include "tests/pads/ProcessorProbe.h"

#include <cstdint>

// Feeds arbitrary bytes to Velloran's state reader. Paths in the states it accepts are
// queued for the loader thread, which must never block on what they name.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::fuzzedProcessor<DrovaneProcessor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = fuzzing::fuzzedProcessor<DrovaneProcessor>();
    const ProcessorProbe probe (p);

    fuzzing::checkStateInput (p, "Drovane", data, size,
                              [&] { return probe.restoredState(); },
                              [&] (const void* bytes, int length)
                              {
                                  // A state without parameters leaves the pads as they were
                                  // until the next timer tick brings them in line with the key.
                                  p.setStateInformation (bytes, length);
                                  p.syncControllerParameters();
                              });
    return 0;
}
