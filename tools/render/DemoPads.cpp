// demo::makePad: the demo's own seamless pad loops.
#include "DemoPads.h"

#include <cmath>

namespace demo
{
namespace
{
// The chord above each key's root (in semitones) and each partial's level.
struct Partial
{
    int semitones;
    float level;
};

constexpr Partial chord[] { { 0, 0.30f }, { 7, 0.22f }, { 12, 0.20f }, { 16, 0.14f }, { 19, 0.10f }, { 24, 0.06f } };
constexpr double lowestRoot = 130.8128;   // C3
constexpr double tau = 6.283185307179586;
} // namespace

juce::AudioBuffer<float> makePad (int key)
{
    const auto frames = (int) (padSampleRate * padSeconds);
    juce::AudioBuffer<float> pad (2, frames);
    pad.clear();

    for (size_t i = 0; i < std::size (chord); ++i)
    {
        const auto frequency = lowestRoot * std::pow (2.0, (key + chord[i].semitones) / 12.0);
        // Whole cycles per loop, so the last frame leads into the first.
        const auto cycles = std::round (frequency * padSeconds);
        // A slow swell, a whole number of times per loop too, and each side a little apart.
        const auto swells = (double) (1 + i % 3);
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = pad.getWritePointer (channel);
            const auto phase = 0.7 * (double) i + 1.3 * channel;
            for (int n = 0; n < frames; ++n)
            {
                const auto t = (double) n / frames;
                const auto swell = 0.75 + 0.25 * std::sin (tau * swells * t + phase);
                samples[n] += (float) (chord[i].level * swell * std::sin (tau * cycles * t + phase));
            }
        }
    }
    return pad;
}
} // namespace demo
