#pragma once

#include "DecoderAudioFormat.h"

namespace drovane
{
/** Ogg Vorbis reading through libvorbisfile. A hole in the stream (a damaged or missing
    page) or a seek that cannot land fails the read, where the framework's reader plays
    silence in its place. */
class VorbisFileAudioFormat : public DecoderAudioFormat
{
public:
    VorbisFileAudioFormat();

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
};
} // namespace drovane
