// Only the X11 headers here: their macros (None, Bool, Status …) clash with JUCE's names.
#include "tests/support/QuietXErrors.h"

#include <X11/Xlib.h>

#include <mutex>

namespace testsupport
{
void installQuietXErrorHandler()
{
    static std::once_flag once;
    std::call_once (once, [] { XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }); });
}
} // namespace testsupport
