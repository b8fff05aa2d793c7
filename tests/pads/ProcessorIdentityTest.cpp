/*
 * Checks what a host sees of DrovaneProcessor before any audio runs: its name, MIDI input without
 * MIDI output, an editor, no tail, no input channels and two output channels on a bus named
 * "Output". It also checks that the one program ignores requests to switch to it or rename it,
 * that only a stereo or mono output with no enabled input passes as a layout, and that the plugin
 * factory returns a DrovaneProcessor. Each test builds its own processor, so no state carries from
 * one to the next.
 */
#include "pads/processor/DrovaneProcessor.h"

#include <gtest/gtest.h>

TEST (PadProcessorIdentity, IsTheVelloranInstrument)
{
    DrovaneProcessor processor;
    EXPECT_EQ (processor.getName(), "Velloran");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (PadProcessorIdentity, HasOneProgramWithAName)
{
    DrovaneProcessor processor;
    // Switching to program 3 and renaming program 0 both leave no trace: the current program stays
    // 0 and its name stays "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default") << "a host lists it, an LV2 host as a preset";
    // An index past the only program gives an empty name.
    EXPECT_EQ (processor.getProgramName (1), "");
}

TEST (PadProcessorIdentity, AcceptsOnlyStereoOrMonoOutputWithoutInput)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        juce::Array<Set> inputs, outputs;
        bool supported;
    };

    // A disabled input counts as no input; a surround or disabled output, or any enabled input, is
    // refused.
    const Case cases[] = {
        { {}, { Set::stereo() }, true },
        { {}, { Set::mono() }, true },
        { { Set::disabled() }, { Set::stereo() }, true },
        { {}, { Set::create5point1() }, false },
        { {}, { Set::disabled() }, false },
        { { Set::mono() }, { Set::mono() }, false },
        { { Set::stereo() }, { Set::stereo() }, false },
    };

    DrovaneProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << "in " << layout.getMainInputChannelSet().getDescription()
            << ", out " << layout.getMainOutputChannelSet().getDescription();
    }
}

TEST (PadProcessorIdentity, FactoryMakesTheProcessor)
{
    // JUCE's plugin wrappers create the processor through createPluginFilter; the cast checks its
    // concrete type.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    EXPECT_NE (dynamic_cast<DrovaneProcessor*> (processor.get()), nullptr);
}
