#pragma once

#include "generative/engine/GenerativeEngine.h"
#include "generative/processor/ParameterIds.h"
#include "generative/engine/PitchGrid.h"
#include "generative/engine/Settings.h"
#include "shared/HeldHostPosition.h"
#include "shared/KeyNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class OrderedMidiOutput;

/** Ostrevo: a MIDI effect that plays sustained notes and slow controllers chosen
    at random from a per-root pitch selection. */
class DrovaneV2Processor : public juce::AudioProcessor,
                           private juce::Timer,
                           private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Pitch selection and drones of one root key, each a mask over the 60-pitch grid.
        A pitch counts as locked only while it is also selected. */
    struct RootMap
    {
        std::atomic<std::uint64_t> selected { 0 };
        std::atomic<std::uint64_t> locked { 0 };
    };

    static constexpr int numIds = (int) drovanev2::mainParameterIds.size();
    static constexpr int numKeys = drovane::numKeys;
    static constexpr int numModulators = drovanev2::numModulators;
    static constexpr int numModulatorFields = (int) drovanev2::modulatorFieldIds.size();
    static constexpr int numPrograms = 11;

    static const char* const presetNames[numPrograms];

    DrovaneV2Processor();
    ~DrovaneV2Processor() override;

    /** Replaces the random device's seed, so that an offline render can be repeated note
        for note. Call before prepareToPlay; hosts never do, and a plug-in keeps its own. */
    void setSeed (std::uint32_t seed);

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameters();
    static juce::String lfoId (int modulator, int field);
    static juce::String lfoId (int modulator, drovanev2::ModulatorField field) { return lfoId (modulator, (int) field); }

    // Root key and pitch maps; safe from any thread, lock-free.
    std::uint64_t selectedPitches() const;
    std::uint64_t lockedPitches() const;
    void togglePitch (int note);
    void toggleLock (int note);
    void copyRootMapToAll();
    void requestRoot (int key);
    void syncRootButtons();

    /** The engine's view of the parameters and the current root's maps; reads atomics only. */
    drovanev2::Settings settings() const;

    juce::AudioProcessorValueTreeState parameters;

    // Written by the audio thread after each block, read by the editor.
    std::atomic<bool> publishedRunning { false };
    std::array<std::atomic<int>, numModulators> publishedModulatorValues;
    std::array<std::atomic<int>, drovanev2::gridSize> publishedVelocities;

    std::atomic<int> currentRoot { 2 };   // key index 0..11 in force
    std::array<RootMap, numKeys> rootMaps;

    /** The zoom the editor was last given in this project, 0 for none; saved with the state. */
    std::atomic<float> editorZoom { 0.0f };

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    /** Installs a restored parameter tree and root without the tree's root parameters feeding back. */
    void replaceParameterState (const juce::ValueTree& newState, int root);

    // Block processing, on the audio thread, in its steps.
    struct HostPosition
    {
        double tempo = 120.0;
        bool playing = false;
        bool timeKnown = false;
        std::int64_t time = 0;
    };

    /** What one block runs the engine with, and how far into the block the engine has got. */
    struct BlockRun
    {
        drovanev2::Settings settings;
        double tempo = 120.0;
        int numSamples = 0;
        int enginePosition = 0;
        bool run = false;
        bool followTransport = false;
    };

    struct InputEvent;
    struct Routing;

    static HostPosition readHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool bypassed);
    bool isTransportMode() const;
    void followHostTransport (const HostPosition& host, int numSamples, bool transportMode);
    Routing readRouting (bool bypassed) const;
    void routeInput (OrderedMidiOutput& output, BlockRun& block, bool bypassed);
    void routeEvent (const juce::MidiMessageMetadata& event, const Routing& routing, BlockRun& block, OrderedMidiOutput& output);
    bool mustPass (const InputEvent& in) const;
    bool passesSwitches (const InputEvent& in, const Routing& routing, bool trigger);
    void followRootTrigger (int root, BlockRun& block);
    void passToOutput (const InputEvent& in, const juce::MidiMessageMetadata& event, int position, OrderedMidiOutput& output);
    void runEngineTo (int position, BlockRun& block, OrderedMidiOutput& output);
    void publishForEditor();

    std::array<juce::RangedAudioParameter*, numKeys> keyParameters {};
    juce::RangedAudioParameter* rootParameter = nullptr;

    // Held while the root parameters are written to match the root (timer, editor) and while
    // a restore installs new ones, so that neither writes over the other's; never on the audio thread.
    std::mutex rootParametersLock;

    // Restores begun and ended (odd while one runs) and the root the last one installed: a root
    // change heard on another thread meanwhile must not outlast it, and the listener may not wait.
    std::atomic<unsigned> rootRestores { 0 };
    std::atomic<int> restoredRoot { 0 };
    void storeHeardRoot (int root);

    std::atomic<int> currentProgram { 3 };
    std::array<std::atomic<float>*, numIds> parameterValues {};
    std::array<std::array<std::atomic<float>*, numModulatorFields>, numModulators> modulatorValues {};

    drovanev2::GenerativeEngine engine;

    juce::MidiBuffer inputCopy, outputScratch;
    std::array<std::array<std::uint16_t, 128>, 16> consumedTriggers {};
    std::atomic<bool> resetRequest { false };
    double hostSampleRate = 44100.0;
    drovane::HeldHostPosition hostPosition { wrapperType };   // the transport, also between the blocks the host says nothing of
    std::int64_t expectedPosition = 0;
    bool expectedPositionValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneV2Processor)
};
