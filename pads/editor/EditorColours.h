#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of Velloran's editor beyond the shared frame.
namespace editorColours
{
inline const juce::Colour surface { 0xff202d34 };
inline const juce::Colour accent { 0xff43c6b1 };
inline const juce::Colour brightText { 0xffedf5f6 };
inline const juce::Colour labelText { 0xffa8bdc6 };
inline const juce::Colour rule { 0xff2b3b43 };
inline const juce::Colour warning { 0xffe8a04c };   // a file that is missing, damaged or failed
} // namespace editorColours
