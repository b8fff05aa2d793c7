#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <variant>

namespace drovane
{
/** How the samples of an uncompressed file are stored. */
enum class SampleEncoding
{
    unsigned8, signed8,
    signed16, signed24, signed32,
    float32, float64
};

/** Where the frames of a WAV, RF64, AIFF or AIFF-C file lie and how they are stored,
    as its header says. Every field is bounded: frameBytes is channels times the bytes
    of one sample, and dataStart lies inside the file. */
struct PcmLayout
{
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0;   // as the header names them (12 in a 16-bit container, say)
    SampleEncoding encoding = SampleEncoding::signed16;
    bool bigEndian = false;
    juce::int64 dataStart = 0;   // byte offset of frame 0
    juce::int64 frames = 0;      // as announced: a file cut short holds fewer

    int bytesPerSample() const noexcept;
    int frameBytes() const noexcept { return channels * bytesPerSample(); }
};

/** Why a header was refused, in words for the user: "12-bit samples packed ...". */
using PcmRefusal = juce::String;

/** Reads the header of a WAV or RF64 file (RIFF/RF64 ... WAVE) from the start of input. */
std::variant<PcmLayout, PcmRefusal> readWavLayout (juce::InputStream& input);

/** Reads the header of an AIFF or AIFF-C file (FORM ... AIFF/AIFC) from the start of input. */
std::variant<PcmLayout, PcmRefusal> readAiffLayout (juce::InputStream& input);
} // namespace drovane
