// Hears the key of every pad in a seeded library made as pad libraries are made (SoundFont
// chords, processed and encoded; see tests/support/PadLibrary.h), and prints per family how
// often it was right, unsure, or wrong and sure, beside Debian's Queen Mary key detector,
// with the processor time per file (reading and decoding included) as a share of the
// file's length.
//
//   key_detection_benchmark [report|tune] [files per family] [folder]
//
// "report" (the default) is the held-out set; "tune" the set the settings were chosen on.
// The folder keeps the files made, so that a second run only listens (default: a
// temporary folder).
#include "QueenMaryKey.h"
#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "tests/support/PadCorpus.h"
#include "tests/support/PadLibrary.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace
{
struct Tally
{
    int files = 0, right = 0, unsure = 0, wrongAndSure = 0, peerRight = 0;
    double seconds = 0.0, listening = 0.0, slowest = 0.0;

    void add (bool keyed, bool heard, bool correct, bool peerCorrect, double length, double took)
    {
        ++files;
        right += correct ? 1 : 0;
        unsure += heard ? 0 : 1;
        wrongAndSure += heard && ! correct ? 1 : 0;
        peerRight += peerCorrect ? 1 : 0;
        juce::ignoreUnused (keyed);
        seconds += length;
        listening += took;
        slowest = juce::jmax (slowest, took / length);
    }

    void print (const juce::String& family) const
    {
        std::printf ("%-16s %5d %7.1f%% %7.1f%% %7.1f%% %9.1f%%   1/%.0f (slowest 1/%.0f)\n", family.toRawUTF8(), files,
                     100.0 * right / files, 100.0 * unsure / files, 100.0 * wrongAndSure / files, 100.0 * peerRight / files,
                     seconds / listening, 1.0 / slowest);
    }
};

// The processor time this thread used: on a machine shared with other work, wall time
// would measure the others too.
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// The head of a file as the peer hears it: the same seconds our detector reads.
juce::AudioBuffer<float> headOf (const juce::File& file, juce::AudioFormatManager& formats, double& rate)
{
    const std::unique_ptr<juce::AudioFormatReader> reader (drovane::createPadReader (formats, file));
    rate = reader->sampleRate;
    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (drovane::KeyDetector::maxSeconds * rate));
    juce::AudioBuffer<float> audio (2, length);
    reader->read (&audio, 0, length, 0, true, true);
    return audio;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto heldOut = ! (argc > 1 && juce::String (argv[1]) == "tune");
    const auto perFamily = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 24;

    if (! testsupport::canMakePadLibrary())
    {
        std::printf ("the SoundFonts, sox, lame, oggenc and flac are needed: run scripts/setup.sh\n");
        return 1;
    }

    const testsupport::TemporaryAudioFolder temporary;
    const auto folder = argc > 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]) : temporary.folder();
    folder.createDirectory();

    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;

    std::map<juce::String, Tally> families;
    Tally keyed, unkeyed;
    const auto library = testsupport::padLibrary (heldOut, perFamily);

    for (size_t i = 0; i < library.size(); ++i)
    {
        const auto& pad = library[i];
        const auto stem = juce::String (heldOut ? "report-" : "tune-") + juce::String ((int) i) + "-" + juce::String ((juce::int64) pad.seed);
        auto file = folder.findChildFiles (juce::File::findFiles, false, stem + ".*").getFirst();
        juce::String error;
        if (! file.existsAsFile())
            file = testsupport::makeLibraryPad (pad, folder, stem, error);
        if (! file.existsAsFile())
        {
            std::printf ("could not make %s: %s\n", pad.name().toRawUTF8(), error.toRawUTF8());
            return 1;
        }

        const auto start = threadSeconds();
        const auto heard = drovane::listenToFile (file, formats, detector, error);
        const auto took = threadSeconds() - start;
        if (! heard)
        {
            std::printf ("could not read %s: %s\n", pad.name().toRawUTF8(), error.toRawUTF8());
            return 1;
        }

        double rate = 0.0;
        const auto head = headOf (file, formats, rate);
        const auto peer = queenMaryTonic (head, rate);

        const auto sure = heard->key.has_value();
        const auto correct = pad.key ? (sure && *heard->key == *pad.key) : ! sure;
        const auto peerCorrect = pad.key ? peer == pad.key : false;
        if (! correct)
        {
            juce::String chroma;
            for (const auto weight : heard->chroma)
                chroma << juce::String (weight, 1) << " ";
            std::printf ("%-90s %s: %s, confidence %.2f, tuning %+.1f, chroma %s\n", pad.name().toRawUTF8(), sure ? "WRONG" : "unsure",
                         sure ? juce::String (*heard->key).toRawUTF8() : drovane::describe (*heard).toRawUTF8(), heard->confidence,
                         heard->tuningCents, chroma.toRawUTF8());
        }

        const auto length = (double) juce::jmin (pad.seconds, drovane::KeyDetector::maxSeconds + 100.0);
        families[testsupport::nameOf (pad.family)].add (pad.key.has_value(), sure, correct, peerCorrect, length, took);
        (pad.key ? keyed : unkeyed).add (pad.key.has_value(), sure, correct, peerCorrect, length, took);
    }

    std::printf ("\n%s set, %d files per family\n", heldOut ? "held-out" : "tuning", perFamily);
    std::printf ("%-16s %5s %8s %8s %8s %10s   %s\n", "family", "files", "right", "unsure", "wrong+sure", "peer right", "processor time per file / length");
    for (const auto& [family, tally] : families)
        tally.print (family);
    keyed.print ("with a key");
    unkeyed.print ("without a key");
    std::printf ("wrong and sure over all files: %.2f%%\n",
                 100.0 * (keyed.wrongAndSure + unkeyed.wrongAndSure) / juce::jmax (1, keyed.files + unkeyed.files));

    // Only the start of a file is heard: a ten-minute pad takes as long as a twenty-second one.
    const auto longFile = temporary.write ("long.wav", testsupport::asTestAudio (testsupport::renderPad ({ 0, 4, 0.0f, true, 600.0 }, 44100.0), 44100.0));
    juce::String error;
    const auto start = juce::Time::getHighResolutionTicks();
    const auto heard = drovane::listenToFile (longFile, formats, detector, error);
    std::printf ("\na 10-minute file: %s in %.1f ms\n", heard && heard->key ? juce::String (*heard->key).toRawUTF8() : "no key",
                 1000.0 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
    return 0;
}
