#pragma once

#include <gmock/gmock.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

// What editor tests share: windows under a virtual display, components painted
// into images, pictures kept in the build folder and pixel comparisons.
namespace testsupport
{
/** Lets real windows open under Xvfb with no window manager. JUCE installs no X error
    handler inside a plug-in, and Xlib's default one ends the process on harmless
    errors such as a BadAtom from window properties. Safe to call more than once. */
void ignoreXErrors();

/** Paints a component and its children into an image of its own size, at scale 1. */
juce::Image render (juce::Component& component);

/** Saves an image as "<name>.png" in the build folder's test pictures and returns the file. */
juce::File savePicture (const juce::Image& image, const juce::String& name);

/** Runs the message loop for a while, so posted messages, repaints and timers arrive. */
void runMessageLoop (int milliseconds);

/** Clicks a button as the user does, through the message the framework posts, and
    returns once the click was handled and a shown button no longer shows pressed (JUCE
    flashes it down for 100 ms). Waits on the events, not on a fixed time, so a loaded
    machine gives the same picture. */
void click (juce::Button& button);

/** Closes an editor a hosted plug-in made (createEditorIfNeeded) and shown on the desktop.
    JUCE 7's X embedding in the host answers each move of the plug-in's window with a
    message to itself that it does not cancel when deleted: the editor leaves the screen,
    so that no more come, and is deleted after those posted. */
void closeHostedEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor* editor);

/** Number of pixels in an area whose channels each lie within a tolerance of a colour. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3);

/** True when every channel of two colours differs by no more than the tolerance. */
bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 3);

/** An editor shown at a zoom against its picture at 100 % (of the layout size): its
    picture is the layout's size times the zoom, every control of its content lies within
    it, and scaled back to 100 % it shows what the picture at 100 % shows, so nothing is
    cropped, moved or left unscaled. Saves the picture as "<name>-zoom-<percent>.png". */
testing::AssertionResult showsTheLayoutZoomed (juce::Component& editor, juce::Component& content,
                                               const juce::Image& atFullSize, float zoom, const juce::String& name);
} // namespace testsupport

/** A pixel (or any colour) within a small tolerance of the expected ARGB value. */
MATCHER_P (LooksLike, expected, "looks like " + juce::Colour (expected).toDisplayString (true).toStdString())
{
    *result_listener << "is " << arg.toDisplayString (true);
    return testsupport::coloursClose (arg, juce::Colour (expected));
}
