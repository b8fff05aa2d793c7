// RenderMeter's members: levels per key section and of the notes against the pads.
#include "RenderMeter.h"

namespace
{
// At 48000 Hz this gives 24000 frames per window. The constructor keeps at least one frame.
constexpr double windowSeconds = 0.5;
// The end of the last section, and of a held stretch whose final note never ends.
constexpr auto never = std::numeric_limits<juce::int64>::max();

juce::String nameOf (const KeyChange& change)
{
    return change.name.isNotEmpty() ? change.name : juce::String (drovane::keyNames[(size_t) change.key]);
}

// Averaged over channels, so dividing the total by a frame count gives the mean square per channel
// sample. jmax avoids a division by zero for a buffer with no channels.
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
    // Sections are contiguous: each ends where the next key starts, and the last never ends. For
    // keys at 0 s and 14 s at 48000 Hz, the first section ends at frame 672000.
    for (size_t i = 0; i < keys.size(); ++i)
        sections.push_back ({ i + 1 < keys.size() ? std::llround (keys[i + 1].seconds * rate) : never });

    // Overlapping notes merge into one stretch by counting. Note-ons at 1 s and 2 s with offs at 3
    // s and 4 s give a single stretch from 1 s to 4 s. A note-off with nothing sounding is
    // ignored.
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
    // The first section starts at frame 0 whatever the first key's time. Each section takes only
    // the part of the block that overlaps it.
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
    // The largest frame end seen so far, which getSeconds turns into the length.
    framesWritten = juce::jmax (framesWritten, lastFrame);
}

void RenderMeter::addParts (const juce::AudioBuffer<float>& pads, const juce::AudioBuffer<float>& notes, juce::int64 firstFrame)
{
    // Blocks must arrive in order and without gaps, with pads and notes the same length, because
    // windowStart only moves forward. Each block is split at window boundaries, and a window
    // closes when a piece reaches its end exactly.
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
    // Stretches are ordered and disjoint, so the first one ending at or after the window's end is
    // the only one that can cover the window. It counts only if it also began by the window's
    // start.
    const auto stretch = std::find_if (held.begin(), held.end(), [&] (const auto& s) { return s.second >= windowEnd; });
    const auto heldThroughout = stretch != held.end() && stretch->first <= windowStart;
    // Windows where either part is silent are skipped, since the log of zero is undefined.
    // Example: note squares of 0.01 against pad squares of 0.1 give -10 dB.
    if (heldThroughout && window.padSquares > 0.0 && window.noteSquares > 0.0)
        differences.push_back ((float) (10.0 * std::log10 (window.noteSquares / window.padSquares)));
    // A final window the render stops inside is never closed, so it does not count.
    windowStart = windowEnd;
    window = {};
}

std::vector<SectionLevel> RenderMeter::getSections() const
{
    std::vector<SectionLevel> levels;
    const KeyChange* sounding = nullptr;
    // Tracks the latest key with a file. Until one appears, soundingKey is -1.
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& section = sections[i];
        const auto rms = section.frames > 0 ? (float) std::sqrt (section.squares / (double) section.frames) : 0.0f;
        if (playable[(size_t) keys[i].key])
            sounding = &keys[i];
        // The first key is selected before the start: it sounds from there, whatever its time.
        levels.push_back ({ keys[i].key, nameOf (keys[i]), i == 0 ? 0.0 : keys[i].seconds,
                            i + 1 < keys.size() ? keys[i + 1].seconds : getSeconds(), section.peak, rms,
                            sounding != nullptr ? sounding->key : -1, sounding != nullptr ? nameOf (*sounding) : juce::String() });
    }
    return levels;
}

std::optional<float> RenderMeter::getNotesAgainstPads() const
{
    if (differences.empty())
        return std::nullopt;
    auto sorted = differences;
    // Works on a copy so the method stays const. For an even count it takes the upper of the two
    // middle values: with 4 values, index 2.
    const auto middle = sorted.begin() + (std::ptrdiff_t) sorted.size() / 2;
    std::nth_element (sorted.begin(), middle, sorted.end());
    return *middle;
}
