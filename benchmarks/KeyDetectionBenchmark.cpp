// Hears the key of every pad in the synthetic corpus, each written to a WAV file first,
// and prints how often it was right, unsure, or wrong and sure, per chord family, tuning
// and noise, with the time per file as a share of the file's length (reading included),
// and the time a ten-minute file takes.
//
//   key_detection_benchmark [every]   listens to every n-th pad only (default 1: all)
#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "shared/KeyNames.h"
#include "tests/support/PadCorpus.h"

#include <cstdio>
#include <map>

namespace
{
struct Tally
{
    int files = 0, right = 0, unsure = 0, wrongAndSure = 0;
    double seconds = 0.0, listening = 0.0, slowest = 0.0;

    void add (bool heard, bool correct, double length, double took)
    {
        ++files;
        right += correct ? 1 : 0;
        unsure += heard ? 0 : 1;
        wrongAndSure += heard && ! correct ? 1 : 0;
        seconds += length;
        listening += took;
        slowest = juce::jmax (slowest, took / length);
    }

    void print (const juce::String& family) const
    {
        std::printf ("%-22s %5d %8.2f%% %8.2f%% %8.2f%%   1/%.0f (slowest 1/%.0f)\n", family.toRawUTF8(), files,
                     100.0 * right / files, 100.0 * unsure / files, 100.0 * wrongAndSure / files,
                     seconds / listening, 1.0 / slowest);
    }
};
} // namespace

int main (int argc, char* argv[])
{
    const auto every = argc > 1 ? juce::jmax (1, std::atoi (argv[1])) : 1;
    constexpr double sampleRate = 44100.0;

    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;
    const testsupport::TemporaryAudioFolder folder;

    std::map<juce::String, Tally> families;
    Tally all;
    const auto corpus = testsupport::padCorpus();

    for (size_t i = 0; i < corpus.size(); i += (size_t) every)
    {
        const auto& pad = corpus[i];
        const auto file = folder.write ("pad.wav", testsupport::asTestAudio (testsupport::renderPad (pad, sampleRate), sampleRate));

        juce::String error;
        const auto start = juce::Time::getHighResolutionTicks();
        const auto heard = drovane::listenToFile (file, formats, detector, error);
        const auto took = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

        if (! heard)
        {
            std::printf ("could not read %s: %s\n", pad.name().toRawUTF8(), error.toRawUTF8());
            return 1;
        }

        const auto sure = heard->key.has_value();
        const auto correct = sure && *heard->key == pad.key;
        if (! correct)
            std::printf ("%-40s %s (%s), confidence %.2f, tuning %+.1f\n", pad.name().toRawUTF8(),
                         sure ? "wrong" : "unsure", drovane::describe (heard->unsure).toRawUTF8(), heard->confidence, heard->tuningCents);

        for (const auto& family : { juce::String (testsupport::padVoicings[(size_t) pad.voicing].name),
                                    "tuned " + juce::String (pad.tuningCents, 0) + " cents",
                                    juce::String (pad.noisy ? "noisy" : "clean") })
            families[family].add (sure, correct, pad.seconds, took);
        all.add (sure, correct, pad.seconds, took);
    }

    std::printf ("\n%-22s %5s %9s %9s %9s   %s\n", "family", "files", "right", "unsure", "wrong+sure", "time per file / length");
    for (const auto& [family, tally] : families)
        tally.print (family);
    all.print ("all");

    // Only the start of a file is heard: a ten-minute pad takes as long as a twenty-second one.
    const auto longFile = folder.write ("long.wav", testsupport::asTestAudio (testsupport::renderPad ({ 0, 4, 0.0f, true, 600.0 }, sampleRate), sampleRate));
    juce::String error;
    const auto start = juce::Time::getHighResolutionTicks();
    const auto heard = drovane::listenToFile (longFile, formats, detector, error);
    std::printf ("\na 10-minute file: %s in %.1f ms\n", heard && heard->key ? drovane::keyNames[(size_t) *heard->key] : "no key",
                 1000.0 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
    return 0;
}
