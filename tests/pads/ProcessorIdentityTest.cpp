#include "pads/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (PadProcessorIdentity, IsTheVelloranInstrument)
{
    DrovaneProcessor processor;
    EXPECT_EQ (processor.getName(), "Velloran");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
