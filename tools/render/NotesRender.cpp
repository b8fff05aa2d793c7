/*
 * Renders Ostrevo's generated notes into a MIDI sequence by running the processor offline through
 * OfflineHost, and picks the seed that makes such a render repeatable. renderNotes makes the
 * processor, finds the preset by name, seeds a linked-in processor, then prepares the host before
 * setting the program and parameters. The first key sets the root parameter. Each later key change
 * goes in as a short note that Ostrevo takes as its new tonic. The processor's MIDI output is
 * collected, and notes still sounding at the end are closed at the render's length.
 */
#include "OfflineHost.h"
#include "Processors.h"
#include "Renders.h"
#include "generative/processor/DrovaneV2Processor.h"

namespace
{
// The parameters the notes render sets, with their plain ranges.
constexpr ParameterRef rootKey { "root", "Root Key", 0.0f, 11.0f };
constexpr ParameterRef tempoSync { "sync", "Tempo Sync", 0.0f, 1.0f };
constexpr ParameterRef tonicFromMidi { "tonicFromMidi", "Tonic from MIDI", 0.0f, 1.0f };

// A root change is a note of the new key that Ostrevo takes as its tonic and swallows.
constexpr int tonicNote = 60;
constexpr int tonicVelocity = 100;
constexpr double tonicSeconds = 0.01;
} // namespace

std::uint32_t chooseSeed (const Options& options)
{
    if (options.seed)
        return *options.seed;
    // nextInt gives 0 up to INT_MAX - 1 and jmax lifts a 0 to 1, so a drawn seed lies in --seed's
    // own range and can be given back with --seed.
    return (std::uint32_t) juce::jmax (1, juce::Random().nextInt (std::numeric_limits<int>::max()));
}

std::optional<juce::MidiMessageSequence> renderNotes (const Options& options, std::uint32_t seed, juce::String& error)
{
    auto processor = makeProcessor (Plugin::ostrevo, options.plugins, options.sampleRate, options.blockSize, error);
    if (processor == nullptr)
        return std::nullopt;

    // Names match in any case, and when several programs match, the last one wins.
    int program = -1;
    for (int i = 0; i < processor->getNumPrograms(); ++i)
        if (processor->getProgramName (i).equalsIgnoreCase (options.preset))
            program = i;
    if (program < 0)
    {
        error = "unknown preset \"" + options.preset + "\" (see --help)";
        return std::nullopt;
    }

    // Only the processor built into the tool takes a seed. checkCombination refuses --seed with an
    // Ostrevo bundle, which draws its own.
    if (auto* linked = dynamic_cast<DrovaneV2Processor*> (processor.get()))
        linked->setSeed (seed);

    // Program and parameters after preparing: JUCE's LV2 host makes a new instance there.
    OfflineHost host (*processor, options.sampleRate, options.blockSize, options.tempo);
    processor->setCurrentProgram (program);
    // The first key sets the root directly. Tonic from MIDI is switched on so that the notes built
    // below can change the root later in the render.
    if (! host.setParameter (tempoSync, options.sync ? 1.0f : 0.0f)
        || ! host.setParameter (rootKey, (float) options.keys.front().key)
        || ! host.setParameter (tonicFromMidi, 1.0f))
    {
        error = "the Ostrevo processor lacks the parameters this tool sets";
        return std::nullopt;
    }

    juce::MidiBuffer input;
    // Starts at 1 because the first key is already the root parameter. At 48 kHz, "C@0 E@8" gives
    // note 64 on at frame 384000 and off 480 frames (0.01 s) later.
    for (size_t i = 1; i < options.keys.size(); ++i)
    {
        const auto note = tonicNote + options.keys[i].key;
        const auto at = (int) std::llround (options.keys[i].seconds * options.sampleRate);
        input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) tonicVelocity), at);
        input.addEvent (juce::MidiMessage::noteOff (1, note), at + (int) (tonicSeconds * options.sampleRate));
    }

    juce::MidiMessageSequence notes;
    Progress progress ("notes", options.lengthSeconds);
    host.render (std::llround (options.lengthSeconds * options.sampleRate), input, {}, &notes, progress);

    // Notes still sounding end with the render, so every note in the file has its note-off.
    notes.updateMatchedPairs();
    juce::MidiMessageSequence endings;
    for (const auto* event : notes)
        if (event->message.isNoteOn() && event->noteOffObject == nullptr)
            endings.addEvent (juce::MidiMessage::noteOff (event->message.getChannel(), event->message.getNoteNumber())
                                  .withTimeStamp (options.lengthSeconds));
    notes.addSequence (endings, 0.0);
    notes.updateMatchedPairs();
    return notes;
}
