#pragma once

#include "shared/ProjectZoom.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace drovane
{
/** The zoom a user last chose for a plug-in's window, kept for every format and instance
    of it in a settings file beside the standalone app's:
    ~/.config/<plug-in>-editor.settings (under XDG_CONFIG_HOME where that is set). */
class UserZoom
{
public:
    explicit UserZoom (const juce::String& pluginName);

    /** The zoom last saved, or 1 where none was (or the file holds none that can be shown). */
    float get() const;

    /** Saves the zoom at once, so the next window of any instance opens at it. */
    void set (float zoom);

    juce::File getFile() const { return file; }

private:
    juce::File file;
};

/** Scales an editor as a whole. The editor keeps its layout at 100 %: its controls live in
    `content`, a component of that size, and it paints its background through transform().
    The zoom transforms the content and sizes the editor to match, so that the host's
    window (or the app's) follows.

    A window opens at the zoom its project was last shown at, else at the user's last one;
    a host that gives a scale of its own (VST3 setContentScaleFactor, LV2 ui:scaleFactor,
    both reaching AudioProcessorEditor::setScaleFactor) overrides that. The display's own
    scale needs nothing here: JUCE's windows on Linux draw everything at it already, beneath
    any zoom. A right-click on the window offers the steps; a choice is kept for the project
    and the user. A host resizing the window keeps its aspect and sets the zoom. */
class EditorZoom : private juce::ComponentListener,
                   private juce::MouseListener,
                   private juce::AsyncUpdater
{
public:
    /** width and height: the editor's layout at 100 %. projectZoom: the processor's
        record of the project's zoom (0 for none), which its saved state carries. */
    EditorZoom (juce::AudioProcessorEditor& editor, int width, int height,
                std::atomic<float>& projectZoom, const juce::String& pluginName);
    ~EditorZoom() override;

    /** Moves the controls the editor has built into the content and shows the window at
        its opening zoom. Called once, at the end of the editor's constructor. */
    void holdControls();

    float getZoom() const noexcept { return zoom; }

    /** From the layout at 100 % to the editor's own coordinates. */
    juce::AffineTransform transform() const { return juce::AffineTransform::scale (zoom); }

    /** The user's choice: shown at once and kept for the project and the user. */
    void choose (float newZoom);

    /** The host's scale, from the editor's setScaleFactor. A scale of 1 is what hosts pass
        when they have none, and changes nothing. */
    void setHostScale (float scale);

    /** The right-click menu: the steps, and the host's scale where it gave one between
        them, the zoom shown ticked. */
    juce::PopupMenu menu();

    /** The controls, laid out at 100 %. */
    juce::Component content;

private:
    float openingZoom() const;   // the project's, else the user's
    void show (float newZoom);
    juce::Rectangle<int> sizeAt (float zoomToShow) const;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void mouseDown (const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorEditor& editor;
    const int width, height;
    std::atomic<float>& projectZoom;
    UserZoom userZoom;

    float zoom = 1.0f;
    float hostScale = 0.0f;            // 0: the host gave none
    bool showing = false;              // while show() sizes the editor
    bool hostScaleArriving = false;    // from a host scale until the host's own resize after it is done

    JUCE_DECLARE_NON_COPYABLE (EditorZoom)
};
} // namespace drovane
