#include "pads/engine/PadStream.h"
#include "tests/fuzz/PadFileFuzzing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

// Feeds arbitrary bytes to a PadStream playing the file at another rate than its own, as
// the loader makes one: the head, the pages the reader thread converts behind it and the
// loop point. Every frame the audio thread gets is finite and near full scale at most; a
// stream that cannot decode its file says so in readFailed instead of serving frames.
namespace
{
// Far above the file's own rate, so that even a short file spans the head and several pages.
double otherRateThan (double fileRate)
{
    return fileRate == 192000.0 ? 44100.0 : 192000.0;
}

constexpr juce::int64 mostFramesPlayed = PadStream::maxHeadFrames + 3 * PadStream::pageFrames;
constexpr int waitSliceMs = 50;

// The converter's filter rings a little past full scale on a file clipped at it (by a few
// per cent); damage let through is far beyond it, or not a number at all.
constexpr float loudestConverted = 4.0f;

void checkFrame (const float* frame)
{
    for (int channel = 0; channel < 2; ++channel)
        if (! (std::abs (frame[channel]) <= loudestConverted))
            fuzzing::failPadFile ("a frame beyond full scale or not finite", (double) frame[channel]);
}

// Reads frames as the render does: runs from memory, a wait at each page it lacks.
// False once the stream reports it cannot decode its file.
bool play (PadStream& stream, juce::int64 from, juce::int64 count)
{
    PadStream::PageLease lease (stream);
    float left[512], right[512];

    for (auto position = from; position < from + count;)
    {
        const auto wrapped = position % stream.length;
        auto runEnd = wrapped;
        const auto run = lease.readRun (runEnd, (int) std::min ((juce::int64) 512, from + count - position), left, right);

        for (int n = 0; n < run; ++n)
        {
            const float frame[] { left[n], right[n] };
            checkFrame (frame);
        }

        if (run > 0)
        {
            position += run;
            continue;
        }

        // Waits for as long as the stream neither delivers nor fails: the fuzzer's
        // timeout takes a stream that never does either for the hang it is.
        float frame[2];
        while (! lease.waitForFrame (wrapped, 0.5f, frame, waitSliceMs))
            if (stream.readFailed)
                return false;

        checkFrame (frame);
        ++position;
    }

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzzing::padFileHolding (data, size);
    auto reader = fuzzing::openAsTheLoaderDoes (file);
    if (reader == nullptr)
        return 0;

    const auto rate = otherRateThan (reader->sampleRate);
    std::unique_ptr<PadStream> stream;
    try
    {
        stream = std::make_unique<PadStream> (file, std::move (reader), rate);
    }
    catch (const std::exception&)
    {
        return 0;   // refused as undecodable or too large, as the loader refuses it
    }

    // Straight on from the start, then across the loop point.
    if (play (*stream, 0, std::min (stream->length, mostFramesPlayed)))
        play (*stream, std::max ((juce::int64) 0, stream->length - 300), 600);
    return 0;
}
