#pragma once

namespace drovane
{
/** For a plug-in module on Linux: the framework's message thread connects to the X display
    as the module loads, even where no editor ever opens, and Xlib's own handler ends the
    whole host when that connection breaks (its X server ends). After this call a broken
    connection of the framework's only stops the framework listening to it; other
    connections in the host keep the handling they had. Does nothing in a standalone app,
    which ends with its display. Call it as a plug-in instance is made; once is enough. */
void keepHostAliveWhenDisplayEnds();
} // namespace drovane
