#pragma once

#include "tests/pads/ProcessorProbe.h"
#include "tests/pads/Sines.h"
#include "tests/pads/StatusTexts.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

/** A prepared Velloran with files of the test's own making, driven block by block as a
    host drives it. */
class PadRender : public ::testing::Test
{
protected:
    static constexpr double hostRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr float keyScale = 3.4641016f;

    PadRender() { processor.prepareToPlay (hostRate, blockSize); }

    void set (const juce::String& id, float plainValue) { testsupport::setPlain (processor.parameters, id, plainValue); }

    /** Writes a file for a key and waits until the audio thread plays from it. */
    void load (int key, const testsupport::TestAudio& audio)
    {
        const auto file = folder.write ("key" + juce::String (key) + ".wav", audio);
        ASSERT_EQ (probe.load (key, file), statustext::ready);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { processor.processBlock (buffer, midi); }

    /** Renders numSamples in host-sized blocks and returns them in one buffer. */
    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> output (channels, numSamples);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto count = juce::jmin (blockSize, numSamples - done);
            block.setSize (channels, count, false, false, true);
            process (block, midi);

            for (int channel = 0; channel < channels; ++channel)
                output.copyFrom (channel, done, block, channel, 0, count);
        }

        return output;
    }

    int samplesOf (double seconds) const { return (int) std::lround (seconds * hostRate); }

    /** Starts playing with the shortest fades and renders until the selected key and the
        master are both fully open, at volume 1. */
    void playAtFullGain()
    {
        set ("volume", 1.0f);
        set ("fade", 0.1f);
        set ("crossfade", 0.5f);
        processor.setPlaying (true);
        render (samplesOf (0.6));
        ASSERT_EQ (probe.masterGain, 1.0f);
        ASSERT_EQ (probe.padGain[(size_t) probe.activeKey], 1.0f);
    }

    /** Key 0 fully open, then a crossfade of "crossfade" 4 s towards key 1; both hold a sine. */
    void startFourSecondCrossfadeFromCToCSharp()
    {
        for (const auto key : { 0, 1 })
        {
            testsupport::TestAudio sine;
            sine.sample = testsupport::quantisedSine (440.0, sine.sampleRate);
            load (key, sine);
        }

        playAtFullGain();
        set ("crossfade", 4.0f);
        processor.requestKey (1);
    }

    testsupport::TemporaryAudioFolder folder;
    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
};
