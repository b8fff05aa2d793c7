#include "tools/render/OutputFiles.h"
#include "tools/render/Render.h"
#include "tools/render/Renders.h"

#include <gtest/gtest.h>

namespace
{
Options notesOptions (const char* keys, double seconds)
{
    Options options;
    juce::String error;
    options.keys = *parseKeySequence (keys, error);
    options.lengthSeconds = seconds;
    options.preset = "Texture";
    return options;
}

juce::MemoryBlock midiFileBytes (const Options& options, std::uint32_t seed)
{
    juce::String error;
    const auto notes = renderNotes (options, seed, error);
    EXPECT_TRUE (notes.has_value()) << error;
    const auto file = juce::File::createTempFile ("mid");
    EXPECT_TRUE (output::writeMidi (file, notes.value_or (juce::MidiMessageSequence()), options.tempo, options.sampleRate, error)) << error;
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    return bytes;
}

TEST (NotesRenderTest, TheSameSeedGivesTheSameFileByteForByte)
{
    const auto options = notesOptions ("D@0 A@12", 40.0);
    const auto first = midiFileBytes (options, 1234);
    EXPECT_GT (first.getSize(), 100u);
    EXPECT_EQ (first, midiFileBytes (options, 1234));
    EXPECT_NE (first, midiFileBytes (options, 1235));
}

// The key sequence moves Ostrevo's root at the key's time: the notes that start before
// a change come from the old key's pentatonic, those after it from the new one's.
TEST (NotesRenderTest, NotesFollowTheKeySequenceAsRoots)
{
    const std::pair<const char*, std::vector<int>> cases[] {
        { "C@0 F#@30", { 0, 6 } },
        { "Eb@0 A@25", { 3, 9 } },
    };
    for (const auto& [keys, roots] : cases)
    {
        const auto options = notesOptions (keys, 60.0);
        juce::String error;
        auto notes = renderNotes (options, 99, error);
        ASSERT_TRUE (notes.has_value()) << error;

        int count[2] {};
        for (const auto* event : *notes)
        {
            const auto& message = event->message;
            if (! message.isNoteOn())
                continue;
            ASSERT_NE (event->noteOffObject, nullptr) << "every note ends";
            EXPECT_GE (message.getNoteNumber(), 36);
            EXPECT_LE (message.getNoteNumber(), 95);
            EXPECT_LE (event->noteOffObject->message.getTimeStamp(), options.lengthSeconds);

            const auto section = message.getTimeStamp() < options.keys[1].seconds ? 0 : 1;
            const auto interval = (message.getNoteNumber() - roots[(size_t) section] + 120) % 12;
            EXPECT_TRUE (interval == 0 || interval == 2 || interval == 4 || interval == 7 || interval == 9)
                << keys << ": note " << message.getNoteNumber() << " at " << message.getTimeStamp();
            ++count[section];
        }
        // "Texture": chords of 2 to 4 notes lasting 5 to 12 s with rests of 1 to 4 s.
        EXPECT_GE (count[0], 2) << keys;
        EXPECT_GE (count[1], 2) << keys;
        EXPECT_LE (count[0] + count[1], 60) << keys;
    }
}

// With --sync every duration and rest is a division of the beat, so every note starts
// and ends on a twelfth of a beat at the asked tempo, read from the written file's own
// timing (the render's end, where sounding notes stop, is a whole beat at both tempos);
// the processor falling back to another tempo puts them off that grid.
TEST (NotesRenderTest, SyncedNotesFallOnTheBeatGridOfTheAskedTempo)
{
    for (const auto* tempo : { "75", "150" })
    {
        const auto file = juce::File::createTempFile ("mid");
        juce::String error;
        const auto options = parseOptions ({ "--tempo", tempo, "--sync", "--preset", "Melody", "--seed", "5",
                                             "--length", "60", "--midi", file.getFullPathName() }, error);
        ASSERT_TRUE (options.has_value()) << error;
        ASSERT_TRUE (renderFiles (*options, error)) << error;

        juce::MidiFile midi;
        juce::FileInputStream stream (file);
        ASSERT_TRUE (midi.readFrom (stream)) << tempo;
        file.deleteFile();
        const auto gridTicks = midi.getTimeFormat() / 12.0;

        int notes = 0;
        juce::MidiMessageSequence tempos;
        midi.findAllTempoEvents (tempos);
        ASSERT_EQ (tempos.getNumEvents(), 1) << tempo;
        EXPECT_NEAR (60.0 / tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), juce::String (tempo).getDoubleValue(), 1.0e-3);
        for (const auto* event : *midi.getTrack (0))
        {
            const auto& message = event->message;
            if (! message.isNoteOnOrOff())
                continue;
            const auto steps = message.getTimeStamp() / gridTicks;
            EXPECT_NEAR (steps, std::round (steps), 0.01) << tempo << " BPM: note at tick " << message.getTimeStamp();
            notes += message.isNoteOn() ? 1 : 0;
        }
        EXPECT_GE (notes, 8) << tempo;
    }
}

TEST (NotesRenderTest, RefusesAnUnknownPreset)
{
    auto options = notesOptions ("C", 5.0);
    options.preset = "Polka";
    juce::String error;
    EXPECT_FALSE (renderNotes (options, 1, error).has_value());
    EXPECT_TRUE (error.contains ("Polka")) << error;
}
} // namespace
