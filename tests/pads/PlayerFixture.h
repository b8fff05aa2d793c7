#pragma once

#include "pads/engine/PadPlayer.h"
#include "tests/pads/RenderHelpers.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

/** A prepared PadPlayer streaming files of the test's own making, driven block by block
    the way its processor drives it: the settings stand in for the parameters. */
class PadPlaying : public BlockRenderingTest
{
protected:
    PadPlaying()
    {
        formats.registerBasicFormats();
        settings.requestedKey = 0;   // key C, as a fresh processor selects it
        prepare (hostRate);
    }

    ~PadPlaying() override { player.release(); }

    /** Forgets the playback as a host's prepareToPlay does; the selected key plays on at
        once. At a new rate the streams are made again for it, as the loader makes them. */
    void prepare (double rate)
    {
        player.prepare (rate, settings.volume);

        if (rate != playbackRate)
        {
            playbackRate = rate;
            for (int key = 0; key < PadPlayer::numKeys; ++key)
                if (const auto& stream = streams[(size_t) key])
                    streams[(size_t) key] = openStream (stream->file);

            player.adopt (streams);
        }

        player.resumeActiveKey();
    }

    /** Writes a file for a key and hands the player its stream, at the player's rate. */
    void load (int key, const testsupport::TestAudio& audio)
    {
        streams[(size_t) key] = openStream (folder.write ("key" + juce::String (key) + ".wav", audio));
        ASSERT_NE (streams[(size_t) key], nullptr);
        player.adopt (streams);
    }

    std::shared_ptr<PadStream> openStream (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader != nullptr ? std::make_shared<PadStream> (file, std::move (reader), playbackRate) : nullptr;
    }

    void requestKey (int key) { settings.requestedKey = key; }

    /** One block; keeps what the block changed as the processor keeps it. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (PadPlayer::isKey (settings.requestedKey))
            selectedKey = settings.requestedKey;

        const auto outcome = player.process (buffer, midi, settings);
        settings.requestedKey = -1;

        if (PadPlayer::isKey (outcome.selectedKey))
            selectedKey = outcome.selectedKey;
        if (outcome.stopped)
            settings.playing = false;
    }

    /** Starts playing with the shortest fades and renders until the selected key and the
        master are both fully open, at volume 1. */
    void playAtFullGain()
    {
        settings.volume = 1.0f;
        settings.fadeSeconds = 0.1f;
        settings.crossfadeSeconds = 0.5f;
        settings.playing = true;
        render (samplesOf (0.6));
        ASSERT_EQ (player.fadeGain(), 1.0f);
        ASSERT_EQ (player.keyGain (player.crossfadeTarget()), 1.0f);
    }

    /** Key 0 fully open, then a crossfade of 4 s towards key 1; both hold a sine. */
    void startFourSecondCrossfadeFromCToCSharp()
    {
        for (const auto key : { 0, 1 })
        {
            testsupport::TestAudio sine;
            sine.sample = testsupport::quantisedSine (440.0, sine.sampleRate);
            load (key, sine);
        }

        playAtFullGain();
        settings.crossfadeSeconds = 4.0f;
        requestKey (1);
    }

    testsupport::TemporaryAudioFolder folder;
    juce::AudioFormatManager formats;
    PadPlayer::Streams streams;
    PadPlayer player;
    double playbackRate = 0.0;
    PadPlayer::BlockSettings settings;   // the parameters' defaults
    int selectedKey = 0;
};
