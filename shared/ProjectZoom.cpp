// The project's zoom in a saved state; any thread that saves or restores.
#include "shared/ProjectZoom.h"

namespace drovane
{
float usableZoom (float zoom) noexcept
{
    // A NaN fails both comparisons and is no zoom either.
    return zoom >= zoomSteps.front() && zoom <= zoomSteps.back() ? zoom : 0.0f;
}

float readProjectZoom (const juce::ValueTree& root)
{
    const auto& saved = root.getProperty (editorZoomAttribute);
    return saved.isVoid() ? 0.0f : usableZoom ((float) (double) saved);
}

void writeProjectZoom (juce::ValueTree& root, float zoom)
{
    if (usableZoom (zoom) > 0.0f)
        root.setProperty (editorZoomAttribute, (double) zoom, nullptr);
    else
        root.removeProperty (editorZoomAttribute, nullptr);
}
} // namespace drovane
