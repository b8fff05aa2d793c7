// The host kept alive when the framework's X connection breaks; message thread.
#include "shared/DisplayLoss.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>

 #include <dlfcn.h>

namespace
{
using IOErrorExitHandler = void (*) (::Display*, void*);
using SetIOErrorExitHandler = void (*) (::Display*, IOErrorExitHandler, void*);

::Display* frameworkDisplay = nullptr;   // written once on the message thread, before the handlers go in
XIOErrorHandler previousHandler = nullptr;

// Xlib calls this first for any broken connection in the process; its default ends the process.
int onBrokenConnection (::Display* display)
{
    if (display == frameworkDisplay || previousHandler == nullptr)
        return 0;
    return previousHandler (display);
}

// Then, for the framework's connection only. Xlib took the connection's lock for an exit
// that does not come: given back, the framework can still close the connection at
// shutdown. The connection stays broken, so the framework's event loop stops polling it
// rather than waking for it without end.
void onFrameworkConnectionLost (::Display* display, void*)
{
    juce::X11Symbols::getInstance()->xUnlockDisplay (display);

    static std::atomic<bool> lost { false };
    if (! lost.exchange (true))
        juce::LinuxEventLoop::unregisterFdCallback (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

void installOnMessageThread()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || frameworkDisplay != nullptr)
        return;

    // Xlib before 1.7 has no per-connection exit handler: there a broken connection still ends the host.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    const auto setExitHandler = x11 != nullptr ? reinterpret_cast<SetIOErrorExitHandler> (dlsym (x11, "XSetIOErrorExitHandler")) : nullptr;
    if (setExitHandler == nullptr)
        return;

    frameworkDisplay = display;
    setExitHandler (display, onFrameworkConnectionLost, nullptr);
    previousHandler = juce::X11Symbols::getInstance()->xSetIOErrorHandler (onBrokenConnection);
}
} // namespace

namespace drovane
{
void keepHostAliveWhenDisplayEnds()
{
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        juce::MessageManager::callAsync (installOnMessageThread);
}
} // namespace drovane
#else
namespace drovane
{
void keepHostAliveWhenDisplayEnds() {}
} // namespace drovane
#endif
