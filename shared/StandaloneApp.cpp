// The standalone app of either plug-in: JUCE's standalone window with its settings file
// (~/.config/<Name>.settings on Linux), and one addition. A quit asked for by a signal
// (Ctrl-C in a terminal, the terminal closed, a session ending) saves the plug-in's state
// as closing the window does, so a player's pads and key come back next time.
// Compiled into each plug-in with its identity; only the standalone program uses it.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if JucePlugin_Build_Standalone && JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        settings.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings.getUserSettings(), false);
        window->setVisible (true);
        quitOnSignals();
    }

    void shutdown() override
    {
        stopListeningForSignals();
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // A dialog still open is closed first; the quit is asked again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] { if (auto* app = getInstance()) app->systemRequestedQuit(); });
        else
            quit();
    }

private:
   #if JUCE_LINUX || JUCE_BSD
    // A signal handler may only write to a pipe; the message thread reads it and quits.
    // The pipe stays open until the process ends, so a late signal never writes into a
    // descriptor the app has since reused.
    static inline int signalPipe[2] { -1, -1 };

    static void signalReceived (int)
    {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
    }

    void quitOnSignals()
    {
        if (::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [this] (int fd)
        {
            char byte;
            while (::read (fd, &byte, 1) > 0) {}
            systemRequestedQuit();
        });

        // Once per signal: a second Ctrl-C ends a quit that hangs the way it always did.
        struct sigaction action {};
        action.sa_handler = signalReceived;
        action.sa_flags = static_cast<int> (SA_RESETHAND);
        sigemptyset (&action.sa_mask);
        for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
            sigaction (signal, &action, nullptr);
    }

    void stopListeningForSignals()
    {
        if (signalPipe[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
    }
   #else
    // Elsewhere the system asks the app to quit itself, through systemRequestedQuit().
    void quitOnSignals() {}
    void stopListeningForSignals() {}
   #endif

    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }

#endif
