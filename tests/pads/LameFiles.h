#pragma once

#include "tests/support/TestAudioFiles.h"

#include <cmath>

// MP3 files encoded by LAME at test time, from loops of the test's own making.
namespace testsupport
{
/** The lame encoder on PATH, or a default File when it is not installed. */
inline juce::File lameExecutable()
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
        if (const auto lame = juce::File::createFileWithoutCheckingPath (folder).getChildFile ("lame"); lame.existsAsFile())
            return lame;

    return {};
}

/** Encodes a 16-bit WAV with LAME and its gapless tag; a default File if that failed. */
inline juce::File encodeMp3 (const juce::File& wav, const juce::String& options)
{
    const auto mp3 = wav.withFileExtension ("mp3");
    juce::StringArray command { lameExecutable().getFullPathName(), "--quiet", "--noreplaygain" };
    command.addTokens (options, " ", "");
    command.add (wav.getFullPathName());
    command.add (mp3.getFullPathName());

    juce::ChildProcess lame;
    if (! lame.start (command, 0) || ! lame.waitForProcessToFinish (600000) || lame.getExitCode() != 0)
        return {};

    return mp3;
}

/** Three sines with whole periods in the loop, so the loop is seamless; none repeats
    sooner, so a shifted decode cannot match itself. Rounded to 16-bit steps. */
inline SampleFunction seamlessLoop (double rate, juce::int64 frames)
{
    return [=] (int channel, juce::int64 frame)
    {
        const auto seconds = (double) frames / rate;
        double value = 0.0;

        for (const auto cycles : { 1761.0, 2651.0, 4139.0 })
            value += 0.25 * std::sin (juce::MathConstants<double>::twoPi * (cycles + channel) / seconds * (double) frame / rate);

        return (float) (std::round (value * 32767.0) / 32768.0);
    };
}

/** A seamless 16-bit loop written as WAV and encoded by LAME with the given options. */
inline juce::File lameLoop (const TemporaryAudioFolder& folder, const juce::String& name, double rate, int channels,
                            double seconds, const juce::String& options)
{
    TestAudio loop;
    loop.sampleRate = rate;
    loop.channels = channels;
    loop.frames = (juce::int64) std::lround (seconds * rate);
    loop.bitsPerSample = 16;
    loop.sample = seamlessLoop (rate, loop.frames);
    return encodeMp3 (folder.write (name + ".wav", loop), options);
}
} // namespace testsupport
