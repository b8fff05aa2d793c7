#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "tests/support/PadCorpus.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

// The key heard in a pad: right on every chord family, tuning and noise of the corpus;
// unsure, never wrong, where there is no key to hear; the file's error for a bad file.
namespace
{
using drovane::HeardKey;
using drovane::Unsure;
using testsupport::CorpusPad;

constexpr double rate = 48000.0;

// Mixed to mono, as a file is.
HeardKey listen (const juce::AudioBuffer<float>& audio)
{
    juce::AudioBuffer<float> mixed (1, audio.getNumSamples());
    mixed.clear();
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        mixed.addFrom (0, 0, audio, channel, 0, audio.getNumSamples(), 1.0f / (float) audio.getNumChannels());

    drovane::KeyDetector detector;
    return detector.listen (mixed.getReadPointer (0), mixed.getNumSamples(), rate);
}

juce::AudioBuffer<float> mono (double seconds, const std::function<float (double time)>& sample)
{
    juce::AudioBuffer<float> audio (1, (int) std::lround (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, sample (i / rate));
    return audio;
}

float sawtooth (double hz, double time)
{
    auto sum = 0.0;
    for (int h = 1; h <= 10; ++h)
        sum += std::sin (juce::MathConstants<double>::twoPi * h * hz * time) / h;
    return (float) (0.3 * sum);
}

// Kick, snare and hats at 120 beats a minute: thumps and hiss, nothing held.
float drumLoop (double time)
{
    static juce::Random random (7);
    const auto beat = std::fmod (time, 0.5), bar = std::fmod (time, 2.0), eighth = std::fmod (time, 0.25);
    const auto kickPhase = juce::MathConstants<double>::twoPi * (45.0 * beat + 75.0 * 0.05 * (1.0 - std::exp (-beat / 0.05)));
    const auto kick = std::sin (kickPhase) * std::exp (-beat / 0.15);
    const auto onSnare = (bar >= 0.5 && bar < 1.0) || bar >= 1.5;
    const auto snare = onSnare ? (random.nextFloat() - 0.5) * std::exp (-beat / 0.08) + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 180.0 * beat) * std::exp (-beat / 0.05) : 0.0;
    const auto hat = (random.nextFloat() - 0.5) * 0.3 * std::exp (-eighth / 0.03);
    return (float) (0.5 * kick + 0.4 * snare + hat);
}

TEST (KeyDetector, HearsTheKeyAndTuningOfEveryChordFamily)
{
    // A slice of the corpus: each family twice, clean and in noise as loud as the pad,
    // on keys and tunings spread so that the slice meets every key and both edges (±45 cents).
    for (int voicing = 0; voicing < (int) testsupport::padVoicings.size(); ++voicing)
    {
        for (auto noisy : { false, true })
        {
            const CorpusPad pad { voicing, (5 * voicing + (noisy ? 7 : 0)) % 12,
                                  testsupport::padTunings[(size_t) (voicing + (noisy ? 2 : 0)) % testsupport::padTunings.size()], noisy, 8.0 };
            SCOPED_TRACE (pad.name());
            const auto heard = listen (testsupport::renderPad (pad, rate));

            EXPECT_EQ (heard.key, pad.key) << drovane::describe (heard.unsure);
            EXPECT_NEAR (heard.tuningCents, pad.tuningCents, 4.0f);
            EXPECT_GT (heard.confidence, 0.5f);
            EXPECT_FLOAT_EQ (heard.chroma[(size_t) pad.key], 1.0f);
        }
    }
}

TEST (KeyDetector, IsUnsureWhereThereIsNoKeyToHear)
{
    juce::Random random (3);
    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        std::optional<Unsure> reason;   // where one reason is the only right one
    } cases[] = {
        { "silence", mono (4.0, [] (double) { return 0.0f; }), Unsure::silent },
        { "10 ms of a note", mono (0.01, [] (double t) { return sawtooth (110.0, t); }), Unsure::tooShort },
        { "white noise", mono (8.0, [&] (double) { return random.nextFloat() - 0.5f; }), std::nullopt },
        { "a drum loop", mono (8.0, drumLoop), std::nullopt },
        { "two drones a semitone apart", mono (8.0, [] (double t) { return sawtooth (110.0, t) + sawtooth (116.54, t); }), std::nullopt },
        { "a drone between A and Bb", mono (8.0, [] (double t) { return sawtooth (110.0 * std::exp2 (50.0 / 1200.0), t); }), Unsure::betweenKeys },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = listen (c.audio);
        EXPECT_FALSE (heard.key.has_value()) << "heard " << *heard.key << " at confidence " << heard.confidence;
        EXPECT_NE (heard.unsure, Unsure::none);
        if (c.reason)
        {
            EXPECT_EQ (heard.unsure, *c.reason);
        }
    }
}

// Notes of a sawtooth voice (ten harmonics) held for the whole sound, at a level each.
float chord (std::initializer_list<std::pair<int, float>> notes, double time)
{
    auto sum = 0.0f;
    for (const auto& [note, level] : notes)
        sum += level * sawtooth (440.0 * std::exp2 ((note - 69) / 12.0), time);
    return sum;
}

constexpr int C = 0, D = 2, A = 9;

float dMajor (double t)
{
    return chord ({ { 38, 1.0f }, { 50, 1.0f }, { 54, 1.0f }, { 57, 1.0f } }, t);
}

TEST (KeyDetector, HearsTheRootOfTheChordWithTheBassDecidingOnlyBetweenChordsThatFitAlike)
{
    // A noise band from 6 to 16 kHz, 18 dB over the chord: only a decimation filter scaled
    // to the input rate keeps it from folding down over the partials.
    auto noisy = mono (8.0, [] (double t) { return 0.02f * dMajor (t); });
    {
        juce::Random random (11);
        juce::dsp::IIR::Filter<float> highPass, lowPass;
        highPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 6000.0f);
        lowPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, 16000.0f);
        auto band = mono (8.0, [&] (double) { return lowPass.processSample (highPass.processSample (random.nextFloat() - 0.5f)); });
        band.applyGain (std::pow (10.0f, 18.0f / 20.0f) * noisy.getRMSLevel (0, 0, noisy.getNumSamples()) / band.getRMSLevel (0, 0, band.getNumSamples()));
        noisy.addFrom (0, 0, band, 0, 0, band.getNumSamples());
    }

    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
        int key;
    } cases[] = {
        // Shorter than one analysis frame: one frame, padded with silence.
        { "0.6 s of a D chord", mono (0.6, dMajor), D },
        // C-E-G over A fits A minor seventh nearly as well as C major: the bass decides.
        { "A2 under a louder C-E-G", mono (8.0, [] (double t) { return chord ({ { 45, 0.5f }, { 60, 1.0f }, { 64, 1.0f }, { 67, 1.0f } }, t); }), A },
        // C major over its third and over its fifth: still C, whatever is in the bass.
        { "C/E", mono (8.0, [] (double t) { return chord ({ { 40, 1.0f }, { 48, 0.8f }, { 55, 0.8f }, { 60, 0.8f }, { 64, 0.6f } }, t); }), C },
        { "C/G", mono (8.0, [] (double t) { return chord ({ { 43, 0.8f }, { 48, 1.0f }, { 52, 0.8f }, { 60, 0.8f } }, t); }), C },
        { "a D chord under 6-16 kHz noise 18 dB louder", noisy, D },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = listen (c.audio);
        EXPECT_EQ (heard.key, c.key) << drovane::describe (heard) << ", confidence " << heard.confidence;
    }
}

// Samples a damaged file or a faulty writer leaves: the player hears non-finite ones as
// silence and clips the rest, and so does listening.
TEST (KeyDetector, HearsDamagedSamplesAsThePlayerPlaysThem)
{
    const auto withSample = [] (float bad)
    {
        auto audio = mono (2.0, dMajor);
        audio.setSample (0, 30000, bad);
        return audio;
    };
    const auto burst = [] (float level)
    {
        return mono (8.0, [=] (double t) { return std::fmod (t, 2.0) < 0.01 ? level : 0.3f * dMajor (t); });
    };

    const struct
    {
        const char* what;
        juce::AudioBuffer<float> audio;
    } cases[] = {
        { "one NaN", withSample (std::numeric_limits<float>::quiet_NaN()) },
        { "one infinity", withSample (std::numeric_limits<float>::infinity()) },
        { "one sample of 3e38", withSample (3.0e38f) },
        { "bursts of 96, as a damaged MP3 decodes after a seek", burst (96.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto heard = listen (c.audio);
        EXPECT_EQ (heard.key, std::optional<int> (D)) << drovane::describe (heard);
        EXPECT_TRUE (std::isfinite (heard.confidence) && std::isfinite (heard.tuningCents));
    }

    // An A chord at 1e17 plays as a clipped square: whatever is heard, nothing is not a number.
    const auto huge = listen (mono (4.0, [] (double t) { return 1.0e17f * chord ({ { 45, 1.0f }, { 57, 1.0f }, { 61, 1.0f }, { 64, 1.0f } }, t); }));
    EXPECT_TRUE (std::isfinite (huge.confidence) && std::isfinite (huge.tuningCents));
    EXPECT_TRUE (huge.key == std::optional<int> (A) || ! huge.key.has_value()) << *huge.key;

    // A 9 kHz tone at 44.1 kHz folds to 2 kHz without a decimation filter: no key in it.
    drovane::KeyDetector detector;
    std::vector<float> tone (4 * 44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 9000.0 * (double) i / 44100.0);
    EXPECT_FALSE (detector.listen (tone.data(), (int) tone.size(), 44100.0).key.has_value());
}

TEST (KeyDetector, SaysWhichKeysItCouldNotChooseBetween)
{
    HeardKey close;
    close.unsure = Unsure::keysClose;
    close.best = 0;
    close.runnerUp = 7;
    EXPECT_EQ (drovane::describe (close), "C or G fit nearly as well");

    const auto between = listen (mono (6.0, [] (double t) { return sawtooth (110.0 * std::exp2 (50.0 / 1200.0), t); }));
    EXPECT_EQ (between.unsure, Unsure::betweenKeys);
    EXPECT_TRUE (drovane::describe (between) == "tuned halfway between A and Bb" || drovane::describe (between) == "tuned halfway between Bb and A")
        << drovane::describe (between);
}

TEST (KeyDetector, ReadsTheFileItListensTo)
{
    const testsupport::TemporaryAudioFolder folder;
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    drovane::KeyDetector detector;

    // A 30 s stereo FLAC at 44.1 kHz whose first 20 s are a pad on E: both channels count.
    const CorpusPad pad { 5, 4, -30.0f, false, 30.0 };
    auto audio = testsupport::asTestAudio (testsupport::renderPad (pad, 44100.0), 44100.0);
    audio.type = testsupport::AudioFileType::flac;
    auto error = juce::String();
    const auto heard = drovane::listenToFile (folder.write ("pad.flac", audio), formats, detector, error);
    ASSERT_TRUE (heard.has_value()) << error;
    EXPECT_EQ (heard->key, 4);

    // The whole head is heard, block by block from where the last ended: a pad opening
    // with silence, or opening on C and then holding A, is heard in what it holds.
    const auto opening = [&] (const char* name, const std::function<float (double)>& first)
    {
        auto audio = mono (12.0, [&] (double t) { return t < 1.5 ? first (t) : 0.3f * chord ({ { 45, 1.0f }, { 57, 1.0f }, { 60, 1.0f }, { 64, 1.0f } }, t); });
        return folder.write (name, testsupport::asTestAudio (std::move (audio), rate));
    };
    for (const auto& file : { opening ("silence first.wav", [] (double) { return 0.0f; }),
                              opening ("C first.wav", [] (double t) { return 0.3f * chord ({ { 36, 1.0f }, { 48, 1.0f }, { 52, 1.0f }, { 55, 1.0f } }, t); }) })
    {
        const auto heardInFile = drovane::listenToFile (file, formats, detector, error);
        ASSERT_TRUE (heardInFile.has_value()) << error;
        EXPECT_EQ (heardInFile->key, std::optional<int> (A)) << file.getFileName() << ": " << drovane::describe (*heardInFile);
    }

    // Of 32 channels, the first two are heard, as they are played: sound in the 32nd alone is silence.
    const auto wide = folder.write ("wide.wav", testsupport::TestAudio { testsupport::AudioFileType::wav, 44100.0, 32, 44100 * 2, 16,
                                                                         [] (int channel, juce::int64 frame) { return channel == 31 ? 0.5f * dMajor ((double) frame / 44100.0) : 0.0f; } });
    const auto heardWide = drovane::listenToFile (wide, formats, detector, error);
    ASSERT_TRUE (heardWide.has_value()) << error;
    EXPECT_EQ (heardWide->unsure, Unsure::silent);
    EXPECT_EQ (heardWide->channelsHeard, 2);
    EXPECT_EQ (heardWide->channelsGiven, 32);

    // Files that give no audio say why.
    auto cut = folder.write ("cut.wav", testsupport::asTestAudio (testsupport::renderPad ({ 0, 0, 0.0f, false, 8.0 }, 44100.0), 44100.0));
    std::filesystem::resize_file (cut.getFullPathName().toStdString(), (std::uintmax_t) cut.getSize() / 2);
    const auto text = folder.path ("notes.wav");
    text.replaceWithText ("not audio at all");

    const struct
    {
        juce::File file;
        const char* error;
    } bad[] = {
        { cut, "damaged: it ends before the audio it announces" },
        { text, "not an audio file that can be read" },
        { folder.path ("gone.wav"), "no such file" },
    };

    for (const auto& c : bad)
    {
        SCOPED_TRACE (c.file.getFileName());
        error.clear();
        EXPECT_FALSE (drovane::listenToFile (c.file, formats, detector, error).has_value());
        EXPECT_EQ (error, c.error);
    }
}
} // namespace
