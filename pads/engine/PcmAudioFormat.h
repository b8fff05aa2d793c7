#pragma once

#include "DecoderAudioFormat.h"
#include "PcmLayout.h"

namespace drovane
{
/** WAV (with RF64) or AIFF (with AIFF-C) reading of uncompressed samples: 8 to 32-bit
    integers (narrower ones in whole bytes, as the formats store them) and 32 or 64-bit
    floats. A header that names samples it cannot decode, or that contradicts itself, is
    refused; a read that reaches past the end of the file fails, as a file cut short
    must not play on as silence. Samples are given as floats within [-1, 1]. */
class PcmAudioFormat : public DecoderAudioFormat
{
public:
    enum class Container { wav, aiff };

    explicit PcmAudioFormat (Container containerToRead);

    bool isCompressed() override { return false; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    /** The header of a file of this container, or why it cannot be played. */
    std::variant<PcmLayout, PcmRefusal> readLayout (juce::InputStream& input) const;

private:
    const Container container;
};
} // namespace drovane
