// The Queen Mary key detector run on a mono mix, block by block with its own hop.
#include "QueenMaryKey.h"

#include <dsp/keydetection/GetKeyMode.h>

#include <cmath>
#include <map>
#include <vector>

std::optional<int> queenMaryTonic (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Its filters are laid out for whole rates: a rate such as 44100.000001 is 44100.
    GetKeyMode keyMode ((int) std::lround (sampleRate), 440.0f, 10.0, 10.0);
    const auto block = (int) keyMode.getBlockSize(), hop = (int) keyMode.getHopSize();
    std::vector<double> frame ((size_t) block);
    std::map<int, int> counts;

    for (int start = 0; start + block <= audio.getNumSamples(); start += hop)
    {
        for (int i = 0; i < block; ++i)
        {
            auto sum = 0.0;
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                sum += audio.getSample (channel, start + i);
            frame[(size_t) i] = sum / audio.getNumChannels();
        }
        ++counts[keyMode.process (frame.data())];
    }

    // Keys 1-12 are C to B major, 13-24 their minors; 0 is none.
    counts.erase (0);
    if (counts.empty())
        return std::nullopt;
    const auto most = std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    return (most->first - 1) % 12;
}
