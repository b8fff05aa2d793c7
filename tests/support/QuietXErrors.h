#pragma once

// Declared apart from its definition, whose X11 headers would clash with JUCE's names.
namespace testsupport
{
/** Installs, once, an X error handler that ignores every error (see ignoreXErrors). */
void installQuietXErrorHandler();
} // namespace testsupport
