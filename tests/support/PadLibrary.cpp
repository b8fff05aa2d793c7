// Pads made as libraries make them: SoundFont chords through libfluidsynth, noise mixed
// in, effects by sox, encoded by the command-line encoders.
#include "PadLibrary.h"

#include "tools/render/SoundFontPlayer.h"

#include <cmath>
#include <cstdlib>

namespace testsupport
{
namespace
{
// Makes pad files in known keys the way sample libraries do: chords played from General MIDI
// SoundFonts, then noise, rumble or hum mixed in, sox effects, and an encoder. padLibrary only
// describes pads. From one fixed seed it draws each pad's family, SoundFont, program, rate,
// format, length, key and chords, and gives each pad its own seed. makeLibraryPad turns one
// description into audio. It reseeds from the pad's seed, builds MIDI with notesOf and renders it
// through SoundFontPlayer. It then adds noise measured against the played level, writes a 32-bit
// WAV, has sox apply soxEffects into 24 bits, and runs flac, lame or oggenc through the shell.
constexpr const char* fluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* museScore = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";
constexpr const char* opl3 = "/usr/share/sounds/sf2/OPL-3_FM_128M.sf2";

// A chord family as semitones above its root; padLibrary draws single chords from these.
struct Quality
{
    const char* name;
    std::vector<int> intervals;
};

// The order matters: the inversion family takes index 0 or 1 and expects major and minor, with the
// third at intervals[1].
const std::vector<Quality> qualities {
    { "major", { 0, 4, 7 } }, { "minor", { 0, 3, 7 } }, { "sus2", { 0, 2, 7 } }, { "sus4", { 0, 5, 7 } },
    { "maj7", { 0, 4, 7, 11 } }, { "min7", { 0, 3, 7, 10 } }, { "add9", { 0, 4, 7, 14 } }, { "fifth", { 0, 7 } },
};

// Programs by kind (pads, strings, choir, organ, brass, e-piano), split between the two
// sets so that the reported one is mostly heard on timbres not tuned on.
const std::vector<int> tuningPrograms { 88, 89, 91, 94, 48, 52, 16, 19, 61, 4 };
// The held-out programs share no number with tuningPrograms; both are 0-based General MIDI
// numbers, as LibraryPad::program is.
const std::vector<int> reportPrograms { 90, 92, 93, 95, 49, 50, 53, 54, 17, 18, 62, 63, 5 };

// A uniform draw from a non-empty vector. Each call advances the generator, so the order of picks
// in padLibrary decides every later value drawn from its seed.
template <typename T>
const T& pick (juce::Random& random, const std::vector<T>& from)
{
    return from[(size_t) random.nextInt ((int) from.size())];
}

// A chord on a root in the bass (octave 2), its notes an octave and more above.
std::vector<int> voiced (int key, const std::vector<int>& intervals, juce::Random& random, int bassInterval = 0)
{
    // Root in octave 2, where middle C is 60. Example: key 2 (D) gives root 38, so the bass is 38
    // and major intervals {0, 4, 7} give 50, 54 and 57. The 50 and 54 may each be raised to 62 and
    // 66. With bassInterval 7 the bass becomes 45, the fifth.
    const auto root = 36 + key;
    std::vector<int> notes { root + bassInterval };
    for (const auto interval : intervals)
        notes.push_back (root + 12 + interval + (random.nextBool() && interval < 5 ? 12 : 0));
    // Sometimes the root is doubled two octaves above the bass.
    if (random.nextBool())
        notes.push_back (root + 24);
    return notes;
}

// Gives both the encoded file's extension and the format in name(); it is empty only for a value
// outside the enum.
juce::String extensionOf (PadFileFormat f)
{
    switch (f)
    {
        case PadFileFormat::wav:  return "wav";
        case PadFileFormat::flac: return "flac";
        case PadFileFormat::mp3:  return "mp3";
        case PadFileFormat::ogg:  return "ogg";
    }
    return {};
}

// Runs through the shell with all output thrown away. Any non-zero status counts as failure, and
// error then names the command.
bool run (const juce::String& command, juce::String& error)
{
    if (std::system ((command + " >/dev/null 2>&1").toRawUTF8()) == 0)
        return true;
    error = "failed: " + command;
    return false;
}

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// RMS over every channel and sample together; the jmax keeps an empty buffer from dividing by zero
// and makes it 0.
double rmsOf (const juce::AudioBuffer<float>& audio)
{
    auto sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);
    return std::sqrt (sum / juce::jmax (1, audio.getNumChannels() * audio.getNumSamples()));
}

// Adds independent noise per channel at the level given: pink (Kellet's filter), or
// rumble (noise below about 30 Hz).
void addNoise (juce::AudioBuffer<float>& audio, double level, bool rumble, double rate, juce::Random& random)
{
    // Fresh noise for each channel from the shared generator. Both filters advance on every
    // sample, so rumble and pink noise take the same number of draws.
    juce::AudioBuffer<float> noise (audio.getNumChannels(), audio.getNumSamples());
    for (int channel = 0; channel < noise.getNumChannels(); ++channel)
    {
        double b0 = 0, b1 = 0, b2 = 0, low = 0;
        // One-pole lowpass at 30 Hz. At 44100 Hz this gives pole = exp(-2π·30/44100) ≈ 0.9957.
        const auto pole = std::exp (-juce::MathConstants<double>::twoPi * 30.0 / rate);
        for (int i = 0; i < noise.getNumSamples(); ++i)
        {
            const auto white = random.nextDouble() * 2.0 - 1.0;
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            low = pole * low + (1.0 - pole) * white;
            noise.setSample (channel, i, (float) (rumble ? low : b0 + b1 + b2 + white * 0.1848));
        }
    }
    // Scales the noise so that its RMS over all channels equals level; the floor stops a silent
    // buffer from dividing by zero.
    const auto gain = level / juce::jmax (1.0e-12, rmsOf (noise));
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        audio.addFrom (channel, 0, noise, channel, 0, audio.getNumSamples(), (float) gain);
}

// Mains hum: the fundamental and five harmonics with fixed amplitudes, the same signal on every
// channel, starting in phase at sample 0.
void addHum (juce::AudioBuffer<float>& audio, double level, double mains, double rate)
{
    constexpr double harmonics[] { 1.0, 0.5, 0.35, 0.2, 0.15, 0.1 };
    auto power = 0.0;
    for (const auto h : harmonics)
        power += h * h / 2.0;
    // A sine of amplitude a has mean power a²/2. Here the sum is 1.445/2 = 0.7225, whose square
    // root is 0.85, so gain = level/0.85 and the hum's RMS equals level.
    const auto gain = level / std::sqrt (power);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        auto sample = 0.0;
        for (int h = 0; h < 6; ++h)
            sample += harmonics[h] * std::sin (juce::MathConstants<double>::twoPi * mains * (h + 1) * i / rate);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            audio.addSample (channel, i, (float) (gain * sample));
    }
}

// Sparse clicks of any size over a faint hiss: a record's crackle.
void addCrackle (juce::AudioBuffer<float>& audio, juce::Random& random)
{
    // A faint hiss at 0.003 RMS. The fixed 44100 only sets the rumble pole, which is unused for
    // pink noise, so the pad's own rate does not matter here.
    addNoise (audio, 0.003, false, 44100.0, random);
    // Each sample has a 1 in 1500 chance of a click, about 29 per second at 44100 Hz. Each channel
    // gets its own value, in [-0.6, 0.6).
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (random.nextInt (1500) == 0)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                audio.addSample (channel, i, (random.nextFloat() - 0.5f) * 1.2f);
}

// Builds the pad's MIDI with timestamps in seconds. Drums go on channel 10, the General MIDI drum
// channel; chords use channels 1 to 3 and the shimmer uses channel 5.
juce::MidiMessageSequence notesOf (const LibraryPad& pad, juce::Random& random)
{
    juce::MidiMessageSequence notes;
    const auto has = [&] (Processing p) { return std::find (pad.processings.begin(), pad.processings.end(), p) != pad.processings.end(); };

    if (pad.drums)
    {
        // One step is a sixteenth note at 90 to 129 BPM; at 120 BPM a step is 60/120/4 = 0.125 s.
        const auto step = 60.0 / (90 + random.nextInt (40)) / 4.0;
        for (int i = 0; i * step < pad.seconds; ++i)
        {
            const auto time = i * step;
            // General MIDI drum notes. Closed hi-hat 42 sounds on every step. Kick 36 falls on
            // each 8th step and on 1 step in 10 besides. Snare 38 falls midway through each 8.
            // Each note stops at 90% of its step.
            std::vector<int> hits { 42 };
            if (i % 8 == 0 || random.nextInt (10) == 0)
                hits.push_back (36);
            if (i % 8 == 4)
                hits.push_back (38);
            if (i % 16 >= 12)   // a fill on the low and high floor toms
                hits.push_back (i % 2 == 0 ? 41 : 43);
            for (const auto note : hits)
            {
                notes.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) (80 + random.nextInt (40))).withTimeStamp (time));
                notes.addEvent (juce::MidiMessage::noteOff (10, note).withTimeStamp (time + step * 0.9));
            }
        }
        // Events were added in time order, so only the note-on/note-off links need making, not a
        // sort.
        notes.updateMatchedPairs();
        return notes;
    }

    // Supersaw: three voices bent apart; shimmer: the chord an octave up, softer.
    const std::vector<int> bends = pad.family == PadFamily::supersaw ? std::vector<int> { -12, 0, 13 } : std::vector<int> { 0 };
    for (size_t voice = 0; voice < bends.size(); ++voice)
    {
        // Each bent voice plays on its own channel so that its pitch wheel applies to it alone.
        const auto channel = (int) voice + 1;
        notes.addEvent (juce::MidiMessage::programChange (channel, pad.program).withTimeStamp (0.0));
        // With General MIDI's default bend range of two semitones, 8192 wheel steps span 200
        // cents. So -12 cents gives 8192 - 491 = 7701, and +13 gives 8724.
        notes.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + bends[voice] * 8192 / 200).withTimeStamp (0.0));
    }
    if (has (Processing::shimmer))
        notes.addEvent (juce::MidiMessage::programChange (5, pad.program).withTimeStamp (0.0));

    // With a reverb tail, notes stop by 35% of the length so that sox's long reverb fills the
    // rest. Example: a 20 s pad's notes end at 7 s.
    const auto release = has (Processing::tail) ? 0.35 : 1.0;
    auto start = 0.0;
    for (size_t c = 0; c < pad.chords.size(); ++c)
    {
        // Chords share the length equally unless chordShares is given; padLibrary never sets
        // chordShares.
        const auto share = c < pad.chordShares.size() ? pad.chordShares[c] : 1.0 / (double) pad.chords.size();
        const auto end = juce::jmin (start + share * pad.seconds, pad.seconds * release);
        for (size_t n = 0; n < pad.chords[c].size(); ++n)
        {
            const auto note = pad.chords[c][n];
            // Velocities apply only to the first chord, by note index with the bass first; every
            // other note is played at 100.
            const auto velocity = (juce::uint8) (c == 0 && n < pad.velocities.size() ? pad.velocities[n] : 100);
            for (size_t voice = 0; voice < bends.size(); ++voice)
            {
                notes.addEvent (juce::MidiMessage::noteOn ((int) voice + 1, note, velocity).withTimeStamp (start));
                // Ends 10 ms early so that a next chord's note-on at the same pitch does not meet
                // its note-off at the same instant.
                notes.addEvent (juce::MidiMessage::noteOff ((int) voice + 1, note).withTimeStamp (end - 0.01));
            }
            // The shimmer is the note an octave up at velocity 64, left out wherever it would
            // reach note 110 or above.
            if (has (Processing::shimmer) && note + 12 < 110)
            {
                notes.addEvent (juce::MidiMessage::noteOn (5, note + 12, (juce::uint8) 64).withTimeStamp (start));
                notes.addEvent (juce::MidiMessage::noteOff (5, note + 12).withTimeStamp (end - 0.01));
            }
        }
        start += share * pad.seconds;
    }
    // The note-offs of successive chords were added out of time order, so the sequence must be
    // sorted before pairs are matched.
    notes.sort();
    notes.updateMatchedPairs();
    return notes;
}

// Builds the sox effect chain. The processings come first in the pad's order, then the wind
// filter, then the tuning. Resampling to the pad's rate and normalising the peak to -1 dBFS always
// come last.
juce::String soxEffects (const LibraryPad& pad)
{
    juce::StringArray effects;
    for (const auto p : pad.processings)
    {
        switch (p)
        {
            // A quarter-sine fade-in over 40% of the length; a 20 s pad gives "fade q 8.00".
            case Processing::swell:   effects.add ("fade q " + juce::String (0.4 * pad.seconds, 2)); break;
            case Processing::tail:    effects.add ("reverb 95 50 100 100 60 3"); break;
            case Processing::reverb:  effects.add ("reverb 60 50 90"); break;
            case Processing::dark:    effects.add ("lowpass 500 lowpass 700"); break;
            case Processing::chorus:  effects.add ("chorus 0.6 0.9 50 0.4 0.25 2 -t 60 0.32 0.4 1.3 -s"); break;
            // Both outputs take input channel 1, and the second is delayed by widenMs; 12 ms gives
            // "delay 0 0.0120".
            case Processing::widen:   effects.add ("remix 1 1 delay 0 " + juce::String (pad.widenMs / 1000.0, 4)); break;
            // These are done in notesOf or makeLibraryPad, not by sox.
            case Processing::shimmer: case Processing::noise: case Processing::rumble: case Processing::hum: break;
        }
    }
    // Wind is the pink noise band-passed around 400 Hz under a slow tremolo.
    if (pad.noiseKind == 1)
        effects.add ("bandpass 400 1.5q tremolo 0.15 70");
    if (pad.tuningCents != 0.0f)
        effects.add ("speed " + juce::String (pad.tuningCents, 1) + "c");
    effects.add ("rate -v " + juce::String ((int) pad.sampleRate));
    effects.add ("norm -1");
    return effects.joinIntoString (" ");
}
} // namespace

// The label each family is reported under; empty only for a value outside the enum.
const char* nameOf (PadFamily family)
{
    switch (family)
    {
        case PadFamily::clean:        return "clean";
        case PadFamily::tuned:        return "tuned";
        case PadFamily::swell:        return "swell";
        case PadFamily::tail:         return "reverb tail";
        case PadFamily::dark:         return "dark";
        case PadFamily::shimmer:      return "shimmer";
        case PadFamily::chorus:       return "chorus";
        case PadFamily::noisy:        return "noise 10-20 dB";
        case PadFamily::rumbleAndHum: return "rumble and hum";
        case PadFamily::combined:     return "combined";
        case PadFamily::movement:     return "movement";
        case PadFamily::supersaw:     return "supersaw";
        case PadFamily::noKey:        return "no key";
        case PadFamily::inversion:    return "inversion";
        case PadFamily::widened:      return "widened";
    }
    return "";
}

juce::String LibraryPad::name() const
{
    // The key shows as its number 0 to 11, and cents and seconds are rounded to whole numbers.
    return juce::String (nameOf (family)) + " " + description + (key ? " on " + juce::String (*key) : juce::String (" (no key)"))
         + ", program " + juce::String (program) + ", " + juce::File (soundFont).getFileNameWithoutExtension()
         + ", " + juce::String (tuningCents, 0) + " cents, " + extensionOf (format) + " " + juce::String ((int) sampleRate)
         + ", " + juce::String (seconds, 0) + " s";
}

// Checks fixed absolute paths, while run calls the tools by name through the shell's search path.
bool canMakePadLibrary()
{
    for (const auto* path : { fluid, timgm, museScore, opl3, "/usr/bin/sox", "/usr/bin/lame", "/usr/bin/oggenc", "/usr/bin/flac" })
        if (! juce::File (path).exists())
            return false;
    return true;
}

std::vector<LibraryPad> padLibrary (bool heldOut, int perFamily)
{
    // Fixed seeds, so each set is the same list on every run. Adding or moving any draw below
    // changes every pad drawn after it.
    juce::Random random (heldOut ? 90017 : 4711);
    const auto& programs = heldOut ? reportPrograms : tuningPrograms;
    // The held-out set adds two SoundFonts that the tuning set never uses.
    const std::vector<juce::String> soundFonts = heldOut ? std::vector<juce::String> { museScore, opl3, fluid, timgm }
                                                         : std::vector<juce::String> { fluid, timgm };
    const std::vector<float> tunings { -45.0f, -30.0f, -10.0f, 10.0f, 30.0f, 45.0f };
    const std::vector<Processing> processings { Processing::swell, Processing::dark, Processing::shimmer, Processing::chorus,
                                                Processing::noise, Processing::reverb, Processing::widen, Processing::hum };
    std::vector<LibraryPad> library;

    // Walks the enum up to widened, its last enumerator; a family declared after widened would be
    // skipped.
    for (int f = 0; f <= (int) PadFamily::widened; ++f)
    {
        for (int i = 0; i < perFamily; ++i)
        {
            LibraryPad pad;
            pad.family = (PadFamily) f;
            // A seed per pad lets makeLibraryPad rebuild one pad's audio without the pads before
            // it.
            pad.seed = (juce::uint32) random.nextInt();
            pad.soundFont = pick (random, soundFonts);
            pad.program = pick (random, programs);
            pad.sampleRate = pick (random, std::vector<double> { 44100.0, 48000.0, 96000.0 });
            pad.format = (PadFileFormat) random.nextInt (4);
            // MP3 allows no rate above 48 kHz, so a 96 kHz draw is lowered.
            if (pad.format == PadFileFormat::mp3 && pad.sampleRate > 48000.0)
                pad.sampleRate = 48000.0;
            // Whole seconds from 8 to 30.
            pad.seconds = 8.0 + random.nextInt (23);

            const auto key = random.nextInt (12);
            const auto& quality = pick (random, qualities);
            pad.key = key;
            pad.description = quality.name;
            // The default single chord, which the movement, inversion and noKey families replace
            // or clear.
            pad.chords = { voiced (key, quality.intervals, random) };

            switch (pad.family)
            {
                case PadFamily::clean:
                    // Every third clean pad plays its bass at velocity 35, since velocities[0] is
                    // the bass.
                    if (i % 3 == 2)   // a weak bass
                    {
                        pad.velocities = { 35 };
                        pad.description << " weak bass";
                    }
                    break;
                case PadFamily::tuned:        pad.tuningCents = pick (random, tunings); break;
                case PadFamily::swell:        pad.processings = { Processing::swell, Processing::reverb }; break;
                case PadFamily::tail:         pad.processings = { Processing::tail }; break;
                case PadFamily::dark:         pad.processings = { Processing::dark }; break;
                case PadFamily::shimmer:      pad.processings = { Processing::shimmer, Processing::reverb }; break;
                case PadFamily::chorus:       pad.processings = { Processing::chorus }; break;
                // The signal-to-noise ratio is 10 to 20 dB.
                case PadFamily::noisy:        pad.processings = { Processing::noise }; pad.noiseDb = 10.0f + (float) random.nextInt (11); break;
                case PadFamily::rumbleAndHum: pad.processings = { Processing::rumble, Processing::hum }; break;
                // A delay of 7 to 20 ms.
                case PadFamily::widened:      pad.processings = { Processing::widen }; pad.widenMs = 7.0 + random.nextInt (14); break;
                case PadFamily::supersaw:
                    pad.program = pick (random, std::vector<int> { 81, 50, 51, 90 });
                    pad.processings = { Processing::chorus };
                    break;
                case PadFamily::combined:
                {
                    // Draws 2 to 4 different processings without repeats. The tuning and noiseDb
                    // are always set, but noiseDb matters only if noise is drawn.
                    auto pool = processings;
                    const auto count = 2 + random.nextInt (3);
                    for (int p = 0; p < count; ++p)
                    {
                        const auto at = random.nextInt ((int) pool.size());
                        pad.processings.push_back (pool[(size_t) at]);
                        pool.erase (pool.begin() + at);
                    }
                    pad.tuningCents = pick (random, tunings);
                    pad.noiseDb = 12.0f + (float) random.nextInt (9);
                    break;
                }
                case PadFamily::movement:
                {
                    // I-IV-I, I-vi, I-V, i-iv-i, i-v: each chord on its own root in the bass.
                    const std::vector<std::pair<const char*, std::vector<std::pair<int, bool>>>> progressions {
                        { "I-IV-I", { { 0, true }, { 5, true }, { 0, true } } }, { "I-vi", { { 0, true }, { 9, false } } },
                        { "I-V", { { 0, true }, { 7, true } } }, { "i-iv-i", { { 0, false }, { 5, false }, { 0, false } } },
                        { "i-v", { { 0, false }, { 7, false } } },
                    };
                    // The key stays the first chord's root; false marks a minor chord.
                    const auto& [name, steps] = pick (random, progressions);
                    pad.description = name;
                    pad.chords.clear();
                    for (const auto& [degree, major] : steps)
                        pad.chords.push_back (voiced ((key + degree) % 12, major ? std::vector<int> { 0, 4, 7 } : std::vector<int> { 0, 3, 7 }, random));
                    break;
                }
                case PadFamily::inversion:
                {
                    // Chords with a third only: a suspended chord over its fourth is another chord.
                    const auto& chord = qualities[(size_t) random.nextInt (2)];
                    const auto onThird = random.nextBool();
                    pad.description = juce::String (chord.name) + (onThird ? " over its third" : " over its fifth");
                    // The bass takes the third or the fifth (7) in place of the root.
                    pad.chords = { voiced (key, chord.intervals, random, onThird ? chord.intervals[1] : 7) };
                    break;
                }
                case PadFamily::noKey:
                {
                    pad.key.reset();
                    // The kind follows i % 6, so a perFamily of at least 6 makes every kind at
                    // least once.
                    const auto kind = i % 6;
                    pad.description = std::vector<const char*> { "pink noise", "wind", "crackle", "drum loop", "whole-tone cluster", "chromatic cluster" }[(size_t) kind];
                    if (kind < 3)
                    {
                        pad.noiseKind = kind;
                        // With no chords, makeLibraryPad makes the noise itself; wind starts as
                        // pink noise and soxEffects filters it.
                        pad.chords.clear();
                    }
                    else if (kind == 3)
                    {
                        // The default chord stays, but notesOf returns the drum loop before
                        // reading chords.
                        pad.drums = true;
                    }
                    else
                    {
                        pad.chords = { {} };
                        for (int n = 0; n < 6; ++n)
                            pad.chords[0].push_back (48 + key + n * (kind == 4 ? 2 : 1));
                    }
                    break;
                }
            }

            library.push_back (pad);
        }
    }

    return library;
}

juce::File makeLibraryPad (const LibraryPad& pad, const juce::File& folder, const juce::String& stem, juce::String& error)
{
    // Reseeded from the pad's own seed, so the same pad always draws the same drums, noise, click
    // sizes and mains frequency.
    juce::Random random ((juce::int64) pad.seed);
    const auto rate = pad.sampleRate;
    // Rendering is cut at exactly this length, so sound still ringing past it is lost.
    const auto frames = (int) (pad.seconds * rate);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();

    if (! pad.chords.empty() || pad.drums)
    {
        const auto notes = notesOf (pad, random);
        const auto player = SoundFontPlayer::load (juce::File (pad.soundFont), notes, rate, error);
        if (player == nullptr)
            return {};

        juce::AudioBuffer<float> block (2, 4096);
        for (int done = 0; done < frames; done += block.getNumSamples())
        {
            const auto count = juce::jmin (block.getNumSamples(), frames - done);
            // Only the last block shrinks, to the frames left; avoidReallocating keeps the
            // buffer's memory across that resize.
            block.setSize (2, count, false, false, true);
            player->render (block);
            for (int channel = 0; channel < 2; ++channel)
                audio.copyFrom (channel, done, block, channel, 0, count);
        }
    }
    else if (pad.noiseKind == 2)
    {
        addCrackle (audio, random);
    }
    else
    {
        // Pink noise at 0.1 RMS serves both the pink-noise and the wind kinds.
        addNoise (audio, 0.1, false, rate, random);
    }

    // Level is measured before any noise is added, so noiseDb is relative to the pad alone.
    // Example: 15 dB gives a noise RMS of 10^(-0.75)·level ≈ 0.178·level.
    const auto level = rmsOf (audio);
    const auto has = [&] (Processing p) { return std::find (pad.processings.begin(), pad.processings.end(), p) != pad.processings.end(); };
    if (has (Processing::noise))
        addNoise (audio, level * std::pow (10.0, -pad.noiseDb / 20.0), false, rate, random);
    if (has (Processing::rumble))
        addNoise (audio, level * 0.5, true, rate, random);
    if (has (Processing::hum))
        addHum (audio, level * 0.2, random.nextBool() ? 50.0 : 60.0, rate);

    const auto played = folder.getChildFile (stem + "-played.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (played), rate, 2, 32, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, frames))
        {
            error = "cannot write " + played.getFullPathName();
            return {};
        }
    }

    const auto processed = folder.getChildFile (stem + ".wav");
    // sox reads the played file and writes the processed one at 24 bits through the effect chain.
    if (! run ("sox " + quoted (played) + " -b 24 " + quoted (processed) + " " + soxEffects (pad), error))
        return {};
    // The played file is removed only after sox succeeds; on an earlier failure it stays in the
    // folder.
    played.deleteFile();

    const auto encoded = folder.getChildFile (stem + "." + extensionOf (pad.format));
    bool done = true;
    switch (pad.format)
    {
        case PadFileFormat::wav:  break;
        case PadFileFormat::flac: done = run ("flac -s -f -o " + quoted (encoded) + " " + quoted (processed), error); break;
        case PadFileFormat::mp3:  done = run ("lame --quiet -b 192 " + quoted (processed) + " " + quoted (encoded), error); break;
        case PadFileFormat::ogg:  done = run ("oggenc -Q -q 5 -o " + quoted (encoded) + " " + quoted (processed), error); break;
    }
    // For WAV the processed file is itself the encoded file, so it is kept.
    if (pad.format != PadFileFormat::wav)
        processed.deleteFile();
    // If an encoder failed, the File is invalid and error names the command.
    return done ? encoded : juce::File();
}
} // namespace testsupport
