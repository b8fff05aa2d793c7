#pragma once

#include "pads/engine/KeyDetector.h"
#include "shared/KeyFromFileName.h"

#include <functional>

// Pad files placed on keys by their names first, then by their sound: one rule for
// Velloran's window and the render tool.
namespace drovane
{
/** Files placed by name and, where a name gives no key, by listening. */
struct Placement
{
    /** A file placed by its name whose sound is heard, surely, in another key. */
    struct Disagreement
    {
        juce::File file;
        int named = -1;
        int heard = -1;
    };

    PlacedFiles placed;                        // every file placed, by name or by listening; the rest refused
    std::vector<int> heardKeys;                // the keys placed by listening, ascending
    std::vector<Disagreement> disagreements;   // in the order of the keys named
    std::vector<Disagreement> overruled;       // files placed by listening on another key than their weak name's
    std::vector<juce::String> notHeard;        // per refused file: why listening placed it not, empty where it did not listen
};

/** Called before each file is listened to, with the count listened to so far and the
    count to listen to; false abandons the placement. */
using CarryOn = std::function<bool (int listened, int toListen)>;

/** Takes files placed by their names (placeFilesByName) and places those whose name
    gives no key, or several, by listening: on the key heard (for several, only on one of
    them) when listening is sure and no other file takes that key, by name or by sound.
    Files placed by name are listened to as well: where the sound is surely in another
    key, the name still wins and a disagreement is noted; but a weak name ("Dream A
    Little.wav") gives way to a sure listener where the key heard is free, and files
    sharing a weak name are placed apart by their sound. Reads files: never on the message
    or audio thread. Nothing when carryOn abandons it. */
std::optional<Placement> placeByListening (PlacedFiles byName, juce::AudioFormatManager& formats,
                                           KeyDetector& detector, const CarryOn& carryOn);

/** "Warm C.wav: named C, sounds like A". */
juce::String describe (const Placement::Disagreement& disagreement);

/** "Dream A Little.wav: sounds like E, the A in its name overruled". */
juce::String describeOverruling (const Placement::Disagreement& overruled);

/** Why a refused file was not placed, by name and by listening (what Placement::notHeard
    holds for it): "no key in its name, nor by listening: two keys fit nearly as well". */
juce::String whyNotPlaced (const PlacedFiles::Refused& refused, const juce::String& notHeard);
} // namespace drovane
