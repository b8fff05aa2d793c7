// --detect-keys: the key in each file's name beside the key heard in its sound.
#include "DetectKeys.h"

#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "shared/KeyFromFileName.h"
#include "shared/KeyNames.h"

#include <iostream>

namespace
{
// What the columns leave out: why listening is unsure, a weak name key it overrules, and
// the channels heard where a file has more than Velloran plays.
juce::String notesOn (const drovane::KeyFromName& named, const drovane::HeardKey& heard)
{
    juce::StringArray notes;

    if (! heard.key)
        notes.add (drovane::describe (heard));
    else if (named.key && named.weak && *named.key != *heard.key)
        notes.add (juce::String ("the ") + drovane::keyNames[(size_t) *named.key] + " in its name overruled by listening");

    if (heard.channelsGiven > heard.channelsHeard)
        notes.add ("heard channels 1 and 2 of " + juce::String (heard.channelsGiven) + ", the ones Velloran plays");

    return notes.joinIntoString ("; ");
}
} // namespace

bool detectKeys (const juce::StringArray& paths, juce::String& error)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;
    auto unreadable = 0;

    for (const auto& path : paths)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        juce::String reason;
        const auto heard = drovane::listenToFile (file, formats, detector, reason);

        if (! heard)
        {
            std::cerr << "drovane-render: " << path << ": " << reason << std::endl;
            ++unreadable;
            continue;
        }

        const auto named = drovane::keyFromFileName (file.getFileName());
        std::cout << path << '\t' << (named.key ? drovane::keyNames[(size_t) *named.key] : "-")
                  << '\t' << (heard->key ? drovane::keyNames[(size_t) *heard->key] : "unsure")
                  << '\t' << juce::String (heard->confidence, 2)
                  << '\t' << (heard->tuningCents >= 0.0f ? "+" : "") << juce::String (heard->tuningCents, 1)
                  << '\t' << notesOn (named, *heard) << std::endl;
    }

    if (unreadable > 0)
        error = juce::String (unreadable) + " of " + juce::String (paths.size()) + " files could not be read";
    return unreadable == 0;
}
