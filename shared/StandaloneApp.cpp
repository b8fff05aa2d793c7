// The standalone app of either plug-in: JUCE's standalone window with its settings file
// (~/.config/<Name>.settings on Linux), and a few additions. A quit asked for by a signal
// (Ctrl-C in a terminal, the terminal closed, a session ending) saves the plug-in's state
// as closing the window does, so a player's pads and key come back next time. Without a
// display the app says so and ends with status 1; without a JACK server it says so in
// one line instead of libjack's own.
// Compiled into each plug-in with its identity; only the standalone program uses it.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if JucePlugin_Build_Standalone && JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "shared/QuitSignals.h"

#include <algorithm>
#include <iostream>
#include <mutex>

namespace
{
#if JUCE_LINUX || JUCE_BSD
// Why no window can open, or nothing when a display answers. JUCE's own window system
// would fall back to ":0" where DISPLAY is not set, and crash where no display answers.
juce::String displayProblem()
{
    const juce::String name (std::getenv ("DISPLAY"));
    if (name.isEmpty())
        return "no display could be opened (DISPLAY is not set)";

    juce::DynamicLibrary x11;
    if (! x11.open ("libX11.so.6"))
        return "no display could be opened (libX11.so.6 is missing)";

    // Threads first, as the window system asks of Xlib's first call.
    using InitThreads = int (*)();
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto initThreads = reinterpret_cast<InitThreads> (x11.getFunction ("XInitThreads"));
    const auto open = reinterpret_cast<OpenDisplay> (x11.getFunction ("XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay> (x11.getFunction ("XCloseDisplay"));
    if (initThreads == nullptr || open == nullptr || close == nullptr)
        return "no display could be opened (libX11.so.6 is missing)";

    initThreads();
    auto* display = open (name.toRawUTF8());
    if (display == nullptr)
        return "no display could be opened at DISPLAY=" + name;
    close (display);
    return {};
}

// libjack prints a few lines on the error output each time the audio devices are listed
// and no JACK server answers. While the app starts they are held: where no server runs
// (libjack found no server socket) one line replaces them, saying which device plays
// instead; otherwise they are printed as they came, and later ones go straight through.
class JackMessages
{
public:
    JackMessages()
    {
        if (! library.open ("libjack.so.0"))
            return;
        using SetFunction = void (*) (void (*) (const char*));
        for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
            if (const auto set = reinterpret_cast<SetFunction> (library.getFunction (setter)))
                set (received);
    }

    void appStarted (juce::AudioDeviceManager& devices)
    {
        const std::scoped_lock lock (mutex);
        holding = false;
        if (library.getNativeHandle() == nullptr)
            return;

        // A server that runs but refused the client (as a loaded one may) is not "not
        // running": its own lines say why, and are printed.
        const auto noServer = std::any_of (held.begin(), held.end(), [] (const std::string& message)
                                           { return message.find ("Cannot connect to server socket") != std::string::npos; });

        for (auto* type : devices.getAvailableDeviceTypes())
            if (noServer && type->getTypeName() == "JACK" && type->getDeviceNames().isEmpty())
            {
                auto* device = devices.getCurrentAudioDevice();
                std::cerr << "JACK is not running: "
                          << (device != nullptr ? "playing through " + device->getTypeName() + " \"" + device->getName() + "\""
                                                : juce::String ("no other audio device is open"))
                          << std::endl;
                return;
            }

        for (const auto& message : held)
            std::cerr << message << '\n';
        held.clear();
    }

private:
    static void received (const char* message)
    {
        {
            const std::scoped_lock lock (mutex);
            if (holding)
            {
                held.emplace_back (message);
                return;
            }
        }
        std::cerr << message << '\n';
    }

    static inline std::mutex mutex;
    static inline bool holding = true;
    static inline std::vector<std::string> held;
    juce::DynamicLibrary library;
};
#endif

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
       #if JUCE_LINUX || JUCE_BSD
        if (const auto problem = displayProblem(); problem.isNotEmpty())
        {
            std::cerr << getApplicationName() << ": " << problem << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }
       #endif

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings.getUserSettings(), false);
       #if JUCE_LINUX || JUCE_BSD
        jackMessages.appStarted (window->pluginHolder->deviceManager);
       #endif
        window->setVisible (true);
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    }

    void shutdown() override
    {
        quitSignals = nullptr;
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
    JackMessages jackMessages;
   #endif
    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<QuitSignals> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }

#endif
