#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Saved states as both plug-ins write them: a parameter tree as XML inside the
// framework's binary envelope, each parameter a "PARAM" child with "id" and "value".
namespace drovane
{
/** The XML element inside the binary envelope, or null. Text that is not valid UTF-8,
    that the framework's parser would misread, or that names an attribute twice is
    refused before it can reach a processor. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** The tree saved in the envelope if its tag is expectedType, else an invalid tree. */
juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::Identifier& expectedType);

/** Installs a restored parameter tree and leaves every parameter at exactly its restored
    value before returning, so that a host reading them back at once sees the state. */
void restoreParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree);

/** Writes the tree as XML inside the binary envelope, replacing what destData held. */
void writeStateTree (const juce::ValueTree& tree, juce::MemoryBlock& destData);

/** Appends a "PARAM" child even when one with this id exists; the parameter tree reads the first. */
void appendParam (juce::ValueTree& tree, const juce::String& id, int value);

/** Sets the value of the first "PARAM" child with this id, or appends one. */
void setParam (juce::ValueTree& tree, const juce::String& id, int value);
} // namespace drovane
