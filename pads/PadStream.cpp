/*
 * Its reader thread runs nothing; destruction waits for it without limit.
 */
#include "PadStream.h"

PadStream::PadStream (const juce::File&, std::unique_ptr<juce::AudioFormatReader>) : juce::Thread ("Pad disk reader") {}
PadStream::~PadStream() { stopThread (-1); }
void PadStream::run() {}
