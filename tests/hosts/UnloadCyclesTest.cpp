// Each built bundle loaded, used and unloaded many times in one process, the way a
// validating host does between its checks, while busy processes load the machine: the
// editor open on a display, audio blocks running on a thread of their own, parameters
// moving, Velloran streaming pad files. A thread the module started that is still
// returning through its code when the module goes away, or a timer that runs on a
// processor the host is deleting, crashes the host here.
#include "pads/processor/PadState.h"
#include "tests/support/HeadlessEditor.h"
#include "tests/support/TestAudioFiles.h"
#include "tools/render/Processors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int cycles = 20;

struct Binary
{
    Plugin plugin;
    const char* bundle;
};

// Processes that spin for as long as the test runs, so that the module's threads
// are preempted at any point; they end with the test program, however it ends.
class BusyMachine
{
public:
    BusyMachine()
    {
        for (int i = 0; i < 3; ++i)
            if (const auto child = fork(); child == 0)
            {
                prctl (PR_SET_PDEATHSIG, SIGKILL);
                for (volatile unsigned long spin = 0;; spin = spin + 1) {}
            }
            else if (child > 0)
                children.push_back (child);
    }

    ~BusyMachine()
    {
        for (const auto child : children)
            kill (child, SIGKILL);
        for (const auto child : children)
            waitpid (child, nullptr, 0);
    }

private:
    std::vector<pid_t> children;
};

// True while a file of the bundle is mapped into this process.
bool isMapped (const juce::String& bundle)
{
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
        if (line.find (bundle.toStdString()) != std::string::npos)
            return true;
    return false;
}

// Audio blocks with a note now and then, on a thread of their own, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& processorToRun)
        : processor (processorToRun),
          thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    int blocksDone() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> audio (std::max (2, processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            audio.clear();
            midi.clear();
            if (block % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (block / 40) % 12, (juce::uint8) 100), 17);
            if (block % 40 == 20)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            processor.processBlock (audio, midi);
            ++blocks;
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

class UnloadCyclesTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { testsupport::ignoreXErrors(); }

    // Velloran gets two pad files, so its loader and disk readers run too.
    void givePadFiles (juce::AudioProcessor& processor)
    {
        PadState state;
        state.files[0] = pads[0];
        state.files[7] = pads[1];
        juce::MemoryBlock data;
        writePadState (state, data);
        restorePluginState (processor, data);
    }

    // Moves a few of the plug-in's own parameters (the hosted VST3 adds thousands of
    // MIDI controller ones after them) as a host's automation does.
    static void moveParameters (juce::AudioProcessor& processor, juce::Random& random)
    {
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < std::min (12, parameters.size()); ++i)
            parameters[i]->setValueNotifyingHost (random.nextFloat());
    }

    // One load, use and unload; the instance and its editor are gone on return.
    void cycle (const Binary& binary, juce::Random& random)
    {
        juce::String error;
        auto processor = makeProcessor (binary.plugin, { binary.bundle }, sampleRate, blockSize, error);
        ASSERT_NE (processor, nullptr) << error;
        ASSERT_FALSE (isLinkedIn (*processor));

        // JUCE's LV2 host makes its instance anew while preparing: the files come after.
        processor->prepareToPlay (sampleRate, blockSize);
        if (binary.plugin == Plugin::velloran)
            givePadFiles (*processor);

        {
            AudioThread audio (*processor);
            auto* editor = processor->createEditorIfNeeded();
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);

            for (int step = 0; step < 5 || audio.blocksDone() < 20; ++step)
            {
                moveParameters (*processor, random);
                testsupport::runMessageLoop (10);
            }

            testsupport::closeHostedEditor (*processor, editor);
        }
        processor->releaseResources();
        processor = nullptr;
    }

    testsupport::TemporaryAudioFolder folder;
    const juce::File pads[2] {
        folder.write ("c.wav", { testsupport::AudioFileType::wav, 44100.0, 2, 44100 * 2, 0,
                                 [] (int, juce::int64 n) { return 0.5f * (float) std::sin ((double) n * 0.0373); } }),
        folder.write ("g.flac", { testsupport::AudioFileType::flac, 48000.0, 2, 48000 * 2, 0,
                                  [] (int, juce::int64 n) { return 0.4f * (float) std::sin ((double) n * 0.0561); } })
    };
};

// All four in one process, one after another, as a validating host runs them.
TEST_F (UnloadCyclesTest, EachBinaryLoadsUsesAndUnloadsManyTimesUnderLoad)
{
    const BusyMachine busy;
    juce::Random random (42);
    const Binary binaries[] { { Plugin::velloran, VELLORAN_LV2 },
                              { Plugin::ostrevo, OSTREVO_LV2 },
                              { Plugin::velloran, VELLORAN_VST3 },
                              { Plugin::ostrevo, OSTREVO_VST3 } };
    for (const auto& binary : binaries)
    {
        SCOPED_TRACE (binary.bundle);
        for (int i = 0; i < cycles && ! HasFatalFailure(); ++i)
            cycle (binary, random);
    }

    // JUCE's LV2 host closes a module with its last instance; its VST3 host keeps
    // modules open until the framework shuts down, as a host does when it quits.
    // No window opens after that: JUCE 7's X embedding in the host crashed on windows
    // opened after such a shutdown.
    juce::DeletedAtShutdown::deleteAll();

    // The module's detached threads (the framework's timer and message threads among
    // them) are reported stopped just before they return through its code: a module
    // stays mapped once loaded, so that code is still there.
    for (const auto& binary : binaries)
        EXPECT_TRUE (isMapped (binary.bundle)) << binary.bundle << " was unmapped after its last instance went";
}
} // namespace
