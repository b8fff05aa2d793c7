#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The zoom of an editor window as both plug-ins keep it: the steps offered, and the zoom
// a project was last shown at, saved as an attribute of the state's root that readers
// without it ignore. Not a parameter: hosts neither automate nor show it.
namespace drovane
{
/** The zooms the editors offer, smallest first; a host's own scale may lie between them. */
inline constexpr std::array<float, 6> zoomSteps { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

/** The attribute of a saved state's root that holds the project's zoom. */
inline const juce::Identifier editorZoomAttribute { "editorZoom" };

/** The zoom itself where it lies within the steps' range, else 0: no zoom. */
float usableZoom (float zoom) noexcept;

/** The zoom a saved state's root holds, or 0 where it holds none that can be shown. */
float readProjectZoom (const juce::ValueTree& root);

/** Writes the zoom into a state's root, or removes the attribute for 0 (none chosen). */
void writeProjectZoom (juce::ValueTree& root, float zoom);
} // namespace drovane
