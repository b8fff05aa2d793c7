#include "tests/pads/RenderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

// Random sequences of what a user and a host do while Velloran plays: choose keys, assign,
// damage and remove files, files failing while they stream, filling switched on and off,
// the host's rate changing. After each step and one crossfade, the key that sounds plays
// what a simple model of the window says, and the output never jumps by more than a fade
// moves it.
namespace
{
constexpr int numKeys = DrovaneProcessor::numKeys;
constexpr int numTones = 6;

// Tones whose every transposition by whole semitones differs from every other's by at
// least a tenth of a semitone, so that the pitch heard names the file and the interval;
// whole cycles in a second, so that each loops without a step.
constexpr std::array<double, numTones> toneFrequencies { 300.0, 302.0, 305.0, 307.0, 309.0, 311.0 };
double toneOf (int tone) { return toneFrequencies[(size_t) tone]; }

struct Source
{
    int tone = -1;   // -1: nothing sounds
    int semitones = 0;

    double pitch() const { return toneOf (tone) * std::exp2 (semitones / 12.0); }
    bool operator== (const Source& other) const { return tone == other.tone && semitones == other.semitones; }
};

/** What the window shows: each key's own file and what it plays. */
struct WindowModel
{
    enum class Own { none, good, damaged, failed };

    std::array<Own, numKeys> own {};
    std::array<int, numKeys> tone {};   // of a good or failed file
    bool filling = true;
    int selected = 0;
    int soundingKey = -1;
    Source sounding;

    std::array<bool, numKeys> playable() const
    {
        std::array<bool, numKeys> result {};
        for (size_t key = 0; key < (size_t) numKeys; ++key)
            result[key] = own[key] == Own::good;
        return result;
    }

    std::optional<keyfill::Source> fill (int key) const
    {
        return filling ? keyfill::chooseSources (playable())[(size_t) key] : std::nullopt;
    }

    Source source (int key) const
    {
        if (own[(size_t) key] == Own::good)
            return { tone[(size_t) key], 0 };
        if (const auto from = fill (key))
            return { tone[(size_t) from->key], from->semitones };
        return {};
    }

    LoadState state (int key, bool everLoaded) const
    {
        switch (own[(size_t) key])
        {
            case Own::good: return LoadState::ready;
            case Own::damaged:
            case Own::failed: return LoadState::diskFailed;
            case Own::none: break;
        }
        return everLoaded ? LoadState::unassigned : LoadState::none;
    }

    // The key chosen sounds as soon as it has a source, while another key sounded for it.
    void followSelection()
    {
        if (sounding.tone < 0)
            soundingKey = -1;   // faded to silence: no key sounds

        if (soundingKey != selected && source (selected).tone >= 0)
        {
            soundingKey = selected;
            sounding = source (selected);
        }
    }

    // A key chosen plays its source. A key without one leaves the key before it sounding,
    // as long as that plays what the window shows for it; otherwise that key moves on to it.
    void select (int key)
    {
        selected = key;
        if (const auto chosen = source (key); chosen.tone >= 0)
        {
            soundingKey = key;
            sounding = chosen;
        }
        else if (soundingKey >= 0 && ! (source (soundingKey) == sounding))
        {
            sounding = source (soundingKey);
        }
    }
};

class LiveChangesModel : public PadRender
{
protected:
    LiveChangesModel()
    {
        for (int tone = 0; tone < numTones; ++tone)
        {
            auto audio = testsupport::sineFile (48000.0);
            audio.sample = testsupport::quantisedSine (toneOf (tone), 48000.0);
            tones[(size_t) tone] = folder.write ("tone" + juce::String (tone) + ".wav", audio);
        }

        // A WAV cut short, as a copy that stopped leaves it.
        damaged = folder.write ("damaged.wav", testsupport::sineFile (48000.0));
        std::error_code error;
        std::filesystem::resize_file (damaged.getFullPathName().toStdString(), (std::uintmax_t) damaged.getSize() / 2, error);

        set ("fillKeys", 1.0f);
        set ("volume", 1.0f);
        set ("fade", 0.1f);
        set ("crossfade", 0.5f);
        processor.setPlaying (true);
    }

    void run (std::uint32_t seed, int steps)
    {
        std::mt19937 random (seed);
        const auto pick = [&random] (int count) { return (int) (random() % (std::uint32_t) count); };

        for (int step = 0; step < steps; ++step)
        {
            juce::String what;
            const auto key = pick (numKeys);
            const auto slot = (size_t) key;

            switch (pick (12))
            {
                case 0: case 1: case 2: case 3:
                    what << "select " << key;
                    processor.requestKey (key);
                    model.select (key);
                    break;
                case 4: case 5:
                {
                    auto tone = pick (numTones);
                    if (model.own[slot] == WindowModel::Own::good && model.tone[slot] == tone)
                        tone = (tone + 1) % numTones;
                    what << "assign tone " << tone << " to " << key;
                    processor.loadFile (key, tones[(size_t) tone]);
                    model.own[slot] = WindowModel::Own::good;
                    model.tone[slot] = tone;
                    everLoaded[slot] = true;
                    break;
                }
                case 6:
                    what << "assign a damaged file to " << key;
                    processor.loadFile (key, damaged);
                    model.own[slot] = WindowModel::Own::damaged;
                    everLoaded[slot] = true;
                    break;
                case 7:
                    what << "remove " << key;
                    processor.loadFile (key, {});
                    model.own[slot] = WindowModel::Own::none;
                    everLoaded[slot] = true;
                    break;
                case 8: case 9:
                {
                    // Only where another file fills it: a failed stream left alone in its
                    // key stays, to play what it still can.
                    const auto playable = model.playable();
                    if (model.own[slot] != WindowModel::Own::good || ! model.filling
                        || std::count (playable.begin(), playable.end(), true) < 2)
                        continue;
                    what << "the file of " << key << " fails while streaming";
                    probe.currentBank->streams[slot]->readFailed = true;
                    model.own[slot] = WindowModel::Own::failed;

                    // The sounding key playing that very stream moves on to its new source.
                    if (model.soundingKey == key && model.sounding == Source { model.tone[slot], 0 })
                        model.sounding = model.source (key);
                    break;
                }
                case 10:
                    model.filling = ! model.filling;
                    what << "filling " << (model.filling ? "on" : "off");
                    set ("fillKeys", model.filling ? 1.0f : 0.0f);
                    break;
                default:
                {
                    rate = rate == 48000.0 ? 44100.0 : 48000.0;
                    what << "host rate " << rate;
                    processor.prepareToPlay (rate, blockSize);
                    previousSample.reset();

                    model.soundingKey = model.source (model.selected).tone >= 0 ? model.selected : -1;
                    model.sounding = model.source (model.selected);
                    break;
                }
            }

            model.followSelection();
            trace.add (what);
            ASSERT_TRUE (probe.waitFor ([this] { return showsModel(); })) << "seed " << seed << ", step " << step << "\n" << trace.joinIntoString ("\n");
            checkOutput (seed, step);
            if (HasFailure())
                return;
        }
    }

    // The window shows the model, and the fills are made for the host's rate.
    bool showsModel()
    {
        processor.acquireBank();
        for (const auto& stream : probe.currentBank->streams)
            if (stream != nullptr && stream->sampleRate != rate)
                return false;

        for (int key = 0; key < numKeys; ++key)
        {
            const auto fill = model.own[(size_t) key] == WindowModel::Own::good ? std::nullopt : model.fill (key);
            if (processor.getLoadState (key) != model.state (key, everLoaded[(size_t) key]) || ! probe.isFilledFrom (key, fill)
                || (fill.has_value() && processor.getFill (key)->file != tones[(size_t) model.tone[(size_t) fill->key]]))
                return false;
        }
        return true;
    }

    void checkOutput (std::uint32_t seed, int step)
    {
        const auto where = [&] { return "seed " + std::to_string (seed) + ", step " + std::to_string (step) + ", key "
                                        + std::to_string (model.selected) + " chosen, key " + std::to_string (model.soundingKey)
                                        + " sounding tone " + std::to_string (model.sounding.tone) + " "
                                        + std::to_string (model.sounding.semitones) + "\n"
                                        + trace.joinIntoString ("\n").toStdString(); };

        listen (0.6);   // one crossfade and a little
        const auto output = listen (0.1);
        const auto count = output.getNumSamples();
        const auto heard = output.getMagnitude (0, 0, count) < 1.0e-4f ? 0.0
                                                                        : testsupport::measuredFrequency (output.getReadPointer (0), count, rate);
        const auto expected = model.sounding.tone >= 0 ? model.sounding.pitch() : 0.0;

        if (expected == 0.0)
            EXPECT_EQ (heard, 0.0) << where();
        else
            EXPECT_NEAR (heard / expected, 1.0, 2.0e-3) << where();
    }

    /** Renders at the host's rate, checking every step of the output on the way. */
    juce::AudioBuffer<float> listen (double seconds)
    {
        const auto output = render ((int) std::lround (seconds * rate));

        // Three voices at most (a key, its old stream fading out, the key before), each a
        // sine of at most 600 Hz at 0.5 / √12, and a held frame fading over 128 samples.
        const auto amplitude = 0.5 / keyScale;
        const auto largestStep = 3.0 * juce::MathConstants<double>::twoPi * 600.0 * amplitude / rate + amplitude / 128.0;

        const auto* samples = output.getReadPointer (0);
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            if (previousSample.has_value())
                EXPECT_LE (std::abs (samples[i] - *previousSample), largestStep) << "a jump at sample " << i
                                                                                  << " after " << trace.joinIntoString (", ");
            previousSample = samples[i];
            if (HasFailure())
                break;
        }
        return output;
    }

    std::array<juce::File, numTones> tones;
    juce::File damaged;
    WindowModel model;
    std::array<bool, numKeys> everLoaded {};
    double rate = hostRate;
    std::optional<float> previousSample;
    juce::StringArray trace;
};

struct Seeded
{
    std::uint32_t seed;
    int steps;
};

class LiveChangesBySeed : public LiveChangesModel, public ::testing::WithParamInterface<Seeded> {};

TEST_P (LiveChangesBySeed, TheKeyThatSoundsPlaysWhatTheWindowShows)
{
    run (GetParam().seed, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P (Seeds, LiveChangesBySeed,
                          ::testing::Values (Seeded { 1, 500 }, Seeded { 7, 500 }, Seeded { 42, 500 }, Seeded { 2027, 500 }),
                          [] (const ::testing::TestParamInfo<Seeded>& info) { return "seed" + std::to_string (info.param.seed); });
} // namespace
