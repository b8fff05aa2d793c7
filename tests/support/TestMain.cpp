#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Processors start timers and editors need the message manager, so every test
// program runs inside an initialised framework.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
