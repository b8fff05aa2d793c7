#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "tests/support/PadCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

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
