/*
 * A processor with one stereo output and no inputs that writes silence every block, accepts MIDI
 * but makes none, offers one program, saves and restores nothing, and shows a generic editor of
 * its parameters.
 */
#include "PluginProcessor.h"

DrovaneProcessor::DrovaneProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

const juce::String DrovaneProcessor::getName() const { return "Velloran"; }
void DrovaneProcessor::prepareToPlay (double, int) {}
void DrovaneProcessor::releaseResources() {}
// Clearing the buffer silences every channel; the MIDI buffer is left as the host passed it.
void DrovaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { buffer.clear(); }
double DrovaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool DrovaneProcessor::acceptsMidi() const { return true; }
bool DrovaneProcessor::producesMidi() const { return false; }
bool DrovaneProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* DrovaneProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }
bool DrovaneProcessor::hasEditor() const { return true; }
// With one program, index 0 is always the current one and a request for another is ignored.
int DrovaneProcessor::getNumPrograms() { return 1; }
int DrovaneProcessor::getCurrentProgram() { return 0; }
void DrovaneProcessor::setCurrentProgram (int) {}
const juce::String DrovaneProcessor::getProgramName (int) { return {}; }
void DrovaneProcessor::changeProgramName (int, const juce::String&) {}
void DrovaneProcessor::getStateInformation (juce::MemoryBlock&) {}
void DrovaneProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DrovaneProcessor();
}
