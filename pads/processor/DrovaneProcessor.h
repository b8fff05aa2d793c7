#pragma once

#include "pads/engine/KeyFill.h"
#include "pads/engine/PadPlayer.h"
#include "pads/processor/LoadState.h"
#include "shared/HeldHostPosition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** Velloran: twelve pad files, one per key, streamed, looped and crossfaded.

    Files are opened on the processor's own loader thread and handed to the audio
    thread as whole banks of streams through atomic pointers; only the loader frees
    a bank, and only once the audio thread has announced that it no longer uses it.
*/
class DrovaneProcessor : public juce::AudioProcessor,
                         private juce::Thread,
                         private juce::Timer,
                         private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numKeys = PadPlayer::numKeys;

    /** Keys are 0 (C) to 11 (B); anything else, negative values included, is ignored. */
    static constexpr bool isKey (int key) noexcept { return PadPlayer::isKey (key); }

    /** One stream handle per key; an empty handle means the key has nothing to play.
        Never changed once published: a change for one key makes a new bank. */
    struct Bank
    {
        PadPlayer::Streams streams;
    };

    DrovaneProcessor();
    ~DrovaneProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::addListener;      // not the loader thread's
    using juce::AudioProcessor::removeListener;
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
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameters();

    /** "pad_c" … "pad_b", or an empty string for a key outside 0..11. */
    static juce::String getPadParameterID (int key);

    // Key selection and play state; message thread.
    void requestKey (int key);
    void setPlaying (bool shouldPlay);
    void syncControllerParameters();

    // Pad files; any thread. The loader thread opens them in the background.
    bool loadFile (int key, const juce::File& file);
    juce::String getFileName (int key) const;
    LoadState getLoadState (int key) const;   // LoadState::none for a key outside 0..11
    juce::String getLoadStatus (int key) const;   // the state's text, for the user

    /** What a key without a usable file of its own plays while "fillKeys" is on: the
        nearest key's file, transposed by the interval between them. */
    struct Fill
    {
        keyfill::Source source;
        juce::File file;
    };

    /** The fill a key plays now, or nothing: a key with its own file, a key outside
        0..11, filling switched off, or no usable file anywhere. */
    std::optional<Fill> getFill (int key) const;

    /** Files the user gave, by key; a default File leaves its key as it is. Each is
        loaded; then every other key whose file no longer exists looks for a file of the
        same name in the given files' folders (a project moved to another folder or
        machine) and loads it when found. Returns the files found so, by key.
        Message thread: it looks at the disk. */
    std::array<juce::File, numKeys> assignFiles (const std::array<juce::File, numKeys>& given);

    /** Audio thread: adopts the newest published bank unless that would swap out a
        stream that is still audible. Constant time, lock- and allocation-free. */
    void acquireBank();

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<int> requestedKey { 0 };   // -1: no change waiting for the audio thread
    std::atomic<int> selectedKey { 0 };
    std::atomic<bool> playing { false };

    /** Per-key level for the editor, written by the audio thread after each block. */
    std::array<std::atomic<float>, numKeys> padLevel {};

    /** The zoom the editor was last given in this project, 0 for none; saved with the state. */
    std::atomic<float> editorZoom { 0.0f };

private:
    //==============================================================================
    // What sounds; only the audio thread, prepareToPlay, releaseResources and acquireBank touch
    // it, but for the loader asking which streams it still reads.
    PadPlayer player;

    /** The bank the player took its newest streams from; audio thread only. */
    Bank* currentBank = nullptr;

    /** The host's transport, also between the blocks it says nothing of; audio thread only. */
    drovane::HeldHostPosition hostPosition { wrapperType };

    void run() override;
    void runLoaderPass();
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    void changePlaybackRate (double rate);
    void reloadStreamsAtOtherRates();
    void countKeysLoading();   // with loaderLock held, after loadState changed
    void loadPendingKey (int key);
    void publishBank (int key, std::shared_ptr<PadStream> stream);
    void markFailedStreams();
    void refillKeys();
    void releaseRetiredBanks();

    // Steps of processBlock.
    void waitForOpeningFiles();
    void followTransport (int numSamples);
    PadPlayer::BlockSettings blockSettings();
    void publishLevels();

    static constexpr bool isOn (float rawValue) noexcept { return rawValue >= 0.5f; }

    std::atomic<juce::Thread::ThreadID> syncThreadId { nullptr };

    // Held while the pads and "play" are written to match the selection (timer, editor) and
    // while a restore installs new values, so that neither writes over the other's; never on the audio thread.
    std::mutex controllerParametersLock;
    std::array<juce::RangedAudioParameter*, numKeys> padParameters {};
    juce::RangedAudioParameter* playParameter = nullptr;
    std::atomic<float>* playbackMode = nullptr;
    std::atomic<float>* volume = nullptr;
    std::atomic<float>* crossfadeSeconds = nullptr;
    std::atomic<float>* fadeSeconds = nullptr;
    std::atomic<float>* midiTrigger = nullptr;
    std::atomic<float>* fillKeys = nullptr;

    //==============================================================================
    juce::AudioFormatManager formatManager;   // loader thread only

    /** The host's rate, at which the loader has the streams serve their frames; 0 until
        the first prepareToPlay, when a stream serves its file's own rate. The loader reads
        it under loaderLock, so that a load and its rate are taken together. */
    std::atomic<double> playbackRate { 0.0 };

    /** A filled key's stream: what it was made from and for, so that a change to any
        of them makes a new one. */
    struct FillStream
    {
        Fill fill;
        double rate = 0.0;

        bool operator== (const FillStream& other) const noexcept
        {
            return fill.source == other.fill.source && fill.file == other.fill.file && rate == other.rate;
        }
    };

    juce::CriticalSection loaderLock;         // guards the five arrays below
    std::array<juce::File, numKeys> padFiles;
    std::array<LoadState, numKeys> loadState {};
    std::array<bool, numKeys> loadPending {};
    std::array<bool, numKeys> rateCheckPending {};   // shown loading since a rate change, until checked
    std::atomic<int> keysLoading { 0 };       // how many keys loadState shows "loading", for the audio thread
    std::atomic<bool> fillsSettled { true };  // false from a load state's change until the keys are filled again
    juce::WaitableEvent loadFinished;         // loader → a render waiting for the files
    std::array<std::optional<FillStream>, numKeys> fills;   // set while a key's stream is a fill

    std::unique_ptr<Bank> latestBank;                  // loader thread only
    std::vector<std::unique_ptr<Bank>> retiredBanks;   // loader thread only
    std::atomic<Bank*> publishedBank { nullptr };      // loader → audio thread
    std::atomic<Bank*> bankInUse { nullptr };          // audio thread → loader
    std::atomic<Bank*> bankBeingAcquired { nullptr };  // audio thread → loader

    friend struct ProcessorProbe;   // lets tests look into the player and the loader

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneProcessor)
};
