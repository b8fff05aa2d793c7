// --detect-keys: the key in each file's name beside the key heard in its sound.
#include "DetectKeys.h"

#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "shared/KeyFromFileName.h"
#include "shared/KeyNames.h"

#include <iostream>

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

        const auto named = drovane::keyFromFileName (file.getFileName()).key;
        std::cout << path << '\t' << (named ? drovane::keyNames[(size_t) *named] : "-")
                  << '\t' << (heard->key ? drovane::keyNames[(size_t) *heard->key] : "unsure")
                  << '\t' << juce::String (heard->confidence, 2)
                  << '\t' << (heard->tuningCents >= 0.0f ? "+" : "") << juce::String (heard->tuningCents, 1) << std::endl;
    }

    if (unreadable > 0)
        error = juce::String (unreadable) + " of " + juce::String (paths.size()) + " files could not be read";
    return unreadable == 0;
}
