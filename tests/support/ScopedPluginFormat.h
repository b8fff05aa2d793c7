#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
/** Processors made on this thread while it lives take the given plug-in format, as
    they do when a format's wrapper makes them. */
class ScopedPluginFormat
{
public:
    explicit ScopedPluginFormat (juce::AudioProcessor::WrapperType format) { juce::AudioProcessor::setTypeOfNextNewPlugin (format); }
    ~ScopedPluginFormat() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }

    JUCE_DECLARE_NON_COPYABLE (ScopedPluginFormat)
};
} // namespace testsupport
