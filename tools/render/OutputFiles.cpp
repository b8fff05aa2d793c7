#include "OutputFiles.h"

namespace output
{
namespace
{
template <typename WriteFunction>
bool writeThroughTemporary (const juce::File& target, juce::String& error, WriteFunction&& write)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! stream->openedOk() || ! write (std::move (stream)))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished file to " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
               bool floatSamples, juce::String& error)
{
    return writeThroughTemporary (target, error, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
            (unsigned int) audio.getNumChannels(), floatSamples ? 32 : 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it now
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush();
    });
}

bool writeMidi (const juce::File& target, const juce::MidiMessageSequence& sequence, double tempo,
                double sampleRate, juce::String& error)
{
    const auto ticksPerQuarter = juce::jlimit (96, 32767, juce::roundToInt (60.0 * sampleRate / tempo));
    const auto ticksPerSecond = ticksPerQuarter * tempo / 60.0;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / tempo)), 0.0);
    for (const auto* holder : sequence)
    {
        auto message = holder->message;
        message.setTimeStamp ((double) juce::roundToInt (message.getTimeStamp() * ticksPerSecond));
        track.addEvent (message);
    }
    track.updateMatchedPairs();
    const auto end = track.getEndTime();
    track.addEvent (juce::MidiMessage::endOfTrack(), end);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return writeThroughTemporary (target, error, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        return file.writeTo (*stream, 1) && stream->getStatus().wasOk();
    });
}
} // namespace output
