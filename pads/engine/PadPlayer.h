#pragma once

#include "pads/engine/PadStream.h"
#include "shared/KeyNames.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

/** Plays twelve pad streams, one per key: reads their frames, which they serve at the
    output rate (a stream at another rate stays silent until it is replaced), crossfades
    equal-power from key to key, fades the whole mix in and out and slews the volume;
    a frame the disk has not delivered yet is covered by holding the last one.

    Streams handed over while keys sound are taken key by key: a silent key takes its new
    stream at once; the key sounding keeps the stream it plays until a key is chosen again
    (itself included), and then its old stream fades out in a voice of its own while the
    new one crossfades in. A stream that failed while its key sounds is replaced at once,
    crossfaded, since what it plays is silence by now.

    Audio thread only (prepare and release included): no lock, no allocation, no wait
    except where the block allows waiting for the disk. The streams belong to the
    caller, who keeps them alive for as long as the player may read them: every stream
    of the streams last adopted, and every stream streamsRead names (any thread may ask).
*/
class PadPlayer
{
public:
    static constexpr int numKeys = drovane::numKeys;

    /** Keys are 0 (C) to 11 (B); anything else, negative values included, is ignored. */
    static constexpr bool isKey (int key) noexcept
    {
        return static_cast<unsigned> (key) < static_cast<unsigned> (numKeys);
    }

    PadPlayer() { dropoutGain.fill (1.0f); }

    /** One stream handle per key; an empty handle means the key has nothing to play. */
    using Streams = std::array<std::shared_ptr<PadStream>, numKeys>;

    /** What a block plays with, read from the parameters and the transport at its start. */
    struct BlockSettings
    {
        bool playing = false;
        bool midiTriggers = false;      // note-ons select keys
        bool mayWaitForDisk = false;    // rendering faster than real time
        float volume = 0.8f;
        float fadeSeconds = 3.0f;
        float crossfadeSeconds = 4.0f;
        int requestedKey = -1;          // a key chosen since the last block, or -1
    };

    /** What a block changed that its caller keeps. */
    struct BlockOutcome
    {
        int selectedKey = -1;           // the key selected last, or -1 for none yet
        bool stopped = false;           // an all-sound-off arrived
    };

    /** Forgets every key's playback and the master fade; a rate that is not positive
        and finite keeps the previous one. Streams adopted afterwards start silent. */
    void prepare (double newSampleRate, float volume) noexcept;

    /** After prepare and the adoption of the streams: the key a crossfade led to sounds
        at once, with no crossfade running. */
    void resumeActiveKey() noexcept;

    /** Stops asking the streams for audio and lets go of them. */
    void release() noexcept;

    /** Plays from these streams from now on; a key whose stream changes starts again
        from silence at its first frame, once it is silent or chosen again. */
    void adopt (const Streams& next) noexcept;

    /** The streams the player may still read, null where a voice reads none: any thread,
        for whoever frees them. A stream enters the player only from the streams adopted,
        and a key that hands its stream to another voice names it there first; read in
        this order, no stream the player reads is missed. */
    using StreamsRead = std::array<const PadStream*, 2 * numKeys>;
    StreamsRead streamsRead() const noexcept;

    /** The stream a key plays now: one adopted earlier while the key still sounds it. */
    const PadStream* streamPlayed (int key) const noexcept { return voiceStreams[(size_t) key].load(); }

    /** Fills the buffer (which it clears first) for one block; the MIDI events select
        keys and stop the sound at their sample positions. */
    BlockOutcome process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                          const BlockSettings& settings) noexcept;

    /** A key's peak level, decaying, as of the end of the last block; an old stream of
        the key fading out counts too. */
    float level (int key) const noexcept
    {
        return juce::jmax (levels[(size_t) key], levels[(size_t) (numKeys + key)]);
    }

    // Where the last block left the player: what a meter, a debugger or a test reads.
    float keyGain (int key) const noexcept { return padGain[(size_t) key]; }
    double position (int key) const noexcept { return readPosition[(size_t) key]; }
    bool isHoldingFrame (int key) const noexcept { return inDropout[(size_t) key]; }
    int crossfadeTarget() const noexcept { return activeKey; }             // -1 before any key, or fading to silence
    int crossfadeSamplesDone() const noexcept { return crossfadeStep; }
    int crossfadeSamples() const noexcept { return crossfadeLength; }
    float fadeRamp() const noexcept { return masterRamp; }                 // 0 silent .. 1 open
    float fadeGain() const noexcept { return masterGain; }                 // the volume included
    float slewedVolume() const noexcept { return smoothedVolume; }


private:
    // Voices 0..11 play the keys' streams; voice 12 + k fades out an old stream of key k.
    static constexpr int numVoices = 2 * numKeys;
    static constexpr int outgoingVoice (int key) noexcept { return numKeys + key; }

    // Steps of process.
    void selectKey (int key) noexcept;
    void crossfadeTo (int key) noexcept;

    // The hand-over of new streams, key by key.
    void followStreams() noexcept;
    void retire (int key) noexcept;
    void takeNewest (int key) noexcept;
    bool isStale (int key) const noexcept { return voiceStreams[(size_t) key].load() != newestStream (key); }
    bool isAudible (int voice) const noexcept;
    PadStream* newestStream (int key) const noexcept;

    void handleMidiEvent (const juce::MidiMessageMetadata& event, const BlockSettings& settings,
                          BlockOutcome& outcome) noexcept;
    bool advanceGains (int length, float targetVolume, float masterStep, float volumeStep) noexcept;
    void advanceCrossfade (int length) noexcept;
    const float* keyGainsOverStretch (int key, int length, bool keyGainsMove) noexcept;
    void mixKey (int key, PadStream& stream, juce::AudioBuffer<float>& buffer, int start, int length,
                 bool keyGainsMove, bool mayWaitForDisk, float& peak) noexcept;

    // Where a key's reading stands, kept in locals while its frames are read.
    struct KeyReading
    {
        juce::int64 position;
        float dropout;
        bool missing;
        std::array<float, 2> held;
    };

    void readKeyFrames (int key, PadStream& stream, const float* keyGains, int length, bool mayWaitForDisk) noexcept;
    void readOpenFrames (PadStream& stream, PadStream::PageLease& lease, KeyReading& reading, int from, int to, bool mayWaitForDisk) noexcept;
    void addToOutput (juce::AudioBuffer<float>& buffer, int start, int length, const float* keyGains, float& peak) noexcept;
    void updateLevels (const std::array<float, numVoices>& blockPeak, int numSamples) noexcept;
    void tellStream (int voice, bool wanted) noexcept;
    void resetVoice (int voice) noexcept;
    PadStream* streamOf (int voice) const noexcept;

    // Per voice.
    std::array<double, numVoices> readPosition {};   // whole frames
    std::array<float, numVoices> padGain {};
    std::array<float, numVoices> fadeStartGain {};
    std::array<float, numVoices> dropoutGain {};   // 1 unless a frame went missing
    std::array<std::array<float, 2>, numVoices> heldFrame {};
    std::array<bool, numVoices> inDropout {};
    std::array<float, numVoices> levels {};
    std::array<std::atomic<PadStream*>, numVoices> voiceStreams {};   // what each voice reads; read by other threads too
    int activeKey = -1;    // the key the current crossfade leads to; -1 none
    int targetKey = -1;    // the last key requested or triggered
    int crossfadeLength = 1;
    int crossfadeStep = 1;   // equal to the length: no crossfade running
    float crossfadeSeconds = 4.0f;   // the last block's, for the crossfades the player starts itself
    bool playing = false;  // within a block: the settings' state until an all-sound-off
    float masterRamp = 0.0f;
    float masterGain = 0.0f;
    float smoothedVolume = 0.8f;
    double sampleRate = 44100.0;

    // One stretch of a block, sample by sample: the master gain and the crossfade's
    // curve, worked out before the keys are mixed, then one key's gain, dropout gain
    // and frames, scaled by all of them before they are added to the output.
    static constexpr int stretchCapacity = 256;
    std::array<float, stretchCapacity> stretchMasterGain {};
    std::array<float, stretchCapacity> stretchRising {};    // sin of the crossfade's angle
    std::array<float, stretchCapacity> stretchFalling {};   // cos of the crossfade's angle
    std::array<float, stretchCapacity> stretchKeyGain {};
    std::array<float, stretchCapacity> stretchDropout {};
    std::array<std::array<float, stretchCapacity>, 2> stretchFrames {};

    const Streams* streams = nullptr;

    friend struct ProcessorProbe;   // lets tests stand in for blocks: set gains and positions by hand

    JUCE_DECLARE_NON_COPYABLE (PadPlayer)
};
