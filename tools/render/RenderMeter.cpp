// RenderMeter's members and the summary printed from it.
#include "RenderMeter.h"
#include "shared/KeyNames.h"

#include <iostream>

namespace
{
constexpr double windowSeconds = 0.5;
constexpr auto never = std::numeric_limits<juce::int64>::max();

double sumOfSquares (const juce::AudioBuffer<float>& block, int start, int count)
{
    double sum = 0.0;
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel, start);
        for (int i = 0; i < count; ++i)
            sum += (double) samples[i] * samples[i];
    }
    return sum / juce::jmax (1, block.getNumChannels());
}
} // namespace

std::array<bool, drovane::numKeys> RenderMeter::allKeys()
{
    std::array<bool, drovane::numKeys> all;
    all.fill (true);
    return all;
}

RenderMeter::RenderMeter (const KeySequence& keysToMeasure, double rate, const juce::MidiMessageSequence& notes,
                          std::array<bool, drovane::numKeys> keysWithFiles)
    : keys (keysToMeasure), sampleRate (rate), playable (keysWithFiles), windowFrames (juce::jmax ((juce::int64) 1, std::llround (windowSeconds * rate)))
{
    for (size_t i = 0; i < keys.size(); ++i)
        sections.push_back ({ i + 1 < keys.size() ? std::llround (keys[i + 1].seconds * rate) : never });

    int sounding = 0;
    for (const auto* event : notes)
    {
        const auto& message = event->message;
        const auto frame = std::llround (message.getTimeStamp() * rate);
        if (message.isNoteOn() && sounding++ == 0)
            held.push_back ({ frame, never });
        else if (message.isNoteOff() && sounding > 0 && --sounding == 0)
            held.back().second = frame;
    }
}

void RenderMeter::addWritten (const juce::AudioBuffer<float>& block, juce::int64 firstFrame)
{
    const auto lastFrame = firstFrame + block.getNumSamples();
    juce::int64 sectionStart = 0;
    for (auto& section : sections)
    {
        const auto from = juce::jmax (sectionStart, firstFrame), to = juce::jmin (section.end, lastFrame);
        sectionStart = section.end;
        if (from >= to)
            continue;
        const auto start = (int) (from - firstFrame), count = (int) (to - from);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            section.peak = juce::jmax (section.peak, block.getMagnitude (channel, start, count));
        section.squares += sumOfSquares (block, start, count);
        section.frames += count;
    }
    framesWritten = juce::jmax (framesWritten, lastFrame);
}

void RenderMeter::addParts (const juce::AudioBuffer<float>& pads, const juce::AudioBuffer<float>& notes, juce::int64 firstFrame)
{
    for (int done = 0; done < pads.getNumSamples();)
    {
        const auto position = firstFrame + done;
        const auto count = (int) juce::jmin ((juce::int64) (pads.getNumSamples() - done), windowStart + windowFrames - position);
        window.padSquares += sumOfSquares (pads, done, count);
        window.noteSquares += sumOfSquares (notes, done, count);
        done += count;
        if (position + count == windowStart + windowFrames)
            closeWindow();
    }
}

void RenderMeter::closeWindow()
{
    const auto windowEnd = windowStart + windowFrames;
    const auto stretch = std::find_if (held.begin(), held.end(), [&] (const auto& s) { return s.second >= windowEnd; });
    const auto heldThroughout = stretch != held.end() && stretch->first <= windowStart;
    if (heldThroughout && window.padSquares > 0.0 && window.noteSquares > 0.0)
        differences.push_back ((float) (10.0 * std::log10 (window.noteSquares / window.padSquares)));
    windowStart = windowEnd;
    window = {};
}

std::vector<SectionLevel> RenderMeter::getSections() const
{
    std::vector<SectionLevel> levels;
    auto sounding = -1;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = sections[i];
        const auto rms = section.frames > 0 ? (float) std::sqrt (section.squares / (double) section.frames) : 0.0f;
        if (playable[(size_t) keys[i].key])
            sounding = keys[i].key;
        levels.push_back ({ keys[i].key, keys[i].seconds, i + 1 < keys.size() ? keys[i + 1].seconds : getSeconds(),
                            section.peak, rms, sounding });
    }
    return levels;
}

std::optional<float> RenderMeter::getNotesAgainstPads() const
{
    if (differences.empty())
        return std::nullopt;
    auto sorted = differences;
    const auto middle = sorted.begin() + (std::ptrdiff_t) sorted.size() / 2;
    std::nth_element (sorted.begin(), middle, sorted.end());
    return *middle;
}

void printSummary (const RenderMeter& meter, int noteCount, bool clips)
{
    const auto decibels = [] (float level) { return juce::String (juce::Decibels::gainToDecibels (level), 1) + " dB"; };
    std::cout << "length " << juce::String (meter.getSeconds(), 1) << " s, " << noteCount << " notes\n";
    float peak = 0.0f;
    for (const auto& section : meter.getSections())
    {
        std::cout << "  " << juce::String (drovane::keyNames[(size_t) section.key]).paddedRight (' ', 3)
                  << juce::String (section.start, 1).paddedLeft (' ', 6) << " - " << juce::String (section.end, 1).paddedLeft (' ', 5)
                  << " s   peak " << decibels (section.peak).paddedLeft (' ', 9)
                  << "   RMS " << decibels (section.rms).paddedLeft (' ', 9);
        if (section.soundingKey != section.key)
            std::cout << "   no file: " << (section.soundingKey < 0 ? juce::String ("silence")
                                                                     : drovane::keyNames[(size_t) section.soundingKey] + juce::String (" sounds on"));
        std::cout << "\n";
        peak = juce::jmax (peak, section.peak);
    }
    if (const auto notes = meter.getNotesAgainstPads())
        std::cout << "notes " << juce::String (*notes, 1) << " dB against the pads (median of half-second windows "
                  << "while notes are held)\n";
    if (clips && peak > 1.0f)
        std::cout << "warning: the audio peaks at " << decibels (peak) << " and is clipped in the file: "
                  << "lower --gain or --notes-gain, or write --float\n";
}
