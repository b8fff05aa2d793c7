// The render tool as a host of the built bundles: for each plug-in and format it loads
// the bundle, sets parameters by name, renders with MIDI in and out, saves the state,
// restores it into a fresh instance and renders again. State and output must match.
#include "tools/render/OfflineHost.h"
#include "tools/render/Processors.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr double seconds = 3.0;

struct Bundle
{
    Plugin plugin;
    const char* format;
    const char* path;
};

std::ostream& operator<< (std::ostream& stream, const Bundle& bundle)
{
    return stream << (bundle.plugin == Plugin::velloran ? "Velloran " : "Ostrevo ") << bundle.format;
}

struct Take
{
    Take() { audio.clear(); }

    juce::MemoryBlock state;
    juce::AudioBuffer<float> audio { 2, (int) (seconds * sampleRate) };
    juce::MidiMessageSequence midi;
};

// A parameter set by the name a host shows (and, where the format keeps it, by ID).
struct Setting
{
    ParameterRef parameter;
    float value;
};

// Ostrevo set to play what no random draw decides: the "Drone 1+5" program's locked
// root and fifth at one velocity, no chords, no controller moves, running by hand.
const std::vector<Setting> ostrevoSettings {
    { { "mode", "Playback Mode", 0.0f, 1.0f }, 1.0f },
    { { "lfo1_enabled", "Modulator 1 Enabled", 0.0f, 1.0f }, 0.0f },
    { { "velocityMin", "Velocity Min", 1.0f, 127.0f }, 100.0f },
    { { "velocityMax", "Velocity Max", 1.0f, 127.0f }, 100.0f },
    { { "jumpBias", "Jump Bias", 0.0f, 100.0f }, 77.0f },
};
const Setting ostrevoStart { { "run", "Run", 0.0f, 1.0f }, 1.0f };
constexpr const char* droneProgram = "Drone 1+5";

const std::vector<Setting> velloranSettings {
    { { "crossfade", "Crossfade (seconds)", 0.5f, 15.0f }, 1.0f },
    { { "fade", "Master fade (seconds)", 0.1f, 15.0f }, 0.5f },
    { { "volume", "Volume", 0.0f, 1.0f }, 0.9f },
    { { "midiTrigger", "Trigger via MIDI note", 0.0f, 1.0f }, 1.0f },
};
const Setting velloranStart { { "play", "Start / Stop", 0.0f, 1.0f }, 1.0f };

// One line per event: time in seconds and the bytes, so two takes compare as text.
std::string describe (const juce::MidiMessageSequence& midi)
{
    juce::String text;
    for (const auto* event : midi)
        text << juce::String (event->message.getTimeStamp(), 6) << " "
             << juce::String::toHexString (event->message.getRawData(), event->message.getRawDataSize()) << "\n";
    return text.toStdString();
}

class ToolAsHostTest : public testing::TestWithParam<Bundle>
{
public:
    // A home of its own, where hosts look first, holding a decoy of every bundle: the same
    // plug-in, with a binary that cannot load. The build's bundles must load all the same,
    // as they must beside a copy a user installed there or the package installed.
    static void SetUpTestSuite()
    {
        home = juce::File::createTempFile ("home");
        for (const auto* path : { OSTREVO_VST3, OSTREVO_LV2, VELLORAN_VST3, VELLORAN_LV2 })
        {
            const juce::File bundle (path);
            const auto decoy = home.getChildFile (bundle.hasFileExtension ("lv2") ? ".lv2" : ".vst3").getChildFile (bundle.getFileName());
            ASSERT_TRUE (decoy.createDirectory() && bundle.copyDirectoryTo (decoy));
            for (const auto& binary : decoy.findChildFiles (juce::File::findFiles, true, "*.so"))
                ASSERT_TRUE (binary.replaceWithText ("not a shared object"));
        }
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    static void TearDownTestSuite() { home.deleteRecursively(); }

protected:
    static inline juce::File home;

    std::unique_ptr<juce::AudioProcessor> load()
    {
        juce::String error;
        auto processor = makeProcessor (GetParam().plugin, { GetParam().path }, sampleRate, blockSize, error);
        EXPECT_NE (processor, nullptr) << error;
        if (processor != nullptr)
        {
            EXPECT_FALSE (isLinkedIn (*processor));
        }
        return processor;
    }

    // Velloran's pads reach it through its saved state, as from a reopened project.
    // The render ends on the key it starts with, so a restored instance starts alike.
    void givePadFiles (juce::AudioProcessor& processor)
    {
        juce::XmlElement state ("Drovane");
        state.setAttribute ("selectedKey", 7);
        for (int key = 0; key < 12; ++key)
            state.setAttribute ("file" + juce::String (key), key == 0 || key == 7 ? pads[key == 0 ? 0 : 1].getFullPathName() : juce::String());
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (state, data);
        restorePluginState (processor, data);
    }

    // Sets the plug-in up as a user would: files, program and parameters after preparing
    // (JUCE's LV2 host makes a new instance there), one block to hand them over.
    void configure (juce::AudioProcessor& processor)
    {
        const auto velloran = GetParam().plugin == Plugin::velloran;
        if (velloran)
            givePadFiles (processor);
        OfflineHost host (processor, sampleRate, blockSize, 120.0);
        for (int program = 0; ! velloran && program < processor.getNumPrograms(); ++program)
            if (processor.getProgramName (program) == droneProgram)
                processor.setCurrentProgram (program);
        for (const auto& setting : velloran ? velloranSettings : ostrevoSettings)
            EXPECT_TRUE (host.setParameter (setting.parameter, setting.value)) << setting.parameter.name;
        Progress quiet ("", 1.0e9);
        host.render (blockSize, {}, {}, nullptr, quiet);
    }

    // Prepares afresh, starts the plug-in and renders with MIDI in; then saves the state.
    Take render (juce::AudioProcessor& processor)
    {
        const auto velloran = GetParam().plugin == Plugin::velloran;
        Take take;
        {
            OfflineHost host (processor, sampleRate, blockSize, 120.0);
            // A restored state never starts playing: the host starts it again.
            const auto& start = velloran ? velloranStart : ostrevoStart;
            EXPECT_TRUE (host.setParameter (start.parameter, start.value));

            // C, then G again: Velloran changes keys, Ostrevo passes the notes through.
            juce::MidiMessageSequence input;
            const auto at = [] (double frame) { return frame / sampleRate; };
            input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (at (1.2 * sampleRate + 17)));
            input.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (at (1.5 * sampleRate)));
            input.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90).withTimeStamp (at (2.0 * sampleRate + 5)));
            input.addEvent (juce::MidiMessage::noteOff (1, 67).withTimeStamp (at (2.5 * sampleRate + 3)));
            Progress quiet ("", 1.0e9);
            host.render ((juce::int64) (seconds * sampleRate), input,
                         [&take, velloran] (const juce::AudioBuffer<float>& block, juce::int64 first)
                         {
                             if (velloran)   // Ostrevo has no audio output
                                 for (int channel = 0; channel < 2; ++channel)
                                     take.audio.copyFrom (channel, (int) first, block, channel, 0, block.getNumSamples());
                             return true;
                         },
                         &take.midi, quiet);
        }
        processor.getStateInformation (take.state);
        return take;
    }

    testsupport::TemporaryAudioFolder folder;
    const juce::File pads[2] {
        folder.write ("c.wav", { testsupport::AudioFileType::wav, 44100.0, 2, 44100 * 4, 0,
                                 [] (int, juce::int64 n) { return 0.5f * (float) std::sin (n * 0.0373); } }),
        folder.write ("g.flac", { testsupport::AudioFileType::flac, 48000.0, 2, 48000 * 4, 0,
                                  [] (int c, juce::int64 n) { return 0.4f * (float) std::sin (n * (c == 0 ? 0.0561 : 0.0571)); } })
    };
};

TEST_P (ToolAsHostTest, StateRestoredIntoAFreshInstanceRendersTheSame)
{
    const auto first = load();
    ASSERT_NE (first, nullptr);
    configure (*first);
    const auto original = render (*first);

    if (GetParam().plugin == Plugin::velloran)
        EXPECT_GT (original.audio.getRMSLevel (0, 0, original.audio.getNumSamples()), 0.01f) << "the pads sound";
    else
    {
        int notes = 0, passed = 0;
        for (const auto* event : original.midi)
        {
            notes += event->message.isNoteOn() ? 1 : 0;
            passed += event->message.isNoteOn() && event->message.getNoteNumber() == 67 ? 1 : 0;
        }
        EXPECT_EQ (passed, 1) << "the input note passes through";
        EXPECT_GE (notes, 3) << "the drones play";
    }

    const auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (original.state.getData(), (int) original.state.getSize());
    const auto restored = render (*second);

    EXPECT_EQ (restored.state, original.state);
    EXPECT_EQ (describe (restored.midi), describe (original.midi));
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < original.audio.getNumSamples(); ++n)
            ASSERT_EQ (restored.audio.getSample (channel, n), original.audio.getSample (channel, n))
                << "channel " << channel << " frame " << n;
}

std::string formatName (const testing::TestParamInfo<Bundle>& info)
{
    return info.param.format;
}

INSTANTIATE_TEST_SUITE_P (Ostrevo, ToolAsHostTest, testing::Values (
    Bundle { Plugin::ostrevo, "VST3", OSTREVO_VST3 },
    Bundle { Plugin::ostrevo, "LV2", OSTREVO_LV2 }), formatName);
INSTANTIATE_TEST_SUITE_P (Velloran, ToolAsHostTest, testing::Values (
    Bundle { Plugin::velloran, "VST3", VELLORAN_VST3 },
    Bundle { Plugin::velloran, "LV2", VELLORAN_LV2 }), formatName);
} // namespace
