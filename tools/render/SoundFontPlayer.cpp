// SoundFontPlayer's members: libfluidsynth driven block by block.
#include "SoundFontPlayer.h"

#include <fluidsynth.h>
#include <glib.h>

namespace
{
constexpr int warmPad = 89;   // General MIDI "Pad 2 (warm)", counted from 0
constexpr int drumChannel = 9;

// The libraries speak through the tool: fluidsynth's first error of a load becomes part of
// the tool's own message, and nothing else they log reaches the terminal.
juce::String firstLibraryError;

void keepFirstError (int level, const char* message, void*)
{
    // Only the first panic or error of a load is kept. Every other message is dropped.
    if ((level == FLUID_PANIC || level == FLUID_ERR) && firstLibraryError.isEmpty())
        firstLibraryError = juce::String::fromUTF8 (message);
}

void dropGlibMessage (const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The SoundFont loader of the instrument-patch library, tried after fluidsynth's own
// fails, reports through GLib: quiet while a SoundFont loads.
int loadQuietly (fluid_synth_t* synth, const juce::File& soundFont, juce::String& reason)
{
    // Sending every level here silences warnings, info and debug output too. The handlers stay
    // installed after the load.
    for (const auto level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG })
        fluid_set_log_function (level, keepFirstError, nullptr);
    firstLibraryError = {};
    // The previous GLib handler is put back straight after the load, so the silence covers only
    // this call.
    const auto previous = g_log_set_default_handler (dropGlibMessage, nullptr);
    // Returns the new font's id, or FLUID_FAILED.
    const auto id = fluid_synth_sfload (synth, soundFont.getFullPathName().toRawUTF8(), 1);
    g_log_set_default_handler (previous, nullptr);
    reason = firstLibraryError;
    return id;
}

void send (fluid_synth_t* synth, const juce::MidiMessage& message)
{
    // JUCE numbers channels from 1, fluidsynth from 0. Message types not listed below are dropped.
    const auto channel = message.getChannel() - 1;
    if (message.isNoteOn())
        fluid_synth_noteon (synth, channel, message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff())
        fluid_synth_noteoff (synth, channel, message.getNoteNumber());
    else if (message.isController())
        fluid_synth_cc (synth, channel, message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        fluid_synth_program_change (synth, channel, message.getProgramChangeNumber());
    else if (message.isPitchWheel())
        fluid_synth_pitch_bend (synth, channel, message.getPitchWheelValue());
}
} // namespace

struct SoundFontPlayer::Synth
{
    // The synth was created from the settings, so it is deleted before them.
    ~Synth()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        delete_fluid_settings (settings);
    }

    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
};

std::unique_ptr<SoundFontPlayer> SoundFontPlayer::load (const juce::File& soundFont, const juce::MidiMessageSequence& notes,
                                                        double sampleRate, juce::String& error)
{
    auto synth = std::make_unique<Synth>();
    // These must be set before new_fluid_synth, which reads them when it creates the synth.
    fluid_settings_setnum (synth->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum (synth->settings, "synth.gain", 1.0);
    fluid_settings_setint (synth->settings, "synth.reverb.active", 1);
    fluid_settings_setint (synth->settings, "synth.chorus.active", 0);
    synth->synth = new_fluid_synth (synth->settings);
    juce::String reason;
    // The short-circuit skips loading when the synth could not be created. The reason is then
    // empty, and the message carries no parenthesis.
    if (synth->synth == nullptr || loadQuietly (synth->synth, soundFont, reason) == FLUID_FAILED)
    {
        error = "cannot load the SoundFont " + soundFont.getFullPathName() + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
        return nullptr;
    }
    // Set after the font loads. Program changes inside the notes still override it when they are
    // played.
    for (int channel = 0; channel < 16; ++channel)
        if (channel != drumChannel)   // the drum channel keeps its kit
            fluid_synth_program_change (synth->synth, channel, warmPad);
    // The constructor is private, so load() is the only way to get a player.
    return std::unique_ptr<SoundFontPlayer> (new SoundFontPlayer (std::move (synth), notes, sampleRate));
}

SoundFontPlayer::SoundFontPlayer (std::unique_ptr<Synth> synthToUse, const juce::MidiMessageSequence& notesToPlay, double rate)
    : synth (std::move (synthToUse)), notes (notesToPlay), sampleRate (rate)
{
}

SoundFontPlayer::~SoundFontPlayer() = default;

void SoundFontPlayer::render (juce::AudioBuffer<float>& block)
{
    jassert (block.getNumChannels() >= 2);
    const auto frames = block.getNumSamples();
    int done = 0;
    // Writes frames from done up to frame into channels 0 and 1, with one sample between frames,
    // then moves done on.
    const auto renderUpTo = [&] (int frame)
    {
        if (frame > done)
            fluid_synth_write_float (synth->synth, frame - done, block.getWritePointer (0), done, 1,
                                     block.getWritePointer (1), done, 1);
        done = frame;
    };

    for (; nextEvent < notes.getNumEvents(); ++nextEvent)
    {
        const auto& message = notes.getEventPointer (nextEvent)->message;
        // The event's frame relative to this block's start. Events already behind done are clamped
        // to done, so they still play, as early in the block as possible.
        const auto frame = std::llround (message.getTimeStamp() * sampleRate) - position;
        // An event at or past the block's end waits for the next call. nextEvent and position
        // carry across calls.
        if (frame >= frames)
            break;
        renderUpTo ((int) juce::jmax ((juce::int64) done, frame));
        send (synth->synth, message);
    }
    // Fills the rest of the block after the last event.
    renderUpTo (frames);
    position += frames;
}
