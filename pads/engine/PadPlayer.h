#pragma once

#include "pads/engine/PadStream.h"
#include "shared/KeyNames.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

/** Plays twelve pad streams, one per key: reads their frames, which they serve at the
    output rate (a stream at another rate stays silent until it is replaced), crossfades
    equal-power from key to key, fades the whole mix in and out and slews the volume;
    a frame the disk has not delivered yet is covered by holding the last one.

    Audio thread only (prepare and release included): no lock, no allocation, no wait
    except where the block allows waiting for the disk. The streams belong to the
    caller, who keeps them alive for as long as the player may read them.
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

    /** Whether the streams can be exchanged for these now: never while a key that
        would change is audible. */
    bool mayAdopt (const Streams& next) const noexcept;

    /** Plays from these streams from now on; a key whose stream changes starts again
        from silence at its first frame. */
    void adopt (const Streams& next) noexcept;

    /** Fills the buffer (which it clears first) for one block; the MIDI events select
        keys and stop the sound at their sample positions. */
    BlockOutcome process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                          const BlockSettings& settings) noexcept;

    /** A key's peak level, decaying, as of the end of the last block. */
    float level (int key) const noexcept { return levels[(size_t) key]; }

    // Where the last block left the player: what a meter, a debugger or a test reads.
    float keyGain (int key) const noexcept { return padGain[(size_t) key]; }
    double position (int key) const noexcept { return readPosition[(size_t) key]; }
    bool isHoldingFrame (int key) const noexcept { return inDropout[(size_t) key]; }
    int crossfadeTarget() const noexcept { return activeKey; }             // -1 before any key
    int crossfadeSamplesDone() const noexcept { return crossfadeStep; }
    int crossfadeSamples() const noexcept { return crossfadeLength; }
    float fadeRamp() const noexcept { return masterRamp; }                 // 0 silent .. 1 open
    float fadeGain() const noexcept { return masterGain; }                 // the volume included
    float slewedVolume() const noexcept { return smoothedVolume; }


private:
    // Steps of process.
    void beginTransition (int key, float crossfadeSeconds) noexcept;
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
    void updateLevels (const std::array<float, numKeys>& blockPeak, int numSamples) noexcept;
    void tellStream (int key, bool wanted) noexcept;
    void resetKey (int key) noexcept;
    PadStream* streamOf (int key) const noexcept;
    PadStream* streamAt (int key) const noexcept;

    std::array<double, numKeys> readPosition {};   // whole frames
    std::array<float, numKeys> padGain {};
    std::array<float, numKeys> fadeStartGain {};
    std::array<float, numKeys> dropoutGain {};   // 1 unless a frame went missing
    std::array<std::array<float, 2>, numKeys> heldFrame {};
    std::array<bool, numKeys> inDropout {};
    std::array<float, numKeys> levels {};
    int activeKey = -1;    // the key the current crossfade leads to
    int targetKey = -1;    // the last key requested or triggered
    int crossfadeLength = 1;
    int crossfadeStep = 0;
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
