// drovane-render: Velloran's pad beds and Ostrevo's notes, rendered offline by driving
// the processors as a host does. With no arguments it renders a demo of its own.
#include "DetectKeys.h"
#include "Install.h"
#include "Leftovers.h"
#include "Options.h"
#include "Render.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Modes are tried in a fixed order: detect-keys, install, demo, then a render of the user's own.
// parseOptions has already refused --install or --detect-keys given with other arguments, so the
// order only decides among what is left.
bool run (const Options& options, bool noArguments, juce::String& error)
{
    if (! options.detectKeyFiles.isEmpty())
        return detectKeys (options.detectKeyFiles, error);
    if (options.install)
        return installBundles (juce::StringArray::fromTokens (DROVANE_BUNDLES, "|", ""),
                               juce::File::getSpecialLocation (juce::File::currentExecutableFile), error);
    // With no arguments at all, the demo goes to drovane-demo in the working folder. The seed is
    // passed on, so "--demo FOLDER --seed N" repeats one demo exactly.
    if (noArguments || options.demoFolder != juce::File())
        return renderDemo (options.demoFolder != juce::File() ? options.demoFolder
                                                              : juce::File::getCurrentWorkingDirectory().getChildFile ("drovane-demo"),
                           options.seed, error);
    // Reached only for a render of the user's own, which must name at least one output.
    if (! options.makesAudio() && ! options.makesNotes())
    {
        error = "nothing to write: give --wav FILE for pads, --midi FILE for notes, or no arguments for the demo";
        return false;
    }
    return renderFiles (options, error);
}
} // namespace

int main (int argc, char* argv[])
{
    // The handlers go in before anything makes a temporary file, so an interrupt at any later
    // point can remove it.
    leftovers::removeOnEndingSignals();
    const juce::ScopedJuceInitialiser_GUI framework;   // message manager for the processors' timers

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseOptions (arguments, error);
    // Help and version win over every other mode and exit with 0. The help text ends in its own
    // newline; the version gets one added.
    if (options && (options->help || options->version))
    {
        std::cout << (options->help ? helpText() : versionText() + "\n");
        return 0;
    }
    if (options && run (*options, arguments.isEmpty(), error))
        return 0;
    // A parse error and a failed run both land here with error set, printed after the tool's name,
    // and the exit status is 1.
    std::cerr << "drovane-render: " << error << "\n";
    return 1;
}
