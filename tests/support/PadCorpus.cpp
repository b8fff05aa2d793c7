/*
 * Builds a synthetic corpus of pad chords for tests and renders each one as stereo audio.
 * padCorpus lists one pad per voicing, key, tuning and noisy flag; renderPad turns a pad into a
 * buffer, seeding its random generator from the pad's fields so the same pad always gives the same
 * audio. asTestAudio wraps a buffer as TestAudio, which writePad hands to
 * TemporaryAudioFolder::write at 44.1 kHz, and writeUnnamedPads writes a set of pads through
 * writePad.
 */
#include "PadCorpus.h"

#include <cmath>
#include <memory>

namespace testsupport
{
namespace
{
constexpr int harmonics = 10;
constexpr int tableSize = 2048;
constexpr std::array<double, 5> padLengths { 8.0, 12.0, 17.0, 23.0, 30.0 };

// One cycle of a note's waveform: ten harmonics falling as 1/h, at random phases.
std::vector<float> noteCycle (juce::Random& random)
{
    // One extra entry repeats the first, so interpolating from the last index reads index + 1
    // without wrapping.
    std::vector<float> cycle (tableSize + 1, 0.0f);

    for (int h = 1; h <= harmonics; ++h)
    {
        const auto phase = random.nextDouble() * juce::MathConstants<double>::twoPi;
        // Harmonic h has amplitude 1/h, so the cycle's peak can exceed 1; renderPad scales the
        // finished pad at the end.
        for (int i = 0; i < tableSize; ++i)
            cycle[(size_t) i] += (float) (std::sin (juce::MathConstants<double>::twoPi * h * i / tableSize + phase) / h);
    }

    cycle[tableSize] = cycle[0];
    return cycle;
}

// Pink noise from white by a sum of one-pole filters.
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next()
    {
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        // b6 is added before it is updated, so it carries the previous white sample.
        const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f;
        b6 = white * 0.115926f;
        return pink;
    }

private:
    juce::Random random;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

float rms (const juce::AudioBuffer<float>& audio, int channel)
{
    return audio.getRMSLevel (channel, 0, audio.getNumSamples());
}
} // namespace

juce::String CorpusPad::name() const
{
    static constexpr std::array<const char*, 12> keys { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    // Only positive tunings get a + sign; negative ones carry their own minus.
    return juce::String (padVoicings[(size_t) voicing].name) + " on " + keys[(size_t) key] + ", "
         + (tuningCents > 0 ? "+" : "") + juce::String (tuningCents, 0) + " cents, " + (noisy ? "noisy, " : "")
         + juce::String (seconds, 0) + " s";
}

std::vector<CorpusPad> padCorpus()
{
    std::vector<CorpusPad> corpus;

    for (int voicing = 0; voicing < (int) padVoicings.size(); ++voicing)
        for (int key = 0; key < 12; ++key)
            for (size_t tuning = 0; tuning < padTunings.size(); ++tuning)
                for (auto noisy : { false, true })
                {
                    // Lengths cycle through padLengths by voicing + key + tuning index, e.g.
                    // voicing 0, key 1, tuning 0 gives index 1, 12 s, so neighbouring pads differ
                    // in length.
                    const auto length = padLengths[(size_t) (voicing + key + (int) tuning) % padLengths.size()];
                    corpus.push_back ({ voicing, key, padTunings[tuning], noisy, length });
                }

    return corpus;
}

juce::AudioBuffer<float> renderPad (const CorpusPad& pad, double sampleRate)
{
    // The seed mixes in voicing, key, tuning and the noise flag, so these fields alone decide the
    // pad's audio.
    juce::Random random (1 + pad.voicing * 7919 + pad.key * 104729 + (juce::int64) (pad.tuningCents * 13) + (pad.noisy ? 1 : 0));
    const auto frames = (int) std::lround (pad.seconds * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();

    // The root in the bass, between A1 and G#2; the chord an octave above it.
    const auto bass = 33 + (pad.key + 3) % 12;
    std::vector<int> notes { bass };
    for (auto interval : padVoicings[(size_t) pad.voicing].intervals)
        notes.push_back (bass + 12 + interval);

    for (size_t n = 0; n < notes.size(); ++n)
    {
        const auto cycle = noteCycle (random);
        const auto level = n == 0 ? 1.0f : 0.6f;
        const auto detune = 4.0 + 8.0 * random.nextDouble();
        const auto swellHz = 0.1 + 0.2 * random.nextDouble();
        const auto swellPhase = random.nextDouble() * juce::MathConstants<double>::twoPi;
        std::vector<float> swell ((size_t) frames);
        // A slow swell at 0.1 to 0.3 Hz lowers the note's gain by up to 30 %, so it moves between
        // 0.7 and 1.0 of its level.
        for (int i = 0; i < frames; ++i)
            swell[(size_t) i] = level * (1.0f - 0.3f * (float) (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * swellHz * i / sampleRate + swellPhase)));

        for (int voice = 0; voice < 3; ++voice)
        {
            // Voice 0 sits detune cents flat and voice 2 detune cents sharp (4 to 12), voice 1
            // wanders by up to 2 cents either way, all on top of the pad's tuning.
            const auto cents = pad.tuningCents + (voice - 1) * detune + (voice == 1 ? 4.0 * random.nextDouble() - 2.0 : 0.0);
            const auto hz = 440.0 * std::exp2 ((notes[n] - 69 + cents / 100.0) / 12.0);
            // Table entries per sample; e.g. note 69 at 0 cents and 44.1 kHz steps 440 × 2048 /
            // 44100 ≈ 20.4.
            const auto step = hz * tableSize / sampleRate;
            // Voice 0 goes 0.1 left and 0.9 right, voice 1 sits in the middle and voice 2 goes 0.9
            // left, 0.1 right.
            const auto left = 0.5f + 0.4f * (float) (voice - 1), right = 1.0f - left;
            auto position = random.nextDouble() * tableSize;

            for (int i = 0; i < frames; ++i)
            {
                const auto index = (int) position;
                const auto fraction = (float) (position - index);
                const auto sample = swell[(size_t) i] * (cycle[(size_t) index] + fraction * (cycle[(size_t) index + 1] - cycle[(size_t) index]));
                audio.addSample (0, i, left * sample);
                audio.addSample (1, i, right * sample);
                position += step;
                if (position >= tableSize)
                    position -= tableSize;
            }
        }
    }

    if (pad.noisy)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            PinkNoise pink (random.nextInt64());
            std::vector<float> noise ((size_t) frames);
            auto sumOfSquares = 0.0;

            for (auto& sample : noise)
            {
                sample = pink.next();
                sumOfSquares += (double) sample * sample;
            }

            // Each channel gets its own pink noise scaled to that channel's tone RMS, so noise and
            // tone have equal level.
            const auto scale = rms (audio, channel) / (float) std::sqrt (sumOfSquares / frames);
            for (int i = 0; i < frames; ++i)
                audio.addSample (channel, i, scale * noise[(size_t) i]);
        }
    }

    // Scales so the loudest sample over both channels reaches 0.9.
    audio.applyGain (0.9f / audio.getMagnitude (0, frames));
    return audio;
}

TestAudio asTestAudio (juce::AudioBuffer<float> audio, double sampleRate)
{
    // Shared so copies of the TestAudio keep the buffer alive for the sample function.
    const auto shared = std::make_shared<juce::AudioBuffer<float>> (std::move (audio));
    TestAudio test;
    test.sampleRate = sampleRate;
    test.channels = shared->getNumChannels();
    test.frames = shared->getNumSamples();
    test.bitsPerSample = 16;
    test.sample = [shared] (int channel, juce::int64 frame) { return shared->getSample (channel, (int) frame); };
    return test;
}

juce::File writePad (const TemporaryAudioFolder& folder, const juce::String& fileName, const CorpusPad& pad)
{
    constexpr double rate = 44100.0;
    return folder.write (fileName, asTestAudio (renderPad (pad, rate), rate));
}

juce::Array<juce::File> writeUnnamedPads (const TemporaryAudioFolder& folder)
{
    juce::Array<juce::File> files;
    // Files are named Pad 1.wav, Pad 2.wav and so on: clean, 8 s, keys from unnamedPadKeys,
    // voicings and tunings taken in turn by index.
    for (int i = 0; i < (int) unnamedPadKeys.size(); ++i)
        files.add (writePad (folder, "Pad " + juce::String (i + 1) + ".wav",
                             { i % (int) padVoicings.size(), unnamedPadKeys[(size_t) i], padTunings[(size_t) i % padTunings.size()], false, 8.0 }));
    return files;
}
} // namespace testsupport
