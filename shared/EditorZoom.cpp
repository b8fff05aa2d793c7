// UserZoom and EditorZoom: the zoom of an editor window, where it is kept and how the
// window follows it; message thread.
#include "shared/EditorZoom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace drovane
{
namespace
{
const juce::String zoomKey { "zoom" };

juce::String percent (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}

bool sameZoom (float a, float b)
{
    return std::abs (a - b) < 0.005f;
}

// Controls keep their own right-click; the menu belongs to the window's surface.
bool isControl (const juce::Component* component)
{
    return dynamic_cast<const juce::Button*> (component) != nullptr
        || dynamic_cast<const juce::Slider*> (component) != nullptr
        || dynamic_cast<const juce::ComboBox*> (component) != nullptr
        || dynamic_cast<const juce::TextEditor*> (component) != nullptr;
}

// Where the apps keep their settings: ~/.config, unless XDG_CONFIG_HOME names another
// folder (JUCE's own lookup of that folder reads only ~/.config/user-dirs.dirs).
juce::File configFolder()
{
   #if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
   #else
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    return juce::File::isAbsolutePath (fromEnvironment) ? juce::File (fromEnvironment) : juce::File ("~/.config");
   #endif
}
} // namespace

UserZoom::UserZoom (const juce::String& pluginName)
    : file (configFolder().getChildFile (pluginName + "-editor.settings"))
{
}

float UserZoom::get() const
{
    const auto saved = usableZoom ((float) juce::PropertiesFile (file, {}).getDoubleValue (zoomKey, 1.0));
    return saved > 0.0f ? saved : 1.0f;
}

void UserZoom::set (float zoom)
{
    file.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (file, {});
    settings.setValue (zoomKey, (double) zoom);
    settings.saveIfNeeded();
}

EditorZoom::EditorZoom (juce::AudioProcessorEditor& editorToZoom, int layoutWidth, int layoutHeight,
                        std::atomic<float>& zoomOfProject, const juce::String& pluginName)
    : editor (editorToZoom), width (layoutWidth), height (layoutHeight),
      projectZoom (zoomOfProject), userZoom (pluginName)
{
}

EditorZoom::~EditorZoom()
{
    editor.removeComponentListener (this);
    editor.removeMouseListener (this);
}

void EditorZoom::holdControls()
{
    content.setBounds (0, 0, width, height);
    for (auto* control : juce::Array<juce::Component*> (editor.getChildren()))
        content.addChildComponent (control);   // keeps each one's visibility and order
    editor.addAndMakeVisible (content);

    // Limits before listening: the constrainer applies them to the editor at once.
    const auto smallest = sizeAt (zoomSteps.front()), largest = sizeAt (zoomSteps.back());
    editor.setResizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
    editor.getConstrainer()->setFixedAspectRatio ((double) width / (double) height);

    editor.addComponentListener (this);
    editor.addMouseListener (this, true);

    show (openingZoom());
}

void EditorZoom::choose (float newZoom)
{
    if (usableZoom (newZoom) <= 0.0f)
        return;

    projectZoom.store (newZoom);
    userZoom.set (newZoom);
    show (newZoom);
}

void EditorZoom::setHostScale (float scale)
{
    if (! std::isfinite (scale) || scale <= 0.0f)
        return;

    if (sameZoom (scale, 1.0f))
    {
        // A host that gave a scale before and now gives 1 (its window moved to another
        // screen) hands the zoom back to the project's or the user's.
        if (hostScale > 0.0f)
        {
            hostScale = 0.0f;
            show (openingZoom());
        }
        return;
    }

    hostScale = std::clamp (scale, zoomSteps.front(), zoomSteps.back());

    // JUCE's VST3 wrapper puts back the size the editor had just after this call: until the
    // host's resize has passed, a size other than the zoom's is that, not a wish.
    hostScaleArriving = true;
    triggerAsyncUpdate();
    show (hostScale);
}

juce::PopupMenu EditorZoom::menu()
{
    std::vector<float> zooms (zoomSteps.begin(), zoomSteps.end());
    if (hostScale > 0.0f && std::none_of (zooms.begin(), zooms.end(), [this] (float z) { return sameZoom (z, hostScale); }))
        zooms.insert (std::upper_bound (zooms.begin(), zooms.end(), hostScale), hostScale);

    juce::PopupMenu zoomMenu;
    zoomMenu.addSectionHeader ("Zoom");

    for (const auto z : zooms)
    {
        const auto text = sameZoom (z, hostScale) ? percent (z) + " (host)" : percent (z);
        zoomMenu.addItem (text, true, sameZoom (z, zoom),
                          [window = juce::Component::SafePointer<juce::Component> (&content), this, z]
                          {
                              if (window != nullptr)
                                  choose (z);
                          });
    }
    return zoomMenu;
}

float EditorZoom::openingZoom() const
{
    const auto ofProject = usableZoom (projectZoom.load());
    return ofProject > 0.0f ? ofProject : userZoom.get();
}

void EditorZoom::show (float newZoom)
{
    zoom = newZoom;
    content.setTransform (transform());

    const juce::ScopedValueSetter<bool> sizing (showing, true);
    const auto size = sizeAt (zoom);
    editor.setSize (size.getWidth(), size.getHeight());
    editor.repaint();
}

juce::Rectangle<int> EditorZoom::sizeAt (float zoomToShow) const
{
    return { juce::roundToInt ((float) width * zoomToShow), juce::roundToInt ((float) height * zoomToShow) };
}

void EditorZoom::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || showing || editor.getLocalBounds() == sizeAt (zoom))
        return;

    if (hostScaleArriving)
    {
        show (zoom);
        return;
    }

    // The host resized the window: the zoom that fits it, its aspect kept.
    const auto fit = std::min ((float) editor.getWidth() / (float) width, (float) editor.getHeight() / (float) height);
    show (std::clamp (fit, zoomSteps.front(), zoomSteps.back()));
}

void EditorZoom::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || isControl (event.eventComponent))
        return;

    const auto at = juce::Rectangle<int> (1, 1).withPosition (event.getScreenPosition());
    menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (event.eventComponent).withTargetScreenArea (at));
}

void EditorZoom::handleAsyncUpdate()
{
    hostScaleArriving = false;
}
} // namespace drovane
