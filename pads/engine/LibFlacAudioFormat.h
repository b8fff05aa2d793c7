#pragma once

#include "DecoderAudioFormat.h"

namespace drovane
{
/** FLAC reading through libFLAC. A frame that fails its checksum, a lost sync or a seek
    that cannot land fails the read, where the framework's reader plays what the decoder
    put in the frame's place. */
class LibFlacAudioFormat : public DecoderAudioFormat
{
public:
    LibFlacAudioFormat();

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
};
} // namespace drovane
