#include "tools/render/Render.h"
#include "tools/render/Renders.h"
#include "tools/render/RenderMeter.h"
#include "tests/pads/RenderHelpers.h"
#include "tests/support/TestAudioFiles.h"
#include "tests/support/ToneAnalysis.h"
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <map>

// Both wait () for Velloran to render and to open its pad files from a saved state.
namespace
{
constexpr double tau = 6.283185307179586;

// Ten minutes from a five-minute 44.1 kHz sine, rendered at 48 kHz without real-time
// limits: every cycle is there, evenly spaced, at the file's own pitch. A frame that
// came too late from the disk would show as a held value fading to silence: a cycle
// missing or stretched.
TEST (PadBedRenderTest, TenMinutesFromFiveMinuteFilesWithoutADropout)
{
    constexpr double fileRate = 44100.0, frequency = 441.0;   // 100 frames a cycle, 132 300 cycles a loop
    constexpr double hostRate = 48000.0, minutes = 10.0;
    testsupport::TemporaryAudioFolder folder;
    const auto sine = folder.write ("c.wav", { testsupport::AudioFileType::wav, fileRate, 1, (juce::int64) (300 * fileRate), 24,
                                               [] (int, juce::int64 n) { return 0.5f * (float) std::sin (tau * frequency * (double) n / fileRate); } });
    Options options;
    options.padFiles[0] = sine;
    options.sampleRate = hostRate;
    options.lengthSeconds = minutes * 60.0;
    options.fade = 0.1;
    options.volume = 1.0;

    // Rising zero crossings, placed between frames by linear interpolation.
    const auto settled = (juce::int64) (hostRate * 1.0);   // after the master fade
    double lastCrossing = -1.0, firstCrossing = -1.0, previous = 0.0;
    double shortest = 1.0e9, longest = 0.0;
    juce::int64 cycles = 0;
    const auto measure = [&] (const juce::AudioBuffer<float>& block, juce::int64 first)
    {
        const auto* samples = block.getReadPointer (0);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto frame = first + i;
            const double value = samples[i];
            if (frame > settled && previous < 0.0 && value >= 0.0)
            {
                const auto crossing = (double) frame - value / (value - previous);
                if (lastCrossing >= 0.0)
                {
                    shortest = std::min (shortest, crossing - lastCrossing);
                    longest = std::max (longest, crossing - lastCrossing);
                    ++cycles;
                }
                else
                    firstCrossing = crossing;
                lastCrossing = crossing;
            }
            previous = value;
        }
        return true;
    };

    juce::String error;
    ASSERT_TRUE (renderPadBed (options, measure, error)) << error;

    const auto period = hostRate / frequency;
    EXPECT_NEAR (shortest, period, 0.05);
    EXPECT_NEAR (longest, period, 0.05);
    EXPECT_NEAR ((lastCrossing - firstCrossing) / (double) cycles, period, 1.0e-4) << "pitch";
    EXPECT_NEAR ((double) cycles, (minutes * 60.0 - 1.0) * frequency, 2.0) << "every cycle";
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// A 44.1 kHz pad rendered by the tool at 48 kHz: over one whole loop of the written file
// a 15 kHz tone keeps its level, with every image and alias under -120 dB. The loop of
// 60 211 frames lasts 65 536 at 48 kHz and holds 20 480 cycles, on a bin of the spectrum.
TEST (PadBedRenderTest, APadAtAnotherRateIsWrittenConvertedCleanly)
{
    constexpr double fileRate = 44100.0;
    constexpr juce::int64 loopFrames = 60211;
    constexpr int playedFrames = 65536, cycles = 20480;
    constexpr double amplitude = 0.5, keyScale = 3.4641016;

    testsupport::TemporaryAudioFolder folder;
    const auto pad = folder.write ("c.wav", { testsupport::AudioFileType::wav, fileRate, 2, loopFrames, 0,
                                              [] (int, juce::int64 n) { return (float) (amplitude * std::sin (tau * cycles * (double) n / (double) loopFrames)); } });
    const auto bed = folder.path ("bed.wav");

    const auto run = toolrun::runTool (folder.folder(), { "--pad", "C=" + pad.getFullPathName(), "--rate", "48000", "--float",
                                                          "--length", "2.5", "--fade", "0.1", "--crossfade", "0.5", "--volume", "1",
                                                          "-o", bed.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto written = readWav (bed);
    ASSERT_EQ (written.getNumSamples(), 120000);

    const auto spectrum = testsupport::analyseTone (written.getReadPointer (0, written.getNumSamples() - playedFrames),
                                                    (size_t) playedFrames, cycles, amplitude / keyScale);
    EXPECT_NEAR (spectrum.toneDb, 0.0, 0.1);
    EXPECT_LE (spectrum.worstSpuriousDb, -120.0);
    std::cout << "[ figures  ] the tool at 48 kHz: tone " << spectrum.toneDb << " dB, worst spurious "
              << spectrum.worstSpuriousDb << " dB" << std::endl;
}

// The notes against the pads in the demo's files: the mix less the pads, in half-second
// windows while a note is held all through, as the median of the windows' RMS ratios.
float notesAgainstPads (const juce::File& demo, double sampleRate)
{
    const auto pads = readWav (demo.getChildFile ("pads.wav"));
    auto notes = readWav (demo.getChildFile ("mix.wav"));
    for (int channel = 0; channel < notes.getNumChannels(); ++channel)
        notes.addFrom (channel, 0, pads, channel, 0, notes.getNumSamples(), -1.0f);

    juce::MidiFile midi;
    juce::FileInputStream stream (demo.getChildFile ("notes.mid"));
    midi.readFrom (stream);
    midi.convertTimestampTicksToSeconds();
    std::vector<int> heldPerWindow;   // 1 where some note is held through the whole window
    const auto windowSeconds = 0.5;
    const auto windows = (int) (pads.getNumSamples() / (windowSeconds * sampleRate));
    for (int w = 0; w < windows; ++w)
    {
        int sounding = 0;
        auto through = false;
        for (const auto* event : *midi.getTrack (0))
        {
            const auto t = event->message.getTimeStamp();
            if (t > w * windowSeconds)
                break;
            sounding += event->message.isNoteOn() ? 1 : event->message.isNoteOff() ? -1 : 0;
        }
        through = sounding > 0;
        for (const auto* event : *midi.getTrack (0))
        {
            const auto t = event->message.getTimeStamp();
            if (t <= w * windowSeconds || t >= (w + 1) * windowSeconds)
                continue;
            sounding += event->message.isNoteOn() ? 1 : event->message.isNoteOff() ? -1 : 0;
            through = through && sounding > 0;
        }
        heldPerWindow.push_back (through ? 1 : 0);
    }

    std::vector<float> ratios;
    const auto frames = (int) (windowSeconds * sampleRate);
    for (int w = 0; w < windows; ++w)
        if (heldPerWindow[(size_t) w] != 0)
        {
            const auto level = [&] (const juce::AudioBuffer<float>& audio)
            {
                return std::hypot (audio.getRMSLevel (0, w * frames, frames), audio.getRMSLevel (1, w * frames, frames));
            };
            ratios.push_back (juce::Decibels::gainToDecibels (level (notes) / level (pads)));
        }
    if (ratios.empty())
        return -100.0f;
    std::sort (ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The README's first command runs the demo: its pad bed sounds in every key section,
// its MIDI file parses with a plausible number of notes, the notes are heard under the
// pads, and a seed repeats it exactly, over the files it wrote itself.
// A folder with C and G only: --fill plays D and C# from C, F# and A from G, each at its
// interval to 0.02 cent, and the crossfades between them step no further than the tones do.
TEST (PadBedRenderTest, FilledKeysSoundTransposedFromTheNearestFile)
{
    constexpr double rate = 48000.0, crossfade = 0.5, section = 5.0;
    constexpr double cFrequency = 440.0, gFrequency = 660.0;   // whole cycles in a two-second loop
    testsupport::TemporaryAudioFolder folder;
    const auto pads = folder.folder().getChildFile ("pads");
    ASSERT_TRUE (pads.createDirectory());
    for (const auto& [name, frequency] : { std::pair { "pads/C.wav", cFrequency }, { "pads/G.wav", gFrequency } })
    {
        auto audio = testsupport::sineFile (rate, 2.0);
        audio.sample = testsupport::quantisedSine (frequency, rate);
        folder.write (name, audio);
    }

    const auto bed = folder.path ("bed.wav");
    const auto run = toolrun::runTool (folder.folder(), { "--pads", pads.getFullPathName(), "--fill", "--keys", "D@0 F#@5 A@10 C#@15",
                                                          "--length", "20", "--fade", "0.1", "--crossfade", juce::String (crossfade),
                                                          "--volume", "1", "--float", "-o", bed.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("filled: plays C +2 semitones: C.wav")) << run.out;
    EXPECT_TRUE (run.out.contains ("filled: plays G -1 semitone: G.wav")) << run.out;
    EXPECT_TRUE (run.out.contains ("filled: plays G +2 semitones: G.wav")) << run.out;
    EXPECT_TRUE (run.out.contains ("filled: plays C +1 semitone: C.wav")) << run.out;

    const auto written = readWav (bed);
    ASSERT_EQ (written.getNumSamples(), (int) (20 * rate));
    const auto* left = written.getReadPointer (0);

    struct Section { const char* key; double frequency; };
    const Section sections[] { { "D", cFrequency * std::exp2 (2 / 12.0) }, { "F#", gFrequency * std::exp2 (-1 / 12.0) },
                               { "A", gFrequency * std::exp2 (2 / 12.0) }, { "C#", cFrequency * std::exp2 (1 / 12.0) } };
    float peak = 0.0f;
    for (size_t i = 0; i < std::size (sections); ++i)
    {
        // From after the crossfade into it to the next key change.
        const auto start = (int) ((section * (double) i + crossfade + 0.1) * rate);
        const auto count = (int) ((section - crossfade - 0.2) * rate);
        const auto cents = 1200.0 * std::log2 (testsupport::measuredFrequency (left + start, count, rate) / sections[i].frequency);
        EXPECT_NEAR (cents, 0.0, 0.02) << sections[i].key;
        std::cout << "[ figures  ] filled " << sections[i].key << ": " << cents << " cent\n";
        peak = juce::jmax (peak, written.getMagnitude (0, start, count));
    }

    // Two tones crossfading at equal power step at most sqrt 2 times as far as the
    // highest alone; a jump from one source to another would step by the amplitude.
    float largestStep = 0.0f;
    for (int n = 1; n < written.getNumSamples(); ++n)
        largestStep = juce::jmax (largestStep, std::abs (left[n] - left[n - 1]));
    const auto highest = gFrequency * std::exp2 (2 / 12.0);
    const auto toneStep = peak * (float) (tau * highest / rate);
    EXPECT_LT (largestStep, 1.5f * toneStep);
    std::cout << "[ figures  ] largest step " << largestStep << ", the highest tone's " << toneStep << "\n";
}

TEST (PadBedRenderTest, TheDemoRendersAndRepeatsWithItsSeed)
{
    const auto root = juce::File::createTempFile ("demo");
    const auto first = root.getChildFile ("first");
    const auto demoFiles = { "pads.wav", "notes.mid", "mix.wav" };
    juce::String error;
    ASSERT_TRUE (renderDemo (first, 4242, error)) << error;
    std::map<juce::String, juce::MemoryBlock> firstRender;
    for (const auto* name : demoFiles)
        ASSERT_TRUE (first.getChildFile (name).loadFileAsData (firstRender[name])) << name;
    ASSERT_TRUE (renderDemo (first, 4242, error)) << error;

    for (const auto* name : demoFiles)
    {
        juce::MemoryBlock again;
        ASSERT_TRUE (first.getChildFile (name).loadFileAsData (again)) << name;
        EXPECT_TRUE (again == firstRender[name]) << name << " differs between two renders with one seed";
    }

    const auto pads = readWav (first.getChildFile ("pads.wav"));
    constexpr double rate = 48000.0;
    EXPECT_NEAR (pads.getNumSamples() / rate, 60.0, 0.01);

    // At the default --notes-gain the notes through the SoundFont sit under these pads,
    // audibly: about 9 dB under them with the synth at full gain, 23 dB at the library's
    // default. (The demo levels its own notes: see below.)
    Options plain;
    for (size_t key = 0; key < plain.padFiles.size(); ++key)
        plain.padFiles[key] = first.getChildFile ("pads").getChildFile (juce::String (drovane::keyNames[key]) + ".wav");
    plain.keys = *parseKeySequence ("C@0 F@14 Ab@28 G@42", error);
    plain.lengthSeconds = 60.0;
    plain.seed = 4242;
    plain.soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    plain.wavFile = root.getChildFile ("plain.wav");
    ASSERT_TRUE (renderFiles (plain, error)) << error;
    auto soundFontNotes = readWav (plain.wavFile);
    ASSERT_EQ (soundFontNotes.getNumSamples(), pads.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        soundFontNotes.addFrom (channel, 0, pads, channel, 0, pads.getNumSamples(), -1.0f);
    const auto rms = [] (const juce::AudioBuffer<float>& audio) { return audio.getRMSLevel (0, 0, audio.getNumSamples()); };
    const auto notesUnderPads = juce::Decibels::gainToDecibels (rms (soundFontNotes) / rms (pads));
    EXPECT_GT (notesUnderPads, -15.0f);
    EXPECT_LT (notesUnderPads, -3.0f);
    juce::String keyError;
    RenderMeter meter (*parseKeySequence ("C@0 F@14 Ab@28 G@42", keyError), rate);
    meter.addWritten (pads, 0);
    for (const auto& section : meter.getSections())
    {
        EXPECT_GT (juce::Decibels::gainToDecibels (section.rms), -30.0f) << "key " << section.key;
        EXPECT_LT (juce::Decibels::gainToDecibels (section.peak), 0.0f) << "key " << section.key;
    }

    juce::MidiFile midi;
    juce::FileInputStream stream (first.getChildFile ("notes.mid"));
    ASSERT_TRUE (midi.readFrom (stream));
    int notes = 0;
    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
            notes += event->message.isNoteOn() ? 1 : 0;
    // "Texture" for a minute: chords of 2 to 4 notes every 6 to 16 s.
    EXPECT_GE (notes, 6);
    EXPECT_LE (notes, 60);

    // Ostrevo's expression swells move the notes by 20 dB and more within a demo, and
    // seed 8's come out 10 dB louder than 4242's at one gain: the demo levels both.
    const auto loud = root.getChildFile ("seed8");
    ASSERT_TRUE (renderDemo (loud, 8, error)) << error;
    for (const auto& demo : { first, loud })
    {
        const auto level = notesAgainstPads (demo, rate);
        EXPECT_GE (level, -12.0f) << demo.getFileName();
        EXPECT_LE (level, -6.0f) << demo.getFileName();
    }

    // One of its files that a user changed since is no longer the demo's to replace.
    const auto mix = first.getChildFile ("mix.wav");
    ASSERT_TRUE (mix.appendText ("edited"));
    const auto edited = mix.getSize();
    EXPECT_FALSE (renderDemo (first, 4242, error));
    EXPECT_TRUE (error.contains ("mix.wav")) << error;
    EXPECT_EQ (mix.getSize(), edited);
    root.deleteRecursively();
}

// The demo replaces only what it wrote itself: a file a user put into its folder, or one
// of the demo's that a user changed since, is named and left alone, and nothing renders.
TEST (PadBedRenderTest, TheDemoLeavesFilesItDidNotWriteAlone)
{
    const auto root = juce::File::createTempFile ("demo");
    const auto userPad = root.getChildFile ("pads").getChildFile ("C.wav");
    ASSERT_TRUE (userPad.getParentDirectory().createDirectory());
    ASSERT_TRUE (userPad.replaceWithText ("a user's own pad"));
    juce::String error;
    EXPECT_FALSE (renderDemo (root, 1, error));
    EXPECT_TRUE (error.contains ("did not write") && error.contains ("pads/C.wav")) << error;
    EXPECT_EQ (userPad.loadFileAsString(), "a user's own pad");
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    root.deleteRecursively();
}
} // namespace

namespace
{
struct BedCase
{
    std::vector<const char*> arguments;   // with the key sequence "C@0 E@<change>"
    double change, length, fade, crossfade, rate;
};

void PrintTo (const BedCase& c, std::ostream* os)
{
    *os << c.length << " s at " << c.rate << " Hz, fade " << c.fade << " s, crossfade " << c.crossfade << " s";
}

class WrittenBedTest : public testing::TestWithParam<BedCase> {};

// The bed as written, measured. Pads of constant level, C positive and E negative, make
// the master fade rise through half the level at half its length (the first key's own
// fade-in being shorter) and the equal-power crossfade pass zero at half its length; the
// file ends at the asked length, still sounding.
TEST_P (WrittenBedTest, HasTheAskedLengthFadeAndCrossfade)
{
    const auto& c = GetParam();
    testsupport::TemporaryAudioFolder folder;
    const auto constant = [] (float level) { return [level] (int, juce::int64) { return level; }; };
    folder.write ("C.wav", { testsupport::AudioFileType::wav, 48000.0, 1, 48000, 24, constant (0.5f) });
    folder.write ("E.wav", { testsupport::AudioFileType::wav, 48000.0, 1, 48000, 24, constant (-0.5f) });
    const auto bed = folder.path ("bed.wav");

    juce::StringArray arguments { "--pads", folder.folder().getFullPathName(), "--wav", bed.getFullPathName(),
                                  "--keys", "C@0 E@" + juce::String (c.change) };
    for (const auto* argument : c.arguments)
        arguments.add (argument);
    juce::String error;
    const auto options = parseOptions (arguments, error);
    ASSERT_TRUE (options.has_value()) << error;
    ASSERT_TRUE (renderFiles (*options, error)) << error;

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (bed.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, c.rate);
    ASSERT_EQ (reader->lengthInSamples, std::llround (c.length * c.rate));
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const auto* left = audio.getReadPointer (0);
    const auto frame = [&] (double seconds) { return (int) std::llround (seconds * c.rate); };
    const auto seconds = [&] (int n) { return n / c.rate; };

    const auto level = left[frame (c.change) - 1];
    ASSERT_GT (level, 0.05f) << "C sounds before the change";

    int halfUp = 0;
    while (halfUp < frame (c.change) && left[halfUp] < 0.5f * level)
        ++halfUp;
    EXPECT_NEAR (seconds (halfUp), c.fade / 2.0, 0.015) << "master fade";

    auto zero = frame (c.change);
    while (zero < audio.getNumSamples() && left[zero] > 0.0f)
        ++zero;
    EXPECT_NEAR (seconds (zero), c.change + c.crossfade / 2.0, 0.015) << "crossfade";

    for (auto n = frame (c.length - 0.1); n < audio.getNumSamples(); ++n)
        ASSERT_NEAR (left[n], -level, 1.0e-3f) << "E sounds to the end, frame " << n;
}

INSTANTIATE_TEST_SUITE_P (Options, WrittenBedTest, testing::Values (
    BedCase { { "--length", "2.5", "--fade", "1", "--crossfade", "0.5" }, 1.2, 2.5, 1.0, 0.5, 48000.0 },
    BedCase { { "--crossfade", "0.6", "--fade", "1.2", "--length", "3.75", "--rate", "44100" }, 1.5, 3.75, 1.2, 0.6, 44100.0 },
    BedCase { { "--fade", "8", "--length", "13.5" }, 9.0, 13.5, 8.0, 4.0, 48000.0 },
    // The first key is selected before the start: a crossfade ten times the fade does not
    // slow the start.
    BedCase { { "--fade", "0.1", "--crossfade", "1", "--length", "3" }, 1.5, 3.0, 0.1, 1.0, 48000.0 }),
    [] (const testing::TestParamInfo<BedCase>& row) { return "row" + std::to_string (row.index); });
} // namespace
