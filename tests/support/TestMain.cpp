#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

// Processors start timers and editors need the message manager, so every test
// program runs inside an initialised framework. Settings kept for the user (the
// editors' zoom) go to a folder of the program's own, so that programs running side
// by side never read each other's, nor the user's.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto userSettings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("drovane-test-settings-" + juce::String ((int) getpid()));
    userSettings.createDirectory();
    setenv ("XDG_CONFIG_HOME", userSettings.getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();
    userSettings.deleteRecursively();
    return result;
}
