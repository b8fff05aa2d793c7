#include "SoundFontPlayer.h"

#include <fluidsynth.h>

#include <memory>

namespace
{
constexpr int warmPad = 89;   // General MIDI "Pad 2 (warm)", counted from 0

struct SettingsDeleter { void operator() (fluid_settings_t* s) const { delete_fluid_settings (s); } };
struct SynthDeleter { void operator() (fluid_synth_t* s) const { delete_fluid_synth (s); } };

void send (fluid_synth_t* synth, const juce::MidiMessage& message)
{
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

std::optional<juce::AudioBuffer<float>> playThroughSoundFont (const juce::File& soundFont,
                                                              const juce::MidiMessageSequence& notes,
                                                              double sampleRate, int numFrames,
                                                              juce::String& error)
{
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings (new_fluid_settings());
    fluid_settings_setnum (settings.get(), "synth.sample-rate", sampleRate);
    fluid_settings_setnum (settings.get(), "synth.gain", 1.0);
    fluid_settings_setint (settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint (settings.get(), "synth.chorus.active", 0);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth (new_fluid_synth (settings.get()));
    if (synth == nullptr || fluid_synth_sfload (synth.get(), soundFont.getFullPathName().toRawUTF8(), 1) == FLUID_FAILED)
    {
        error = "cannot load the SoundFont " + soundFont.getFullPathName();
        return std::nullopt;
    }

    for (int channel = 0; channel < 16; ++channel)
        if (channel != 9)   // the drum channel keeps its kit
            fluid_synth_program_change (synth.get(), channel, warmPad);

    juce::AudioBuffer<float> audio (2, numFrames);
    audio.clear();
    int done = 0;
    const auto renderUpTo = [&] (int frame)
    {
        frame = juce::jlimit (done, numFrames, frame);
        if (frame > done)
            fluid_synth_write_float (synth.get(), frame - done, audio.getWritePointer (0), done, 1,
                                     audio.getWritePointer (1), done, 1);
        done = frame;
    };

    for (const auto* holder : notes)
    {
        renderUpTo ((int) std::llround (holder->message.getTimeStamp() * sampleRate));
        send (synth.get(), holder->message);
    }
    renderUpTo (numFrames);
    return audio;
}
