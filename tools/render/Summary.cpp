#include "Summary.h"
#include "shared/KeyNames.h"

#include <iostream>

std::vector<SectionLevel> measureSections (const juce::AudioBuffer<float>& audio, double sampleRate,
                                           const KeySequence& keys)
{
    std::vector<SectionLevel> sections;
    const auto length = audio.getNumSamples() / sampleRate;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto start = keys[i].seconds;
        const auto end = i + 1 < keys.size() ? keys[i + 1].seconds : length;
        const auto first = juce::jlimit (0, audio.getNumSamples(), (int) (start * sampleRate));
        const auto count = juce::jlimit (0, audio.getNumSamples() - first, (int) (end * sampleRate) - first);
        float peak = 0.0f;
        double squares = 0.0;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            peak = juce::jmax (peak, audio.getMagnitude (channel, first, count));
            const auto rms = count > 0 ? audio.getRMSLevel (channel, first, count) : 0.0f;
            squares += (double) rms * rms;
        }
        const auto rms = (float) std::sqrt (squares / juce::jmax (1, audio.getNumChannels()));
        sections.push_back ({ keys[i].key, start, end, peak, rms });
    }
    return sections;
}

void printSummary (const juce::AudioBuffer<float>& audio, double sampleRate, const KeySequence& keys, int noteCount)
{
    const auto decibels = [] (float level) { return juce::String (juce::Decibels::gainToDecibels (level), 1) + " dB"; };
    std::cout << "length " << juce::String (audio.getNumSamples() / sampleRate, 1) << " s, "
              << noteCount << " notes\n";
    for (const auto& section : measureSections (audio, sampleRate, keys))
        std::cout << "  " << juce::String (drovane::keyNames[(size_t) section.key]).paddedRight (' ', 3)
                  << juce::String (section.start, 1).paddedLeft (' ', 6) << " - " << juce::String (section.end, 1).paddedLeft (' ', 5)
                  << " s   peak " << decibels (section.peak).paddedLeft (' ', 9)
                  << "   RMS " << decibels (section.rms).paddedLeft (' ', 9) << "\n";
}
