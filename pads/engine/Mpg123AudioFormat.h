#pragma once

#include "DecoderAudioFormat.h"

namespace drovane
{
/** MP3 (and MPEG layer 1/2) reading through libmpg123.

    The reader is gapless: the encoder's delay and padding named in the LAME/Xing tag
    are left out, so a loop encoded from an exact number of samples decodes to that
    number. Reads are sample-exact after any seek: the samples at a position are the
    same as a decode from the start gives there. Each reader owns its decoder and
    reads through the JUCE stream it is given.
*/
class Mpg123AudioFormat : public DecoderAudioFormat
{
public:
    Mpg123AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;
};
} // namespace drovane
