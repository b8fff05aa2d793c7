/*
 * Chains Ostrevo's generated MIDI into Velloran block by block, the way a host would route it. A
 * single MidiBuffer is shared: Ostrevo fills it, runBlock counts its note-ons, then Velloran
 * consumes it and renders into audio. One test checks that the block path allocates nothing and
 * stays finite. The other checks that both states survive a save and restore.
 */
#include "generative/processor/DrovaneV2Processor.h"
#include "pads/processor/DrovaneProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::setPlain;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Ostrevo running by hand into Velloran, each block's MIDI handed on as a host would. */
struct Chain
{
    Chain()
    {
        setPlain (ostrevo.parameters, "mode", 1.0f);
        setPlain (ostrevo.parameters, "run", 1.0f);
        setPlain (ostrevo.parameters, "fadeIn", 0.0f);

        ostrevo.prepareToPlay (sampleRate, blockSize);
        velloran.prepareToPlay (sampleRate, blockSize);
        // Reserving space here means that adding events inside processBlock does not allocate. The
        // per-block allocation check depends on this.
        midi.ensureSize (4096);
    }

    /** Runs one block through both; returns the number of note-ons Ostrevo sent on. */
    int runBlock()
    {
        // clear keeps the reserved storage, so each block starts empty and only this block's
        // events are counted and passed on.
        midi.clear();
        ostrevo.processBlock (noAudio, midi);

        int noteOns = 0;
        // The note-ons are counted before Velloran runs, because afterwards the buffer is expected
        // to be empty.
        for (const auto event : midi)
            noteOns += event.getMessage().isNoteOn() ? 1 : 0;

        velloran.processBlock (audio, midi);
        return noteOns;
    }

    DrovaneV2Processor ostrevo;
    DrovaneProcessor velloran;
    juce::MidiBuffer midi;
    // No channels, with the block size as its length.
    juce::AudioBuffer<float> noAudio { 0, blockSize };   // a MIDI effect's buffer, as the host hands it over
    juce::AudioBuffer<float> audio { 2, blockSize };
};

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
} // namespace

TEST (OstrevoIntoVelloran, GeneratedNotesReachTheInstrumentWithoutAllocating)
{
    Chain chain;

    int noteOns = 0;
    // 200 blocks of 512 samples at 48 kHz play about 2.13 seconds.
    for (int block = 0; block < 200; ++block)
    {
        // The counter covers one block only, so allocations made while the chain is built and
        // prepared are not counted.
        const testsupport::ScopedAllocationCounter counter;
        noteOns += chain.runBlock();
        ASSERT_EQ (counter.allocations(), 0u) << "block " << block;
        ASSERT_TRUE (allFinite (chain.audio)) << "block " << block;
    }

    EXPECT_GT (noteOns, 0);
    EXPECT_TRUE (chain.midi.isEmpty()) << "the instrument passes no MIDI on";
}

TEST (OstrevoIntoVelloran, BothStatesSaveAndRestoreInOneProgram)
{
    Chain chain;
    setPlain (chain.ostrevo.parameters, "densityMax", 5.0f);
    // Checked again after the restore.
    chain.ostrevo.setCurrentProgram (6);
    setPlain (chain.velloran.parameters, "volume", 0.25f);
    for (int block = 0; block < 20; ++block)
        chain.runBlock();
    setPlain (chain.ostrevo.parameters, "run", 0.0f);   // a restored state never runs by itself

    const auto ostrevoState = testsupport::save (chain.ostrevo);
    const auto velloranState = testsupport::save (chain.velloran);

    // The fresh chain's own constructor settings come first, and the load then overrides them.
    Chain restored;
    testsupport::load (restored.ostrevo, ostrevoState);
    testsupport::load (restored.velloran, velloranState);

    // Saving the restored processors gives byte-for-byte the same data, so nothing was lost or
    // reordered in the round trip.
    EXPECT_EQ (testsupport::save (restored.ostrevo), ostrevoState);
    EXPECT_EQ (testsupport::save (restored.velloran), velloranState);
    EXPECT_EQ (restored.ostrevo.getCurrentProgram(), 6);

    // Both keep running after the restore.
    setPlain (restored.ostrevo.parameters, "run", 1.0f);
    for (int block = 0; block < 20; ++block)
        restored.runBlock();
    EXPECT_TRUE (allFinite (restored.audio));
}
