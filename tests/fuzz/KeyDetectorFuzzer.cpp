#include "pads/engine/KeyDetector.h"
#include "tests/fuzz/PadFileFuzzing.h"

#include <cmath>
#include <cstdint>

// Feeds arbitrary bytes to listening as the loader and the render tool listen to a pad
// file: either a key heard with figures in their ranges, an unsure verdict with its
// reason, or a reason the file could not be read.
namespace
{
bool within (float value, float low, float high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

void check (const drovane::HeardKey& heard)
{
    if (heard.key.has_value() != (heard.unsure == drovane::Unsure::none))
        fuzzing::failPadFile ("a key heard and a reason to be unsure, or neither");
    if (heard.key.has_value() && (*heard.key < 0 || *heard.key > 11))
        fuzzing::failPadFile ("a key outside C..B", (double) *heard.key);
    if (! within (heard.confidence, 0.0f, 1.0f))
        fuzzing::failPadFile ("a confidence outside 0..1", (double) heard.confidence);
    if (! within (heard.tuningCents, -50.0f, 50.0f))
        fuzzing::failPadFile ("a tuning outside -50..50 cents", (double) heard.tuningCents);
    for (const auto weight : heard.chroma)
        if (! within (weight, 0.0f, 1.0f))
            fuzzing::failPadFile ("a pitch class weighing outside 0..1", (double) weight);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    drovane::KeyDetector detector;
    const auto file = fuzzing::padFileHolding (data, size);

    juce::String error;
    if (const auto heard = drovane::listenToFile (file, fuzzing::padFormats(), detector, error))
        check (*heard);
    else if (error.isEmpty())
        fuzzing::failPadFile ("listening failed without saying why");

    return 0;
}
