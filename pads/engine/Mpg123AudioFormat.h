#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace drovane
{
/** MP3 (and MPEG layer 1/2) reading through libmpg123.

    The reader is gapless: the encoder's delay and padding named in the LAME/Xing tag
    are left out, so a loop encoded from an exact number of samples decodes to that
    number. Reads are sample-exact after any seek: the samples at a position are the
    same as a decode from the start gives there. Each reader owns its decoder and
    reads through the JUCE stream it is given. Reading only; there is no writer.
*/
class Mpg123AudioFormat : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override { return nullptr; }

    using juce::AudioFormat::createWriterFor;
};
} // namespace drovane
