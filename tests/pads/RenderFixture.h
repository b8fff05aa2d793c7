#pragma once

#include "tests/pads/ProcessorProbe.h"
#include "tests/pads/RenderHelpers.h"
#include "tests/pads/StatusTexts.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

/** A prepared Velloran with files of the test's own making, driven block by block as a
    host drives it. */
class PadRender : public BlockRenderingTest
{
protected:
    PadRender() { processor.prepareToPlay (hostRate, blockSize); }

    void set (const juce::String& id, float plainValue) { testsupport::setPlain (processor.parameters, id, plainValue); }

    /** Writes a file for a key and waits until the audio thread plays from it. */
    void load (int key, const testsupport::TestAudio& audio)
    {
        const auto file = folder.write ("key" + juce::String (key) + ".wav", audio);
        ASSERT_EQ (probe.load (key, file), statustext::ready);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override { processor.processBlock (buffer, midi); }

    /** Starts playing with the shortest fades and renders until the selected key and the
        master are both fully open, at volume 1. */
    void playAtFullGain()
    {
        set ("volume", 1.0f);
        set ("fade", 0.1f);
        set ("crossfade", 0.5f);
        processor.setPlaying (true);
        render (samplesOf (0.6));
        ASSERT_EQ (probe.player.fadeGain(), 1.0f);
        ASSERT_EQ (probe.player.keyGain (probe.player.crossfadeTarget()), 1.0f);
    }

    testsupport::TemporaryAudioFolder folder;
    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
};
