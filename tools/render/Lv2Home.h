#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

/** JUCE 7's LV2 host reads ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 as soon as it is
    made, in that order, and the first copy of a plug-in it meets wins: an installed copy
    would load in place of the bundle given. While a Lv2Home lives, HOME names a folder of
    the tool's own whose .lv2 holds only a link to the given bundle, which then comes
    first. The folder stays until the tool ends (the host reads the bundle through it),
    and goes then, or when a signal ends the tool; a bundle loaded again uses it again. */
class Lv2Home
{
public:
    explicit Lv2Home (const juce::File& bundle);
    ~Lv2Home();

    Lv2Home (const Lv2Home&) = delete;
    Lv2Home& operator= (const Lv2Home&) = delete;

    /** Whether a bundle's path lies in this home: the copy of the given bundle lilv uses. */
    bool holds (const juce::File& bundlePath) const;

private:
    static juce::File makeHome (const juce::File& bundle);

    juce::File folder;
    std::optional<std::string> savedHome;
};

/** What lilv says on stderr while the LV2 host loads the bundles, held back: its warnings
    that it found a plug-in twice (it uses the first, the given bundle) are dropped, and
    everything else it said goes on to stderr. */
class LilvDuplicateWarnings
{
public:
    LilvDuplicateWarnings();
    ~LilvDuplicateWarnings();

    LilvDuplicateWarnings (const LilvDuplicateWarnings&) = delete;
    LilvDuplicateWarnings& operator= (const LilvDuplicateWarnings&) = delete;

    /** Stops holding stderr back. Returns the bundles lilv ignored because it had found the
        same plug-in in one home holds first: the other copies of the given bundle. */
    juce::StringArray finish (const Lv2Home& home);

private:
    int captured = -1, savedError = -1;
};
